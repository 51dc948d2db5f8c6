// Dialmark's message sink with a worker thread beside the GUI's own boxes: a worker's note goes on at once, a
// worker's question comes up over an open box, and the GUI thread may show a box while a worker waits for its
// answer.

#include "comms/shell/app/DialmarkMessages.h"
#include "platform/messages.h"
#include "tests/support/keys.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {

const QString kGuiBox = QStringLiteral("The GUI's own box");
const QString kNote = QStringLiteral("A worker's note");
const QString kQuestion = QStringLiteral("A worker's question");
const QString kGuiOverQuestion = QStringLiteral("A GUI note over the question");

} // namespace

TEST(DialmarkMessageSink, AWorkersNoteAndQuestionBesideTheGuiBoxes) {
    using fx::messages::Answer;
    CDialmarkMessageSink sink;
    std::atomic<bool> noteReturned{false}, workerDone{false};
    std::atomic<Answer> workerAnswer{Answer::Cancel};
    std::thread worker;
    bool guiNoteAsked = false, guiNoteReturned = false;
    std::vector<QString> seen;
    QElapsedTimer bound;
    bound.start();
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const QString text = box->text();
        if (seen.empty() || seen.back() != text) seen.push_back(text);
        if (bound.elapsed() > 20000) { // stuck: close everything so the case ends and says so
            ADD_FAILURE() << "stuck at " << text.toStdString();
            box->reject();
            return;
        }
        if (text == kGuiBox) {
            if (!worker.joinable())
                worker = std::thread([&] {
                    fx::messages::show(kNote.toStdString(), "Dialmark");
                    noteReturned = true;
                    workerAnswer = fx::messages::show(kQuestion.toStdString(), "Dialmark",
                                                      fx::messages::Kind::Question, fx::messages::Buttons::YesNo);
                    workerDone = true;
                });
            else if (workerDone)
                fxtest::press(*box, Qt::Key_Return);
        } else if (text == kNote || text == kGuiOverQuestion) {
            fxtest::press(*box, Qt::Key_Return);
        } else if (text == kQuestion) {
            // The worker waits for this answer: a box of the GUI's own comes up meanwhile.
            EXPECT_TRUE(noteReturned);
            if (!guiNoteAsked) {
                guiNoteAsked = true;
                QTimer::singleShot(0, [&] {
                    fx::messages::show(kGuiOverQuestion.toStdString(), "Dialmark");
                    guiNoteReturned = true;
                });
            } else if (guiNoteReturned) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) fxtest::clickOn(*yes);
            }
        }
    });
    person.start();
    EXPECT_EQ(fx::messages::show(kGuiBox.toStdString(), "Dialmark"), Answer::Ok);
    person.stop();
    if (worker.joinable()) worker.join();
    EXPECT_TRUE(workerDone);
    EXPECT_EQ(workerAnswer.load(), Answer::Yes);
    for (const QString& t : {kGuiBox, kNote, kQuestion, kGuiOverQuestion})
        EXPECT_NE(std::find(seen.begin(), seen.end(), t), seen.end()) << t.toStdString();
}

TEST(DialmarkMessageSink, AWorkersQuestionTakesItsSafeAnswerOnceTheSinkIsGone) {
    using fx::messages::Answer;
    fx::messages::Recorder after(Answer::Yes); // what takes over when the program's sink goes
    std::atomic<Answer> answer{Answer::Yes};
    std::thread worker;
    {
        CDialmarkMessageSink sink;
        worker = std::thread([&] {
            answer = fx::messages::show(kQuestion.toStdString(), "Dialmark", fx::messages::Kind::Question,
                                        fx::messages::Buttons::YesNo);
        });
        // Nobody serves the GUI's events: the question stays queued until the sink goes.
    }
    worker.join();
    // Either the question reached the program's sink and was dropped with it, or it came after and the next sink
    // answered it; never a Yes nobody gave, never a hang.
    if (after.messages.empty()) EXPECT_EQ(answer.load(), Answer::No);
    else EXPECT_EQ(answer.load(), Answer::Yes);
    QApplication::processEvents(); // nothing of the gone sink comes up
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
