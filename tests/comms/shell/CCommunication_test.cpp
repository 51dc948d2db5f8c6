// The device link over scripted memory lines on the manual clock.

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using fx::comm::MemoryLine;

namespace {

// Hands out `line` for every COM port while it lives; counts the opens.
struct LineOpener {
    std::shared_ptr<MemoryLine> line;
    int opens = 0;
    explicit LineOpener(std::shared_ptr<MemoryLine> l) : line(std::move(l)) {
        fx::comm::setPortOpener([this](int, std::string*) -> std::unique_ptr<fx::comm::Port> {
            ++opens;
            return line ? line->open() : nullptr;
        });
    }
    ~LineOpener() { fx::comm::setPortOpener({}); }
};

CCfgDeviceCommPar direct(int speed = 9600) {
    CCfgDeviceCommPar p;
    p.Speed = speed;
    p.Comm = 2;
    p.DataBits = 8;
    p.Parity = 0;
    return p;
}

// A pseudo-terminal, its master side raw, its slave opened as our serial line `port`.
void openPtyLine(int& master, int& slave, std::unique_ptr<fx::comm::Port>& port) {
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    port = fx::comm::openSerial(name);
    ASSERT_TRUE(port);
}

std::string text(const uint8_t* b, int n) { return std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(n)); }

} // namespace

TEST(CCommunication, ConnectOpensDirectLinesAndRefusesMissingPortsAndCts) {
    fx::clock::Manual clock;
    {
        LineOpener none(nullptr);
        CCommunication link;
        EXPECT_EQ(link.Connect(direct(), false), -1);
        EXPECT_FALSE(link.IsOpen());
    }
    auto line = std::make_shared<MemoryLine>(&clock);
    LineOpener opener(line);
    line->setCts(false);
    CCommunication link;
    EXPECT_EQ(link.Connect(direct(), false), 0);
    EXPECT_EQ(opener.opens, 1);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(line->flow(), fx::comm::Flow::RtsCts);

    line->setCts(true);
    EXPECT_EQ(link.Connect(direct(), false), 1);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_TRUE(link.Disconnect());
    EXPECT_FALSE(link.IsOpen());
    EXPECT_TRUE(link.Disconnect());
}

TEST(CCommunication, LineParametersAlwaysUseOneStopBit) {
    fx::clock::Manual clock;
    auto line = std::make_shared<MemoryLine>(&clock);
    LineOpener opener(line);
    CCommunication link;
    struct Row {
        int speed, dataBits, parity, stopBits;
        fx::comm::Parity expected;
    } rows[] = {{9600, 8, 0, 2, fx::comm::Parity::None},
                {19200, 7, 2, 1, fx::comm::Parity::Even},
                {4800, 7, 1, 2, fx::comm::Parity::Odd},
                {1200, 8, 5, 1, fx::comm::Parity::None}};
    for (const auto& r : rows) {
        CCfgDeviceCommPar p = direct(r.speed);
        p.DataBits = r.dataBits;
        p.Parity = r.parity;
        p.StopBits = r.stopBits;
        ASSERT_EQ(link.Connect(p, false), 1);
        EXPECT_EQ(line->line().baud, r.speed);
        EXPECT_EQ(line->line().dataBits, r.dataBits);
        EXPECT_EQ(line->line().parity, r.expected);
        EXPECT_EQ(line->line().stopBits, 1);
    }
    // Half duplex: RTS up, no handshake, even without CTS.
    line->setCts(false);
    CCfgDeviceCommPar p = direct();
    p.EnableHalfDuplex = true;
    EXPECT_EQ(link.Connect(p, false), 1);
    EXPECT_TRUE(line->rts());
    EXPECT_EQ(line->flow(), fx::comm::Flow::None);
}

