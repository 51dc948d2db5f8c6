// The Tervana recorder's requests on a scripted memory line (manual clock): retries and refusals, the parameter
// block read and written, campaign texts, setup mode, the speed change, file requests, live values and the
// nominal voltage's text.

#include "memory_ports.h"
#include "scripted_device.h"

#include "platform/clock.h"
#include "portables/link/Communication.h"
#include "portables/link/telegram.h"
#include "portables/link/tervana.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace {

using Commands = std::vector<std::string>;

// The block of one recorder: 220.0 V, 50 Hz, 100 A, constants 1/2/3 s, period 900 s, THD, thresholds 10/50/20 %,
// campaign 3, a trigger from 01/02/24 09:00:00 to 02/02/24 10:00:00.
const std::map<std::string, std::string> kBlock = {
    {"RSI", "0"},    {"RVN", "0898"}, {"RHN", "01F4"}, {"RPA", "0100"}, {"RCV", "0001"},
    {"RCI", "0002"}, {"RCH", "0003"}, {"RTR", "0384"}, {"RDS", "0000"}, {"RUV", "000A"},
    {"RUQ", "0032"}, {"RUU", "0014"}, {"RNC", "0003"}, {"RLC3", "AE11122222333444444445555U001   "},
    {"RTT", "01/02/24 09:00:00 02/02/24 10:00:00"},
};

// A connected device facing a recorder that is silent until a test fills in its replies. The
// recorder's responder keeps a pointer to the recorder, and the device is declared last so that it
// is destroyed first, while the line and the recorder still exist. A failed connect in SetUp keeps
// the test body from running.
struct Tervana : ::testing::Test {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports{&clock};
    std::shared_ptr<fx::comm::MemoryLine> line = ports.add();
    fxtest::ScriptedDevice recorder;
    fieldkit::TDevTervana device;
    void SetUp() override {
        recorder.attach(*line);
        ASSERT_TRUE(device.Connect(fieldkit::TCommPar{}));
    }
    // Every command answered "ACK".
    void acknowledge(const Commands& commands) {
        // The key is the whole command with its parameters, so a command sent with any other value
        // stays unanswered. Replies already scripted for other commands are kept.
        for (const auto& c : commands) recorder.replies[c] = "ACK";
    }
};

TEST_F(Tervana, BadChecksumsAreTriedFourTimesAndErrAtOnce) {
    // "$00ACK" sums to 0x153, so its right digits would be 53. A wrong sum counts as a damaged
    // reply and the command is sent again, four times in all, while a well-formed "ERR" is a final
    // answer and is not retried.
    line->respond([](fx::comm::MemoryLine& l, const fx::comm::Bytes&) { l.feed("$00ACK00\n"); });
    char reply[fieldkit::kReplyBuffer];
    EXPECT_FALSE(device.SendCommand("VER", reply, 5000));
    EXPECT_EQ(line->writtenText(), "$00VER71\n$00VER71\n$00VER71\n$00VER71\n");
    EXPECT_EQ(clock.now_ms(), 0); // each bad reply came at once
    line->clearWritten();
    line->respond([](fx::comm::MemoryLine& l, const fx::comm::Bytes&) { l.feed(fieldkit::Telegram("ERR")); });
    EXPECT_FALSE(device.SendCommand("VER", reply, 5000));
    EXPECT_EQ(line->writtenText(), "$00VER71\n");
}

