// The MRXD setup transfer against the registers of libmodbus's RTU server (devsim's meter): every register
// image at its offsets, the demand code and the period in seconds both ways, the variable list write and read,
// and what is refused before anything is sent.
#include "comms/devices/CReadSetupMRXD.h"

#include "mrxd_bench.h"

#include <gtest/gtest.h>

using namespace mrxdtest;

namespace {

struct SetupBench : Bench {
    SetupBench() { connect(); }
    std::string setupFile(const std::function<void(CReadSetupMRXD&)>& edit, const std::string& name = "in.set") {
        CReadSetupMRXD s;
        edit(s);
        const std::string path = (dir / name).string();
        s.Open(path);
        s.Save();
        s.Close();
        return path;
    }
    std::vector<uint16_t> regs(int first, int n) const {
        std::vector<uint16_t> v;
        for (int i = 0; i < n; ++i) v.push_back(sim.reg(first + i));
        return v;
    }
    std::unique_ptr<CReadSetupMRXD> readBack() {
        const std::string path = (dir / "back->set").string();
        EXPECT_TRUE(mrxd->ReadSetup(path));
        auto s = std::make_unique<CReadSetupMRXD>();
        s->Open(path);
        EXPECT_TRUE(s->Load());
        s->Close();
        return s;
    }
};

void sample(CReadSetupMRXD& s) {
    const double params[][2] = {{0, 132000}, {1, 110}, {2, 600}, {3, 1}, {4, 3}, {5, 31}, {6, 2}, {7, 2}, {8, 15},
                                {9, 15}, {10, 4}, {11, 70000}, {12, -5}, {13, 0x12345678}, {14, 0x0ABCDEF0},
                                {15, 100000}, {16, -100}, {17, 30}, {18, 12}, {19, 7}, {20, 6}, {21, 5}, {22, 4},
                                {23, 9}, {24, 2}, {25, -1000}, {26, 50000}, {27, 1}, {28, 3}, {29, 0}, {30, 10},
                                {31, 230.5}, {32, 50}, {33, 900}};
    for (const auto& p : params) s.SetParam(int(p[0]), p[1]);
    for (int i = 0; i < 5; ++i) s.SetVariable(i, 10 * i + 1);
}

} // namespace

TEST(MrxdSetupTransfer, EveryImageAtItsOffsetsAndBack) {
    SetupBench b;
    b.sim.setStdFile(stdFile(0), 0, 0);
    ASSERT_TRUE(b.mrxd->WriteSetup(b.setupFile(sample)));
    // Ratios, wiring (0: four wires), display, THD order, scale.
    EXPECT_EQ(b.regs(10100, 6), (std::vector<uint16_t>{0x0002, 0x03A0, 110, 600, 0x0003, 0x1F02}));
    EXPECT_EQ(b.regs(10250, 2), (std::vector<uint16_t>{26, 15})) << "maximum demand 2 goes as the code 26";
    EXPECT_EQ(b.regs(10140, 1), (std::vector<uint16_t>{900})) << "15 minutes";
    EXPECT_EQ(b.regs(10550, 9),
              (std::vector<uint16_t>{4, 0x1234, 0x5678, 0x0ABC, 0xDEF0, 0x0001, 0x1170, 0xFFFF, 0xFFFB}));
    EXPECT_EQ(b.regs(10150, 6), (std::vector<uint16_t>{0x0001, 0x86A0, 0xFFFF, 0xFF9C, 30, 0x0C00}));
    EXPECT_EQ(b.regs(10200, 6), (std::vector<uint16_t>{0, 7, 0, 6, 5, 0x0400}));
    EXPECT_EQ(b.regs(10160, 5), (std::vector<uint16_t>{0x0902, 0xFFFF, 0xFC18, 0x0000, 0xC350}));
    EXPECT_EQ(b.regs(10170, 5), (std::vector<uint16_t>{0x0103, 0, 0, 0, 10}));
    EXPECT_EQ(b.regs(10110, 2), (std::vector<uint16_t>{2305, 50}));
    EXPECT_EQ(b.regs(10120, 1), (std::vector<uint16_t>{900}));
    EXPECT_EQ(b.regs(10600, 6), (std::vector<uint16_t>{5, 1, 11, 21, 31, 41}));
    EXPECT_TRUE(b.sim.coil(2000)) << "applied";

    // Read back: the same values, the list from the STD header.
    b.sim.setStdFile(stdFile(0), 0, 0);
    const auto back = b.readBack();
    CReadSetupMRXD want;
    sample(want);
    for (int n = 0; n <= 33; ++n) EXPECT_EQ(back->GetParam(n), want.GetParam(n)) << n;
    EXPECT_EQ(back->VariableCount(), 1);
    EXPECT_EQ(back->GetVariable(0), 3) << "the meter's header names variable 3";
    EXPECT_EQ(back->GetSetupVersion(), 2) << "firmware 1.08";

    // Meter values that map back otherwise.
    b.sim.setRegister(10250, 25);
    b.sim.setRegister(10140, 899);
    b.sim.setVersion("1.02");
    b.sim.setSetupType(5);
    const auto other = b.readBack();
    EXPECT_EQ(other->GetParam(7), 0);
    EXPECT_EQ(other->GetParam(9), 14);
    EXPECT_EQ(other->GetSetupVersion(), 1);
    EXPECT_EQ(other->GetSetupType(), 5);
}