TEST(CCommunication, RequestsAndRepliesWithTheirTimeOuts) {
    fx::clock::Manual clock;
    auto line = std::make_shared<MemoryLine>(&clock);
    LineOpener opener(line);
    CCommunication link;
    ASSERT_EQ(link.Connect(direct(), false), 1);
    uint8_t buf[256];
    int n = -1;

    // Send throws away what came before the request.
    line->feed("stale\n");
    const uint8_t req[] = {'$', '0', '7', 'R', 'C', 'L', '6', 'C', '\n'};
    ASSERT_TRUE(link.Send(req, sizeof req));
    EXPECT_EQ(line->writtenText(), "$07RCL6C\n");
    EXPECT_FALSE(link.ReadLine(buf, n, 2500, 255));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(buf[0], 0);

    // A line ends at its LF; the rest waits for the next read.
    line->feedAt(clock.now_ms() + 300, "$07ACK5A\nnext");
    EXPECT_TRUE(link.ReadLine(buf, n, 2500, 255));
    EXPECT_EQ(text(buf, n), "$07ACK5A\n");
    EXPECT_EQ(buf[n], 0);
    // Without LF: what came within the time, as success.
    const int64_t before = clock.now_ms();
    EXPECT_TRUE(link.ReadLine(buf, n, 2500, 255));
    EXPECT_EQ(text(buf, n), "next");
    EXPECT_EQ(clock.now_ms() - before, 2500);
    // At most maxLength bytes.
    line->feed("0123456789\n");
    EXPECT_TRUE(link.ReadLine(buf, n, 2500, 4));
    EXPECT_EQ(text(buf, n), "0123");

    // Read: exactly the count, or false.
    ASSERT_TRUE(link.Send(req, sizeof req));
    line->feed("\x01\x03\x04");
    line->feedAt(clock.now_ms() + 1000, std::string("\x00\x10", 2));
    EXPECT_TRUE(link.Read(buf, 5, 4000));
    EXPECT_EQ(buf[4], 0x10);
    line->feed("\x01\x03");
    EXPECT_FALSE(link.Read(buf, 5, 4000));

    // WaitForInput: true after the full wait of a silent device, and at once with input.
    const int64_t start = clock.now_ms();
    EXPECT_TRUE(link.WaitForInput(5000));
    EXPECT_EQ(clock.now_ms() - start, 5000);
    line->feed("x");
    EXPECT_TRUE(link.WaitForInput(5000));
    EXPECT_EQ(clock.now_ms() - start, 5000);

    link.Disconnect();
    EXPECT_FALSE(link.Send(req, sizeof req));
    EXPECT_FALSE(link.ReadLine(buf, n, 100, 255));
    EXPECT_FALSE(link.Read(buf, 1, 100));
    EXPECT_FALSE(link.WaitForInput(100));
}

TEST(CCommunication, TransfersOnAClosedLinkFail) {
    CCommunication link;
    fxtest::TempDir dir;
    EXPECT_EQ(link.ReceiveFile((dir / "f").string(), false), CLink::kNotOpen);
    EXPECT_FALSE(link.SendFile((dir / "f").string()));
}

TEST(CCommunication, ASetStopTokenAbortsTheReceptionSendsTheCancelAndStaysSet) {
    fx::clock::Manual clock;
    auto line = std::make_shared<MemoryLine>(&clock);
    LineOpener opener(line);
    CCommunication link;
    ASSERT_EQ(link.Connect(direct(), false), 1);
    std::atomic<bool> stop{false};
    link.SetStopToken(&stop);
    // The scheduler's stop arrives while the receiver waits for the sender.
    int answered = 0;
    fx::comm::Bytes heard;
    line->respond([&](MemoryLine&, const fx::comm::Bytes& w) {
        heard.insert(heard.end(), w.begin(), w.end());
        if (++answered == 1) stop = true;
    });
    fxtest::TempDir dir;
    EXPECT_EQ(link.ReceiveFile((dir / "f").string(), false), fx::comm::zmodem::kAborted);
    fx::comm::Bytes cancel(8, 0x18);
    cancel.insert(cancel.end(), 10, 0x08);
    cancel.push_back(0);
    ASSERT_GE(heard.size(), cancel.size());
    EXPECT_TRUE(std::equal(cancel.begin(), cancel.end(), heard.end() - static_cast<long>(cancel.size())))
        << "the device heard the cancel";
    EXPECT_TRUE(stop.load());
    EXPECT_EQ(CurrentReceiveName(), "");
    // The transfer log was recreated in the data folder.
    EXPECT_TRUE(std::filesystem::exists(fx::files::dataFile("DownFile.log")));
    EXPECT_EQ(g_nTransferPercent.load(), 0);
}