TEST_F(Tervana, ReadSetupFillsTheBlock) {
    recorder.replies = kBlock;
    ASSERT_TRUE(device.ReadSetup());
    // The digit in "RLC3" comes from the reply to "RNC", so the campaign number has to be read
    // before the campaign text.
    EXPECT_EQ(recorder.asked, (Commands{"RSI", "RVN", "RHN", "RPA", "RCV", "RCI", "RCH", "RTR", "RDS", "RUV", "RUQ",
                                        "RUU", "RNC", "RLC3", "RTT"}));
    EXPECT_EQ(device.runState, 0);
    // Most numbers are hexadecimal and some are in tenths: 0898 is 2200, or 220.0 V, and 01F4 is
    // 500, or 50.0 Hz. The primary current is the exception, as "0100" read in hexadecimal would
    // give 256.
    EXPECT_EQ(device.nominalVoltage, 2200);
    EXPECT_EQ(device.nominalFrequency, 500);
    EXPECT_EQ(device.primaryCurrent, 100); // decimal
    EXPECT_EQ(device.timeConstantV, 1);
    EXPECT_EQ(device.timeConstantA, 2);
    EXPECT_EQ(device.timeConstantHz, 3);
    EXPECT_EQ(device.registerPeriod, 900);
    EXPECT_EQ(device.thresholdV, 10);
    EXPECT_EQ(device.thresholdQuality, 50);
    EXPECT_EQ(device.thresholdMicrocuts, 20);
    EXPECT_EQ(device.campaignNumber, 3);
    EXPECT_EQ(device.campaignText, "AE11122222333444444445555U001   ");
    EXPECT_EQ(device.triggerBegin.day, 1);
    EXPECT_EQ(device.triggerBegin.month, 2);
    EXPECT_EQ(device.triggerBegin.year, 2024);
    EXPECT_EQ(device.triggerBegin.hour, 9);
    EXPECT_EQ(device.triggerEnd.day, 2);
    EXPECT_EQ(device.triggerEnd.hour, 10);
    // Both days 00: no trigger; the years still add 2000.
    recorder.replies["RTT"] = "00/00/00 00:00:00 00/00/00 00:00:00";
    ASSERT_TRUE(device.ReadSetup());
    EXPECT_EQ(device.triggerBegin.day, 0);
    EXPECT_EQ(device.triggerEnd.day, 0);
    EXPECT_EQ(device.triggerEnd.year, 2000);
}

// The two characters after "$" are the sender's address and the rest up to the checksum is data:
// "$071" sums to 0xBC. The device starts out asking address 00, takes 07 from the reply and then
// puts it into the speed command, right after "WRS".
TEST_F(Tervana, AddressAndRunStateComeFromTheIdentityReply) {
    line->respond([](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
        const std::string text(w.begin(), w.end());
        if (text == fieldkit::Telegram("RSI")) l.feed("$071BC\n"); // address 07, run state 1
    });
    EXPECT_FALSE(device.ReadSetup()); // nothing after "RSI" answers
    EXPECT_EQ(device.address, 7);
    EXPECT_EQ(device.runState, 1);
    fieldkit::TCommPar settings;
    settings.speed = 19200;
    EXPECT_EQ(device.SpeedCommand(settings), "WRS0708119200");
}

// Each field is stored as soon as its reply is decoded, so a failure leaves the block partly new.
// A reply that does not decode is asked for again like a lost one, and after the fourth try the
// sequence stops before "RUQ". The 7 set beforehand shows that the threshold was left alone rather
// than cleared.
TEST_F(Tervana, AFailureKeepsTheFieldsReadBeforeIt) {
    recorder.replies = kBlock;
    recorder.replies["RUV"] = "00G1"; // not hexadecimal: no reply, four times
    device.thresholdV = 7;
    EXPECT_FALSE(device.ReadSetup());
    EXPECT_EQ(recorder.count("RUV"), 4u);
    EXPECT_EQ(recorder.count("RUQ"), 0u);
    EXPECT_EQ(device.nominalVoltage, 2200);
    EXPECT_EQ(device.distortionKind, 0);
    EXPECT_EQ(device.thresholdV, 7);
    EXPECT_EQ(device.campaignNumber, 0);
}

TEST_F(Tervana, ShortCampaignRepliesArePaddedWithBlanks) {
    struct Case {
        const char* reply;
        std::string text;
    };
    // A campaign text is 32 characters long: "ABC" gets 29 blanks, and the forty digits are cut
    // after the 32nd. An empty reply is still a valid one and gives a blank text.
    const Case cases[] = {
        {"ABC", "ABC" + std::string(29, ' ')},
        {"", std::string(32, ' ')},
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678901"},
    };
    for (const Case& c : cases) {
        recorder.replies["RLC5"] = c.reply;
        std::string text;
        ASSERT_TRUE(device.ReadCampaign(5, text)) << c.reply;
        EXPECT_EQ(text, c.text) << c.reply;
    }
}

