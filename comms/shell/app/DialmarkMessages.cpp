#include "comms/shell/app/DialmarkMessages.h"

#include "comms/shell/CHistoricFile.h"
#include "comms/shell/DialmarkWindows.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <string>

using fx::messages::Answer;
using fx::messages::Buttons;
using fx::messages::Kind;

Answer SafeAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return Answer::No;
    default: return Answer::Cancel;
    }
}

CDialmarkMessageSink::CDialmarkMessageSink()
    : queue_(std::make_unique<QObject>()) {
    previous_ = fx::messages::install(this); // once the queue is there for the workers
}

// A worker's question handed to the GUI thread; the worker waits for its answer, or for the sink to go.
struct CDialmarkMessageSink::Question {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    Answer answer = Answer::Cancel;

    void give(Answer a) {
        std::lock_guard lock(mutex);
        if (done) return;
        answer = a;
        done = true;
        answered.notify_all();
    }
};

CDialmarkMessageSink::~CDialmarkMessageSink() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        for (const std::shared_ptr<Question>& q : waiting_) q->give(q->answer);
    }
    fx::messages::install(previous_); // once the workers woken above have left
    queue_.reset();                   // drops the boxes still queued
}

Answer CDialmarkMessageSink::show(std::string_view text, std::string_view caption, Kind kind, Buttons buttons) {
    if (g_pHistoricFile) {
        g_pHistoricFile->AddMessage(text);
        return SafeAnswer(buttons);
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return SafeAnswer(buttons);
    if (QThread::currentThread() == app->thread()) return boxes_.show(text, caption, kind, buttons);
    std::string t(text), c(caption);
    // A message of a call beside the event loop is answered before the call goes on, so that it comes before
    // what the call asks or opens next (a refused password before the next try); other workers go on at once.
    if (buttons == Buttons::Ok && !OnThreadBesideEventLoop()) {
        QMetaObject::invokeMethod(queue_.get(), [t, c, kind] { CajaMensajes().show(t, c, kind, Buttons::Ok); },
                                  Qt::QueuedConnection);
        return Answer::Ok;
    }
    auto question = std::make_shared<Question>();
    question->answer = SafeAnswer(buttons);
    {
        std::lock_guard lock(mutex_);
        if (closing_) return question->answer;
        waiting_.push_back(question);
        QMetaObject::invokeMethod(
            queue_.get(), [this, question, t, c, kind, buttons] { question->give(boxes_.show(t, c, kind, buttons)); },
            Qt::QueuedConnection);
    }
    std::unique_lock wait(question->mutex);
    question->answered.wait(wait, [&] { return question->done; });
    const Answer answer = question->answer;
    wait.unlock();
    std::lock_guard lock(mutex_);
    std::erase(waiting_, question);
    return answer;
}

void CDialmarkMessageSink::busy(bool on) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread()) boxes_.busy(on);
    else QMetaObject::invokeMethod(queue_.get(), [on] { CajaMensajes().busy(on); }, Qt::QueuedConnection);
}