TEST(CCommunication, AFailedUploadLeavesTheCancelOnTheLine) {
    // The device's rz never answers: the upload fails, and the cancel must reach it rather than be purged.
    fx::clock::Manual clock;
    auto line = std::make_shared<MemoryLine>(&clock);
    LineOpener opener(line);
    CCommunication link;
    ASSERT_EQ(link.Connect(direct(), false), 1);
    fx::comm::Bytes heard;
    line->respond([&](MemoryLine&, const fx::comm::Bytes& w) { heard.insert(heard.end(), w.begin(), w.end()); });
    fxtest::TempDir dir;
    fxtest::writeText(dir / "SETUP.SET", "setup");
    EXPECT_FALSE(link.SendFile((dir / "SETUP.SET").string()));
    fx::comm::Bytes cancel(8, 0x18);
    cancel.insert(cancel.end(), 10, 0x08);
    cancel.push_back(0);
    ASSERT_GE(heard.size(), cancel.size());
    EXPECT_TRUE(std::equal(cancel.begin(), cancel.end(), heard.end() - static_cast<long>(cancel.size())));
}

TEST(CCommunication, ModemLinksDialAndRedialTwiceBeforeGivingUp) {
    fx::clock::Manual clock;
    for (bool connects : {true, false}) {
        auto line = std::make_shared<MemoryLine>(&clock);
        int dials = 0;
        line->respond([&](MemoryLine& l, const fx::comm::Bytes& w) {
            const std::string t(w.begin(), w.end());
            if (t.rfind("ATDT", 0) == 0) {
                ++dials;
                if (connects) l.feed("CONNECT 9600\r\n");
            } else if (t.rfind("AT", 0) == 0) {
                l.feed("OK\r\n");
                if (t == "ATH0\r") l.setDcd(false);
            }
        });
        LineOpener opener(line);
        CCommunication link;
        CCfgDeviceCommPar p = direct(19200);
        p.PhoneActive = true;
        p.PhoneNumber = "5550100";
        p.InitString = "";
        const int64_t start = clock.now_ms();
        EXPECT_EQ(link.Connect(p, false), connects ? 1 : 0);
        EXPECT_EQ(dials, connects ? 1 : 3);
        const std::string written = line->writtenText();
        EXPECT_EQ(written.rfind("AT \rATE0\rATDT5550100\r", 0), 0u) << written;
        if (connects) {
            EXPECT_TRUE(link.IsOpen());
            // The computer talks to its modem at 9600 whatever the device's speed.
            EXPECT_EQ(line->line().baud, 9600);
            line->setDcd(false);
            const uint8_t req[] = {'x'};
            EXPECT_FALSE(link.Send(req, 1)); // carrier lost
        } else {
            EXPECT_FALSE(link.IsOpen());
            EXPECT_EQ(clock.now_ms() - start, 159250); // three dials that time out at 50 s each, with their pauses
            EXPECT_NE(written.find("ATH0\r"), std::string::npos);
            EXPECT_EQ(link.ModemFailure(), 5159);
        }
    }
}

// An MRXC record keeps no line settings (speed, data bits, stop bits and parity 0) and always the modem: the
// call dials at the modem's 9600 8N1. A direct line with no speed is still refused.
TEST(CCommunication, AModemRecordWithoutLineSettingsDialsAtTheModemsSpeed) {
    fx::clock::Manual clock;
    auto line = std::make_shared<MemoryLine>(&clock);
    line->respond([](MemoryLine& l, const fx::comm::Bytes& w) {
        const std::string t(w.begin(), w.end());
        l.feed(t.rfind("ATDT", 0) == 0 ? "CONNECT 9600\r\n" : "OK\r\n");
    });
    LineOpener opener(line);
    CCommunication link;
    CCfgDeviceCommPar p;
    p.Speed = p.StopBits = p.DataBits = p.Parity = 0;
    p.Comm = 2;
    p.PhoneActive = true;
    p.PhoneNumber = "5550100";
    ASSERT_EQ(link.Connect(p, false), 1);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(line->line().baud, 9600);
    EXPECT_EQ(line->line().dataBits, 8);
    EXPECT_EQ(line->writtenText().rfind("AT \rATE0\rATDT5550100\r", 0), 0u) << line->writtenText();
    link.Disconnect();

    line->setCts(true);
    EXPECT_EQ(link.Connect(direct(0), false), 0);
    EXPECT_FALSE(link.IsOpen());
}