// Writing sends back what ReadSetup stored, in the same notation, so the block has to be read
// first. The run state from "RSI" has no write command, which leaves fourteen of the fifteen. The
// campaign number takes four digits in "WLC0003", against one in "RLC3".
TEST_F(Tervana, WriteSetupSendsTheFourteenCommands) {
    recorder.replies = kBlock;
    ASSERT_TRUE(device.ReadSetup());
    const Commands expected = {"WVN0898", "WHN01F4", "WPA0100", "WCV0001", "WCI0002", "WCH0003", "WTR0384",
                               "WDS0000", "WUV000A", "WUQ0032", "WUU0014", "WNC0003",
                               "WLC0003AE11122222333444444445555U001   ",
                               "WTT01/02/24 09:00:00 02/02/24 10:00:00"};
    acknowledge(expected);
    recorder.asked.clear();
    line->clearWritten();
    ASSERT_TRUE(device.WriteSetup());
    EXPECT_EQ(recorder.asked, expected);
    EXPECT_EQ(line->writtenText().substr(0, 13), "$00WVN089858\n");
    // A begin day of 0 disables the trigger whatever the end; a refusal stops the sequence.
    device.triggerBegin.day = 0;
    recorder.replies["WTT00/00/00 00:00:00 00/00/00 00:00:00"] = "ACK";
    recorder.replies["WCV0001"] = "ERR";
    recorder.asked.clear();
    EXPECT_FALSE(device.WriteSetup());
    EXPECT_EQ(recorder.asked, (Commands{"WVN0898", "WHN01F4", "WPA0100", "WCV0001"}));
    // The refusal ended the run before the trigger command, so its text is taken from
    // SetupCommands. The end still holds 02/02/24, yet both halves come out as zeros.
    EXPECT_EQ(device.SetupCommands().back(), "WTT00/00/00 00:00:00 00/00/00 00:00:00");
}

// A "$" starts a frame and a line feed ends one, so neither may occur inside the data; a tab and a
// character beyond ASCII are refused as well. The text is checked before the first command goes
// out, although it belongs to the thirteenth, so a bad text cannot leave the recorder with half a
// setup.
TEST_F(Tervana, CampaignTextsThatWouldBreakTheFrameAreNeverSent) {
    for (const char* text : {"AB$CD", "Atl\xE1ntica", "line\nfeed", "tab\there"}) {
        device.campaignText = text;
        line->clearWritten();
        EXPECT_FALSE(device.WriteSetup()) << text;
        EXPECT_TRUE(line->writtenText().empty()) << text;
    }
    EXPECT_TRUE(fieldkit::TelegramText(" !\"#%&~AZaz09"));
}

TEST_F(Tervana, SetupModeIsAlwaysLeft) {
    struct Case {
        const char* iss;
        const char* work;
        bool entered, done;
        Commands asked;
    };
    // "FSS" goes out in all three cases, even when "ISS" itself was refused; the work runs only
    // after "ISS" was acknowledged. The two results tell a refused entry (both false) from work
    // that failed inside setup mode (entered, but not done).
    const Case cases[] = {
        {"ACK", "ACK", true, true, {"ISS", "WSC1", "FSS"}},
        {"ACK", "ERR", true, false, {"ISS", "WSC1", "FSS"}},
        {"ERR", "ACK", false, false, {"ISS", "FSS"}},
    };
    for (const Case& c : cases) {
        recorder.asked.clear();
        recorder.replies = {{"ISS", c.iss}, {"WSC1", c.work}, {"FSS", "ACK"}};
        // Starts as the opposite of the expected value, so the check fails if InSetupMode leaves
        // it unset.
        bool entered = !c.entered;
        const bool done = device.InSetupMode(
            [&] {
                char reply[fieldkit::kReplyBuffer];
                return device.SendCommand("WSC1", reply, 5000);
            },
            &entered);
        EXPECT_EQ(entered, c.entered) << c.iss << c.work;
        EXPECT_EQ(done, c.done) << c.iss << c.work;
        EXPECT_EQ(recorder.asked, c.asked) << c.iss << c.work;
    }
}

