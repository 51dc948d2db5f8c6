// The AT modem against a scripted modem on a memory line, on the manual clock.

#include "platform/comm/memory_port.h"
#include "platform/comm/modem.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

// Answers "OK" to every AT command, "CONNECT 9600" to a dial when `connects`, nothing to it otherwise.
void scriptModem(fx::comm::MemoryLine& line, bool connects) {
    line.respond([connects](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
        const std::string text(w.begin(), w.end());
        if (text.rfind("ATDT", 0) == 0) {
            if (connects) l.feed("\r\nCONNECT 9600\r\n");
        } else if (text.rfind("AT", 0) == 0) {
            l.feed("\r\nOK\r\n");
        }
    });
}

} // namespace

TEST(Modem, InitialisesDialsAndConnects) {
    fx::clock::Manual clock;
    auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
    scriptModem(*line, true);
    auto port = line->open();
    fx::comm::Modem modem(*port);
    ASSERT_TRUE(modem.initialise("&F"));
    EXPECT_TRUE(modem.command("E0"));
    ASSERT_TRUE(modem.dial("5551234"));
    EXPECT_EQ(modem.waitForConnect(), 1);
    EXPECT_EQ(line->writtenText(), "AT&F\rATE0\rATDT5551234\r");
}

TEST(Modem, AnEmptyInitStringIsSentAsABlank) {
    fx::clock::Manual clock;
    auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
    scriptModem(*line, true);
    auto port = line->open();
    fx::comm::Modem modem(*port);
    EXPECT_TRUE(modem.initialise(""));
    EXPECT_EQ(line->writtenText(), "AT \r");
}

TEST(Modem, NoConnectUsesTheWholeBudgetAndTheAbortTestCancels) {
    fx::clock::Manual clock;
    auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
    scriptModem(*line, false);
    auto port = line->open();
    fx::comm::Modem modem(*port);
    ASSERT_TRUE(modem.dial("1"));
    const int64_t start = clock.now_ms();
    EXPECT_EQ(modem.waitForConnect(), 0);
    EXPECT_GE(clock.now_ms() - start, fx::comm::Modem::kConnect_ms);
    EXPECT_LT(clock.now_ms() - start, fx::comm::Modem::kConnect_ms + 100);

    int polls = 0;
    modem.setAbortTest([&] { return ++polls > 3 ? fx::comm::Modem::kAbort : 0; });
    EXPECT_EQ(modem.waitForConnect(), -1);
}

TEST(Modem, HangUpPausesHalfASecondPerTildeAndRepeatsWhileTheCarrierStays) {
    fx::clock::Manual clock;
    auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
    auto port = line->open();
    fx::comm::Modem modem(*port);
    // A modem that never answers and keeps its carrier: the command and ten more, 250 ms apart.
    modem.hangUp();
    const auto writes = line->writes();
    ASSERT_EQ(writes.size(), 22u);
    EXPECT_EQ(std::string(writes[0].bytes.begin(), writes[0].bytes.end()), "+++");
    EXPECT_EQ(writes[0].at_ms, 1500);
    EXPECT_EQ(std::string(writes[1].bytes.begin(), writes[1].bytes.end()), "ATH0\r");
    EXPECT_EQ(writes[1].at_ms, 3000);
    // Per command: its 1500 ms of pauses, the 1500 ms reply wait, 250 ms, and the next command's first pause.
    EXPECT_EQ(writes[2].at_ms - writes[0].at_ms, 1500 + 1500 + 250 + 1500);
    EXPECT_EQ(writes[4].at_ms - writes[2].at_ms, 1500 + 1500 + 250 + 1500);

    // A modem that answers "OK" and drops its carrier: one command.
    auto quiet = std::make_shared<fx::comm::MemoryLine>(&clock);
    quiet->respond([](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
        if (w.size() > 2 && w[0] == 'A') {
            l.setDcd(false);
            l.feed("OK\r\n");
        }
    });
    auto port2 = quiet->open();
    fx::comm::Modem modem2(*port2);
    modem2.hangUp();
    EXPECT_EQ(quiet->writtenText(), "+++ATH0\r");
}