TEST(CCommunication, TheDialogsCancelEndsDiallingAndTheHangUpReleasesThePortWithinFiveSeconds) {
    fx::clock::Manual clock;
    int64_t cancelledAt = -1;
    struct Ui : CConnectionUi {
        std::vector<int>* shown;
        int64_t* cancelledAt;
        int polls = 0;
        Ui(std::vector<int>* s, int64_t* at) : shown(s), cancelledAt(at) {}
        void Show(int caption, int status) override { shown->insert(shown->end(), {caption, status}); }
        void SetStatus(int t) override { shown->push_back(t); }
        bool Cancelled() override {
            if (++polls <= 20) return false;
            if (*cancelledAt < 0) *cancelledAt = fx::clock::now_ms();
            return true;
        }
    };
    std::vector<int> shown;
    CCommunication::SetConnectionUiFactory([&] { return std::make_unique<Ui>(&shown, &cancelledAt); });
    auto line = std::make_shared<MemoryLine>(&clock);
    line->respond([](MemoryLine& l, const fx::comm::Bytes& w) {
        if (w.size() > 2 && w[0] == 'A' && w[2] != 'D') l.feed("OK\r\n");
    });
    LineOpener opener(line);
    CCommunication link;
    CCfgDeviceCommPar p = direct();
    p.PhoneActive = true;
    p.PhoneNumber = "1";
    EXPECT_EQ(link.Connect(p, true), 0);
    EXPECT_EQ(shown, (std::vector<int>{356, 357, 358}));
    // Cancelled at the 21st poll, long before the 50 s dial time-out; the modem took the hang-up at once (its
    // OK ends it, though this line shows no carrier drop), and the port is free within 5 s of the Cancel.
    ASSERT_GE(cancelledAt, 0);
    EXPECT_LE(clock.now_ms() - cancelledAt, 5000);
    EXPECT_FALSE(link.IsOpen());
    const std::string written = line->writtenText();
    EXPECT_EQ(written.substr(written.find("ATDT1\r")), "ATDT1\r+++ATH0\r");
    EXPECT_EQ(link.ModemFailure(), 5158);
    CCommunication::SetConnectionUiFactory({});
}

TEST(CCommunication, EachFinalResultOfTheModemEndsTheDialAndSaysWhatHappenedNamingTheDevice) {
    const struct {
        const char* result; // the modem's answer to a dial; nullptr: a mute modem, that answers nothing at all
        int dials;
        int failure;
        const char* said;
    } cases[] = {
        {"BUSY", 3, 5153, "the modem answered BUSY"},
        {"NO CARRIER", 3, 5154, "the modem answered NO CARRIER"},
        {"NO DIALTONE", 1, 5155, "the modem answered NO DIALTONE"},
        {"NO DIAL TONE", 1, 5155, "the modem answered NO DIALTONE"},
        {"NO ANSWER", 3, 5156, "the modem answered NO ANSWER"},
        {nullptr, 0, 5157, "the modem does not answer"},
    };
    CCfgDevice device{0};
    device.SetName("Feeder 1");
    for (const auto& c : cases) {
        fx::clock::Manual clock;
        auto line = std::make_shared<MemoryLine>(&clock);
        int dials = 0;
        const char* result = c.result;
        line->respond([&](MemoryLine& l, const fx::comm::Bytes& w) {
            if (!result) return;
            const std::string t(w.begin(), w.end());
            if (t.rfind("ATDT", 0) == 0) {
                ++dials;
                l.feed("\r\n" + std::string(result) + "\r\n");
            } else if (t.rfind("AT", 0) == 0) {
                l.feed("OK\r\n");
                if (t == "ATH0\r") l.setDcd(false);
            }
        });
        LineOpener opener(line);
        CCommunication link;
        CCfgDeviceCommPar p = direct();
        p.PhoneActive = true;
        p.PhoneNumber = "5550100";
        EXPECT_EQ(link.Connect(p, false), 0) << c.said;
        EXPECT_EQ(dials, c.dials) << c.said;
        EXPECT_FALSE(link.IsOpen());
        EXPECT_EQ(link.ModemFailure(), c.failure) << c.said;
        EXPECT_EQ(ConnectFailureText(&link, &device), std::string("Feeder 1: ") + c.said);
        // Each dial ends at the modem's answer, not at the 50 s dial time-out.
        if (c.result) {
            EXPECT_LT(clock.now_ms(), 20000) << c.said;
        }
    }
    CCommunication link;
    EXPECT_EQ(ConnectFailureText(&link, &device), "The communication port could not be opened");
    EXPECT_EQ(ConnectFailureText(nullptr, nullptr), "The communication port could not be opened");
}