TEST_F(Tervana, SpeedChangeMovesTheLinkAfterLeavingSetupMode) {
    using R = fieldkit::TDevTervana::SpeedResult;
    fieldkit::TCommPar settings;
    // The command carries the address 00, then "081", then the speed in five digits, which is why
    // 9600 appears as "09600" further down.
    acknowledge({"ISS", "WRS0008119200", "FSS"});
    EXPECT_EQ(device.ChangeSpeed(settings, 19200), R::Done);
    EXPECT_EQ(recorder.asked, (Commands{"ISS", "WRS0008119200", "FSS"}));
    EXPECT_EQ(settings.speed, 19200);
    EXPECT_EQ(line->line().baud, 19200);
    // Refused: "FSS" still goes out, the speed stays.
    recorder.asked.clear();
    recorder.replies["WRS0008109600"] = "ERR";
    // The caller's settings and the line's baud follow an acknowledged change only; after a
    // refusal both stay at 19200, the speed the recorder still uses.
    EXPECT_EQ(device.ChangeSpeed(settings, 9600), R::NotChanged);
    EXPECT_EQ(recorder.asked, (Commands{"ISS", "WRS0008109600", "FSS"}));
    EXPECT_EQ(settings.speed, 19200);
    EXPECT_EQ(line->line().baud, 19200);
    recorder.asked.clear();
    // Without setup mode the speed command is not sent at all, and the result differs from that of
    // a refused speed.
    recorder.replies["ISS"] = "ERR";
    EXPECT_EQ(device.ChangeSpeed(settings, 9600), R::NoSetupMode);
    EXPECT_EQ(recorder.asked, (Commands{"ISS", "FSS"}));
}

// Two-digit clock years turn at 75: 75 is read as 1975 and 74 as 2074. Writing sends just the last
// two digits, so 2031 goes out as "31", with each field padded to two digits.
TEST_F(Tervana, ClockCenturyAndTheWriteCommand) {
    fieldkit::ClampClock read;
    recorder.replies["RCL"] = "31/12/75 23:59:58";
    ASSERT_TRUE(device.ReadClock(read));
    EXPECT_EQ(read.year, 1975);
    recorder.replies["RCL"] = "01/01/74 00:00:00";
    ASSERT_TRUE(device.ReadClock(read));
    EXPECT_EQ(read.year, 2074);
    recorder.replies["WCL07/03/31 09:05:01"] = "ACK";
    EXPECT_TRUE(device.SendClock({7, 3, 2031, 9, 5, 1}));
}

TEST_F(Tervana, FileRequestsAndTheirRefusal) {
    recorder.replies["SZCTERVANA.STD "] = "ERR";
    // The begin and end times follow each other without a blank, unlike in "WTT", while a blank
    // does separate the file name from what follows it.
    recorder.replies["SZPTERVANA.POF 01/02/24 09:00:0001/02/24 10:00:00"] = "ERR";
    EXPECT_FALSE(device.DownloadFile("/nonexistent/x.std", fieldkit::kTervanaStd, nullptr));
    line->clearWritten();
    EXPECT_FALSE(device.DownloadFileRange("/nonexistent/x.pof", fieldkit::kTervanaPof, {1, 2, 2024, 9, 0, 0},
                                          {1, 2, 2024, 10, 0, 0}, nullptr));
    EXPECT_EQ(line->writtenText(), "$00SZPTERVANA.POF 01/02/24 09:00:0001/02/24 10:00:0045\n");
    EXPECT_EQ(clock.now_ms(), 0); // refused at once: no receive waited for
    // Sizes: two six-digit numbers, anything else is no reply.
    recorder.replies["TAMTERVANA.STD"] = "000131000999";
    // "000131000999" splits after the sixth digit into 131 and 999. The "X" in the other reply
    // spoils the first number, and the request is then repeated up to the fourth try.
    int size = 0, second = 0;
    ASSERT_TRUE(device.ReadSize("TERVANA.STD", size, second));
    EXPECT_EQ(size, 131);
    EXPECT_EQ(second, 999);
    recorder.replies["TAMTERVANA.POF"] = "00013X000999";
    EXPECT_FALSE(device.ReadSize("TERVANA.POF", size, second));
    EXPECT_EQ(recorder.count("TAMTERVANA.POF"), 4u);
    // The tail of an earlier transfer ("OO") before an acceptance: the receive starts (its ZRINIT goes out).
    line->respond([](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
        // Only requests starting with "$" are answered, so the receiver's own Zmodem headers meet
        // silence and the download fails after it has started. "OO" is what a Zmodem sender writes
        // last, and it must not hide the acknowledgement behind it.
        if (!w.empty() && w[0] == '$') l.feed("OO" + fieldkit::Telegram("ACK"));
    });
    line->clearWritten();
    fxtest::TempDir dir;
    EXPECT_FALSE(device.DownloadFile((dir / "x.std").string(), fieldkit::kTervanaStd, nullptr)); // no sender
    // This is the start of a Zmodem hex header: two pad characters, the 0x18 escape, "B" for hex
    // and type 01, ZRINIT. The literal is split because "B01" would otherwise be read as more
    // digits of the \x18 escape.
    EXPECT_NE(line->writtenText().find("**\x18" "B01"), std::string::npos);
}