TEST(MrxdSetupTransfer, TheVariableListTakesAt126Codes) {
    for (const int n : {126, 127}) {
        SetupBench b;
        const std::string path = b.setupFile([n](CReadSetupMRXD& s) {
            sample(s);
            for (int i = 0; i < n; ++i) s.SetVariable(i, i);
        });
        EXPECT_EQ(b.mrxd->WriteSetup(path), n == 126) << n;
        if (n == 127) {
            EXPECT_TRUE(b.requests.empty()) << "nothing reaches the meter";
            continue;
        }
        const Bytes* list = nullptr;
        for (const auto& r : b.requests)
            if (r[1] == 0x10 && be16(r, 2) == 10600) list = &r;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->size(), 2u * 126 + 11);
        EXPECT_EQ(be16(*list, 4), 127);
        EXPECT_EQ((*list)[6], 254);
        EXPECT_EQ(be16(*list, 7), 126);
        EXPECT_EQ(b.sim.reg(10600 + 126), 125);
    }
}

TEST(MrxdSetupTransfer, RefusalsAndSilence) {
    {
        // A setup file that does not load sends nothing (its defaults would zero the ratios).
        SetupBench b;
        fxtest::writeText(b.dir / "bad.set", "MRXCSetup\r\n{\r\n}\r\n");
        EXPECT_FALSE(b.mrxd->WriteSetup((b.dir / "bad.set").string()));
        EXPECT_FALSE(b.mrxd->WriteSetup((b.dir / "none.set").string()));
        EXPECT_TRUE(b.requests.empty());
    }
    {
        // The first image unanswered: the write ends there, without the apply request.
        SetupBench b;
        b.sim.silent = [](const Bytes& r) { return r[1] == 0x10 && be16(r, 2) == 10250; };
        EXPECT_FALSE(b.mrxd->WriteSetup(b.setupFile(sample)));
        EXPECT_FALSE(b.sim.coil(2000));
    }
    {
        // A meter that stops answering during a read: 5007, no file.
        SetupBench b;
        b.sim.silent = [](const Bytes& r) { return r[1] == 0x04 && be16(r, 2) == 10550; };
        EXPECT_FALSE(b.mrxd->ReadSetup((b.dir / "back->set").string()));
        ASSERT_EQ(b.messages.messages.size(), 1u);
        EXPECT_EQ(b.messages.messages[0].text, text(5007));
        EXPECT_FALSE(fs::exists(b.dir / "back->set"));
    }
    {
        // A header naming more codes than the list holds.
        SetupBench b;
        Bytes header(24, 'H');
        putBe16(header, 513);
        header.resize(28 + 2 * 513, 0);
        b.sim.setStdFile(header, 0, 0);
        EXPECT_FALSE(b.mrxd->ReadSetup((b.dir / "back->set").string()));
        EXPECT_EQ(b.messages.messages.size(), 1u);
    }
}