// A modem on a pseudo-terminal connects, then the line goes dead (the far end closes) as the transfer starts: the
// link takes the hang-up for the carrier lost at once, not after the transfer's retries.
TEST(CCommunication, AModemLineThatHangsUpIsTheCarrierLost) {
    fx::clock::Manual clock;
    fxtest::TempDir dir;
    int master = -1, slave = -1;
    std::unique_ptr<fx::comm::Port> port;
    ASSERT_NO_FATAL_FAILURE(openPtyLine(master, slave, port));
    ::close(slave);
    // The modem: OK to every command, CONNECT to the dial; then the line drops at the transfer's first bytes.
    std::thread modem([master] {
        std::string line;
        bool connected = false;
        char c;
        while (::read(master, &c, 1) == 1) {
            if (connected) break;
            if (c != '\r') {
                line += c;
                continue;
            }
            const std::string reply = line.rfind("ATD", 0) == 0 ? "\r\nCONNECT 9600\r\n" : "\r\nOK\r\n";
            connected = line.rfind("ATD", 0) == 0;
            line.clear();
            if (::write(master, reply.data(), reply.size()) < 0) break;
        }
        ::close(master);
    });
    fx::comm::setPortOpener([&](int, std::string*) { return std::move(port); });
    struct Restore {
        ~Restore() { fx::comm::setPortOpener({}); }
    } restore;
    CCommunication link;
    CCfgDeviceCommPar p = direct();
    p.PhoneActive = true;
    p.PhoneNumber = "5550100";
    ASSERT_EQ(link.Connect(p, false), 1);
    EXPECT_EQ(link.ReceiveFile((dir / "f.bin").string(), false), fx::comm::zmodem::kCarrierLost);
    modem.join();
    EXPECT_FALSE(std::filesystem::exists(dir / "f.bin"));
    uint8_t buf[8];
    int n = 0;
    EXPECT_FALSE(link.ReadLine(buf, n, 5000, 7));
    const uint8_t req[] = {'x'};
    EXPECT_FALSE(link.Send(req, 1));
    EXPECT_LT(clock.now_ms(), 60000); // no retries on a dead line
    link.Disconnect();
    EXPECT_FALSE(link.IsOpen());
}

