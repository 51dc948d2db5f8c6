/*
 * Tests the message layer with and without a Recorder. A Recorder installs itself as the sink for
 * its lifetime, keeps what is shown and answers from a list, then from a fallback. Without one,
 * questions get the cautious answer.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

namespace m = fx::messages;

TEST(Messages, RecorderGetsEveryMessageAndAnswersFromItsScript) {
    m::Recorder rec(m::Answer::No);
    // The script is used in order by the boxes that ask. The second entry, No, falls to a
    // Retry/Cancel box, which has no such button, so Cancel comes back and the entry is spent.
    rec.answers = {m::Answer::Yes, m::Answer::No, m::Answer::Yes};
    m::show("The file could not be opened", "Rekord", m::Kind::Error);
    EXPECT_TRUE(m::askYesNo("File already exists\nDo you want to replace it?", "Warning"));
    EXPECT_EQ(m::show("Retry?", "Link", m::Kind::Warning, m::Buttons::RetryCancel), m::Answer::Cancel);
    EXPECT_EQ(m::show("Save?", "Setup", m::Kind::Question, m::Buttons::YesNoCancel), m::Answer::Yes);
    EXPECT_FALSE(m::askYesNo("Again?", "Warning")); // script used up: the fallback

    ASSERT_EQ(rec.messages.size(), 5u);
    EXPECT_EQ(rec.messages[0].text, "The file could not be opened");
    EXPECT_EQ(rec.messages[0].caption, "Rekord");
    EXPECT_EQ(rec.messages[0].kind, m::Kind::Error);
    EXPECT_EQ(rec.messages[0].answer, m::Answer::Ok); // an Ok box takes no scripted answer
    EXPECT_EQ(rec.messages[1].buttons, m::Buttons::YesNo);
    EXPECT_EQ(rec.messages[2].answer, m::Answer::Cancel);
    EXPECT_TRUE(rec.answers.empty());
}

TEST(Messages, WithoutASinkQuestionsTakeTheAnswerThatChangesNothing) {
    EXPECT_EQ(m::show("info", "c"), m::Answer::Ok);
    EXPECT_FALSE(m::askYesNo("Delete the device?", "Dialmark"));
    EXPECT_FALSE(m::askBeforeLoss("Meter: Delete the energy counters of the meter?", "Dialmark"));
    EXPECT_EQ(m::show("?", "c", m::Kind::Question, m::Buttons::OkCancel), m::Answer::Cancel);
    {
        m::Recorder inner;
        m::show("to the recorder", "c");
        EXPECT_EQ(inner.messages.size(), 1u);
    }
    // The recorder's end puts the default sink back.
    EXPECT_EQ(m::install(nullptr), nullptr);
}

TEST(Messages, BusyCursorNests) {
    m::Recorder rec;
    EXPECT_FALSE(m::isBusy());
    {
        m::Busy outer;
        {
            m::Busy inner;
            EXPECT_TRUE(m::isBusy());
        }
        EXPECT_TRUE(m::isBusy());
    }
    EXPECT_FALSE(m::isBusy());
    // Only the outermost Busy reports a change, hence two entries and not four.
    EXPECT_EQ(rec.busyChanges, (std::vector<bool>{true, false}));
}
