/*
 * Checks how messages become lines of a log file, using a clock moved by hand so that whole files
 * can be compared byte for byte. AddMessage stamps the text with the current date and time and
 * writes it to the file at CHistoricFile::Path(). ReportMessage goes to that log or to a message
 * box, depending on g_pHistoricFile. The file, that pointer, the calendar and the log viewer
 * outlive a single test: tests that compare the whole file delete it first, and the other three
 * are reset after use.
 */
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/DialmarkClock.h"

#include "platform/clock.h"
#include "platform/messages.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The platform's manual clock, with 2024-03-05 07:08:09 pinned to its start.
struct ManualClock {
    fx::clock::Manual clock;
    ManualClock() { SetDialmarkCalendar(fx::datetime::Civil{2024, 3, 5, 7, 8, 9}); }
    ~ManualClock() { SetDialmarkCalendar(std::nullopt); }
};

} // namespace

TEST(MessageLog, ExactLineBytes) {
    ManualClock clock;
    // The log appends, so lines left by an earlier run would break the exact comparison below.
    std::filesystem::remove(CHistoricFile::Path());
    CHistoricFile log;
    EXPECT_TRUE(log.AddMessage("not open: nothing written"));
    ASSERT_TRUE(log.Open());
    EXPECT_TRUE(log.Open()); // already open: the same stream
    EXPECT_TRUE(log.AddMessage("Calling Feeder 1 (NORTH1)"));
    EXPECT_TRUE(log.AddMessage("Caf\xC3\xA9 answered")); // UTF-8 in, Windows-1252 on disk
    clock.clock.advance(999); // still the same second
    EXPECT_TRUE(log.AddMessage("Same second"));
    // From 5 March to 31 December is 301 days, and 07:08:09 plus 16:51:50 gives 23:59:59; the 999
    // ms already advanced are taken off.
    clock.clock.advance((((301 * 24 + 16) * 60 + 51) * 60 + 50) * int64_t(1000) - 999); // the year's last second
    EXPECT_TRUE(log.AddMessage("End of call"));
    clock.clock.advance(1000);
    EXPECT_TRUE(log.AddMessage("New year"));
    // Each line is on disk at once.
    EXPECT_EQ(fxtest::readText(CHistoricFile::Path()), "05/03/2024 07:08:09\tCalling Feeder 1 (NORTH1)\r\n"
                                                       "05/03/2024 07:08:09\tCaf\xE9 answered\r\n"
                                                       "05/03/2024 07:08:09\tSame second\r\n"
                                                       "31/12/2024 23:59:59\tEnd of call\r\n"
                                                       "01/01/2025 00:00:00\tNew year\r\n");
    EXPECT_TRUE(log.Close());
    EXPECT_FALSE(log.Close());
    // Appended, never truncated.
    ASSERT_TRUE(log.Open());
    log.AddMessage("again");
    log.Close();
    EXPECT_EQ(fxtest::readText(CHistoricFile::Path()).substr(0, 20), "05/03/2024 07:08:09\t");
    EXPECT_NE(fxtest::readText(CHistoricFile::Path()).find("\tagain\r\n"), std::string::npos);
}

TEST(MessageLog, ControlBytesAreEscapedAndABoxOfSeveralLinesIsOneLine) {
    ManualClock clock;
    std::filesystem::remove(CHistoricFile::Path());
    CHistoricFile log;
    ASSERT_TRUE(log.Open());
    // The literal is split after \x9b because the hex escape would otherwise take the following 1
    // as a further digit.
    EXPECT_TRUE(log.AddMessage("Received a\rforged\x1b[2J\x9b" "1m.STD"));
    EXPECT_TRUE(log.AddMessage("The call took too long.\nIt was stopped.\n"));
    log.Close();
    EXPECT_EQ(fxtest::readText(CHistoricFile::Path()),
              "05/03/2024 07:08:09\tReceived a\\x0Dforged\\x1B[2J\\x9B1m.STD\r\n"
              "05/03/2024 07:08:09\tThe call took too long. It was stopped.\r\n");
}

TEST(MessageLog, LongTextIsCutToTheLine) {
    ManualClock clock;
    const std::string line = ComposeLogLine(5, 3, 2024, 7, 8, 9, std::string(600, 'x'));
    EXPECT_EQ(line.size(), kLogLineBytes - 1);
    EXPECT_EQ(line.substr(line.size() - 3), "x\r\n");
    // The stamp and tab take 20 bytes and the line end 2, so 489 + 22 = 511 and 488 + 22 = 510:
    // neither text is cut.
    EXPECT_EQ(ComposeLogLine(1, 2, 2003, 4, 5, 6, std::string(489, 'y')).size(), 511u);
    EXPECT_EQ(ComposeLogLine(1, 2, 2003, 4, 5, 6, std::string(488, 'y')).size(), 510u);
}

TEST(MessageLog, ReportMessageGoesToTheLogOrABox) {
    ManualClock clock;
    fx::messages::Recorder recorder;
    // An OK box answers OK (1).
    EXPECT_EQ(ReportMessage("First"), 1);
    EXPECT_EQ(ReportMessage("Second"), 1);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].text, "First");
    EXPECT_EQ(recorder.messages[0].caption, "Dialmark");
    EXPECT_EQ(recorder.messages[0].buttons, fx::messages::Buttons::Ok);

    std::filesystem::remove(CHistoricFile::Path());
    CHistoricFile log;
    ASSERT_TRUE(log.Open());
    g_pHistoricFile = &log;
    EXPECT_EQ(ReportMessage("Logged"), 1);
    // Cleared while log still exists, since later reports would otherwise go through a pointer to
    // a destroyed object.
    g_pHistoricFile = nullptr;
    EXPECT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(fxtest::readText(CHistoricFile::Path()), "05/03/2024 07:08:09\tLogged\r\n");
}

TEST(MessageLog, ShowInNotepadHandsThePathOverAndReopens) {
    std::vector<std::string> opened;
    SetLogViewer([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    CHistoricFile log;
    ASSERT_TRUE(log.Open());
    EXPECT_TRUE(log.ShowInNotepad());
    EXPECT_TRUE(log.IsOpen());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], CHistoricFile::Path());
    // The viewer captures the local vector by reference, so it must not stay installed after this
    // test.
    SetLogViewer(nullptr);
}