// The far end of a pseudo-terminal holds the line by flow control (its XOFF, with the line's software flow control
// turned on through a second descriptor of the same line), then lets it go (XON). A request on the held line
// waits for it until the call's stop or the bound on the suite's clock; a retry on the line still held gives up
// at once instead of waiting again; once the line moves, requests leave as before.
TEST(CCommunication, ARequestOnALineHeldByFlowControlWaitsOnceEndsAtTheStopAndLeavesOnceTheLineMoves) {
    constexpr int kGuard_ms = 120000; // a loaded machine; never a measured time
    fx::clock::Manual clock;
    int master = -1, slave = -1;
    std::unique_ptr<fx::comm::Port> port;
    ASSERT_NO_FATAL_FAILURE(openPtyLine(master, slave, port));
    fx::comm::setPortOpener([&](int, std::string*) { return std::move(port); });
    struct Restore {
        int master, slave;
        ~Restore() {
            fx::comm::setPortOpener({});
            ::close(slave);
            ::close(master);
        }
    } restore{master, slave};
    CCommunication link;
    ASSERT_EQ(link.Connect(direct(), false), 1);
    // The far end's flow byte, then a mark: once the mark is readable, the line has taken the flow byte.
    const auto farEndSends = [&](char flow) {
        termios t{};
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        t.c_iflag |= IXON;
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
        const char bytes[] = {flow, 'M'};
        ASSERT_EQ(::write(master, bytes, 2), 2);
        pollfd p{slave, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, kGuard_ms), 1);
        char mark = 0;
        ASSERT_EQ(::read(slave, &mark, 1), 1);
        ASSERT_EQ(mark, 'M');
    };
    farEndSends('\x13');
    const uint8_t request[] = {'R', 'Q', '\n'};
    const auto sendBeside = [&](const std::atomic<bool>* stop) {
        return std::async(std::launch::async, [&link, &request, stop] {
            const CLink::StopOnThisThread token(stop);
            return link.Send(request, sizeof request);
        });
    };
    const auto ended = [&](std::future<bool>& sent) {
        return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    };

    // The call's stop ends the wait with the clock where it was.
    std::atomic<bool> stop{false};
    auto stopped = sendBeside(&stop);
    stop = true;
    ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(kGuard_ms)), std::future_status::ready);
    EXPECT_FALSE(stopped.get());
    EXPECT_EQ(clock.now_ms(), 0);

    // Nobody stops it: the request gives up once the line has taken nothing for its bound on the suite's clock.
    auto timedOut = sendBeside(nullptr);
    for (int steps = 0; !ended(timedOut) && steps < kGuard_ms / 10; ++steps) {
        clock.advance(1000);
        timedOut.wait_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ended(timedOut));
    EXPECT_FALSE(timedOut.get());
    const int64_t gaveUp = clock.now_ms();
    EXPECT_GE(gaveUp, 30000);

    // The driver's retries on the line still held: each fails at once, the clock not moved (a wait would never end).
    for (int retry = 0; retry < 3; ++retry) {
        auto again = sendBeside(nullptr);
        if (again.wait_for(std::chrono::milliseconds(kGuard_ms)) != std::future_status::ready) {
            ADD_FAILURE() << "retry " << retry << " waits on the held line again";
            clock.advance(60000);
        }
        EXPECT_FALSE(again.get());
    }
    EXPECT_EQ(clock.now_ms(), gaveUp);
    // Nothing of the requests crept through the held line.
    pollfd nothing{master, POLLIN, 0};
    EXPECT_EQ(::poll(&nothing, 1, 0), 0);

    // The far end lets the line go: the next request leaves whole.
    farEndSends('\x11');
    EXPECT_TRUE(link.Send(request, sizeof request));
    char heard[3] = {};
    pollfd p{master, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, kGuard_ms), 1);
    ASSERT_EQ(::read(master, heard, sizeof heard), 3);
    EXPECT_EQ(std::string(heard, 3), "RQ\n");
}

TEST(CCommunication, TwoThreadsEachGetTheirOwnRepliesUnderTheTransactionLock) {
    auto line = std::make_shared<MemoryLine>(); // real time: the threads really interleave
    line->respond([](MemoryLine& l, const fx::comm::Bytes& w) {
        std::string reply(w.begin(), w.end());
        reply[0] = 'A';
        l.feed(reply);
    });
    LineOpener opener(line);
    CCommunication link;
    ASSERT_EQ(link.Connect(direct(), false), 1);
    std::atomic<int> wrong{0};
    auto worker = [&](char who) {
        for (int i = 0; i < 200; ++i) {
            const std::string req = std::string("Q") + who + std::to_string(i) + "\n";
            auto lock = link.Transaction();
            link.Send(reinterpret_cast<const uint8_t*>(req.data()), req.size());
            uint8_t buf[64];
            int n = 0;
            if (!link.ReadLine(buf, n, 5000, 63) || text(buf, n) != "A" + req.substr(1)) ++wrong;
        }
    };
    std::thread a(worker, 'a'), b(worker, 'b');
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
