#include "comms/shell/app/DialmarkMessages.h"

#include "comms/shell/CHistoricFile.h"
#include "comms/shell/DialmarkWindows.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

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
    : previous_(fx::messages::install(this)), queue_(std::make_unique<QObject>()) {}

CDialmarkMessageSink::~CDialmarkMessageSink() {
    fx::messages::install(previous_);
    queue_.reset();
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
    Answer answer = SafeAnswer(buttons);
    QMetaObject::invokeMethod(queue_.get(), [&] { answer = boxes_.show(t, c, kind, buttons); },
                              Qt::BlockingQueuedConnection);
    return answer;
}

void CDialmarkMessageSink::busy(bool on) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread()) boxes_.busy(on);
    else QMetaObject::invokeMethod(queue_.get(), [on] { CajaMensajes().busy(on); }, Qt::QueuedConnection);
}