TEST_F(Tervana, MonitorBlockIsSeventyCharacters) {
    // The differing last character shows that the block is cut exactly after the 70th. The buffer
    // needs 71 bytes, one of them for the terminating zero.
    const std::string block = std::string(69, '7') + "9";
    recorder.replies["RMO"] = block + "EXTRA";
    char data[71];
    ASSERT_TRUE(device.Monitor(data));
    EXPECT_EQ(std::string(data), block);
    // Short of 70 characters, "ERR" included, is no reply.
    recorder.replies["RMO"] = "ERR";
    // Here "ERR" is merely too short and is asked for four times, whereas SendCommand gives up on
    // it at once.
    recorder.asked.clear();
    EXPECT_FALSE(device.Monitor(data));
    EXPECT_EQ(recorder.count("RMO"), 4u);
}

TEST_F(Tervana, SelectionIsFortySixDigits) {
    std::string selection;
    // A "1" at each end, 1 + 44 + 1 digits, shows that neither end is lost; one digit fewer is
    // refused.
    recorder.replies["RSC00000000"] = "1" + std::string(44, '0') + "1";
    ASSERT_TRUE(device.ReadSelection(selection));
    EXPECT_EQ(selection, "1" + std::string(44, '0') + "1");
    recorder.replies["RSC00000000"] = std::string(45, '0');
    EXPECT_FALSE(device.ReadSelection(selection));
}

TEST(TervanaValues, LiveValuesAsShown) {
    struct Case {
        int index;
        const char* data;
        const char* shown; // nullptr: refused
    };
    // The index decides width, sign and decimals. 0898 is 2200 tenths, 000003E8 is 1000
    // thousandths, and FFFFFF9C is a signed 32-bit -100. At index 5, 0062 is 98 hundredths and
    // EFFF is still a plain 61439, but FFF0 is shown as its distance from FFFF, 15, hence "0.15".
    // The two refused entries are too short and contain a lower-case digit.
    const Case cases[] = {
        {0, "0898", "220.0"},     {1, "000003E8", "1.000"}, {2, "FFFFFF9C", "-100"}, {5, "0062", "0.98"},
        {5, "EFFF", "614.39"},    {5, "FFF0", "0.15"},      {6, "01F4", "50.0"},    {10, "7FFFFFFF", "2147483647"},
        {11, "80000000", "-2147483648"}, {0, "08", nullptr}, {0, "08g8", nullptr},
    };
    for (const Case& c : cases) {
        std::string text;
        const bool ok = fieldkit::LiveValueText(fieldkit::LiveValueAt(c.index), c.data,
                                                static_cast<int>(std::strlen(c.data)), text);
        EXPECT_EQ(ok, c.shown != nullptr) << c.index << " " << c.data;
        if (c.shown) {
            EXPECT_EQ(text, c.shown) << c.index << " " << c.data;
        }
    }
    EXPECT_STREQ(fieldkit::LiveValueAt(11).command, "RUI");
}

TEST(TervanaValues, NominalVoltageWhateverTheLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // before the locale changes.
    const std::string saved = old ? old : "C";
    // German writes a decimal comma, so a conversion that follows the locale would stop at the
    // point in "280.1". If the locale is not installed, the call changes nothing and the cases run
    // under the current one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        const char* text;
        int tenths;
    };
    // Point and comma are both accepted. Further decimals are cut, not rounded: "179.99" gives
    // 1799, where rounding would give 1800. Text without a number gives 0.
    for (const Case& c : {Case{"280.0", 2800}, Case{"280.1", 2801}, Case{"179.99", 1799}, Case{"250,5", 2505},
                          Case{"180", 1800}, Case{"", 0}, Case{"abc", 0}}) {
        EXPECT_EQ(fieldkit::NominalVoltageTenths(c.text), c.tenths) << c.text;
    }
    EXPECT_EQ(fieldkit::NominalVoltageText(2200), "220.0");
    EXPECT_EQ(fieldkit::NominalVoltageText(1799), "179.9");
    // The locale belongs to the whole process, so it is put back for the tests that follow; the
    // checks above are EXPECTs, which do not return early and skip this.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
