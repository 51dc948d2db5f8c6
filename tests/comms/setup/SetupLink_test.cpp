// The shared setup link and its idle countdown on the manual clock.

#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CSetupLink.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include "setup_fakes.h"

using fx::settings::Key;
using fx::settings::Scope;
using setuptest::FakeLink;

namespace {

struct FakePassword : CKvrPasswordKeeper {
    bool* deleted;
    std::string read, write;
    explicit FakePassword(bool* d) : deleted(d) { *d = false; }
    ~FakePassword() override { *deleted = true; }
    void Save() override {}
    bool AskWritePassword() override { return false; }
    void SetReadPassword(std::string_view p) override { read = p; }
    void SetWritePassword(std::string_view p) override { write = p; }
    void SetKeepWritePassword(bool) override {}
};

void setDisconnectTimer(std::optional<int32_t> dword, std::optional<std::string> text = {}) {
    const Key key = Key::create(Scope::User, kDialmarkKey);
    key.deleteValue("DisconnectTimer");
    if (dword) key.writeDword("DisconnectTimer", *dword);
    if (text) key.writeString("DisconnectTimer", *text);
}

} // namespace

TEST(SetupLink, DisconnectTimerIsADwordAboveZero) {
    struct Case {
        std::optional<int32_t> dword;
        std::optional<std::string> text;
        int seconds;
    } cases[] = {{15, {}, 15}, {{}, "15", 60}, {0, {}, 60}, {-1, {}, 60}, {{}, {}, 60}};
    for (const auto& c : cases) {
        setDisconnectTimer(c.dword, c.text);
        EXPECT_EQ(ReadDisconnectTimer(), c.seconds);
    }
    setDisconnectTimer({});
}

TEST(SetupLink, IdleLinkClosesAfterTheDisconnectTimerUnlessADeviceDialogRuns) {
    fx::clock::Manual clock;
    CSetupLink link;
    EXPECT_EQ(CSetupLink::Current(), &link);
    link.Start();
    bool deleted = false, passwordDeleted = false;
    link.Adopt(std::make_unique<FakeLink>(&deleted));
    KvrFamily().password = std::make_unique<FakePassword>(&passwordDeleted);
    link.ApplyDisconnectTimer(60);
    clock.advance(59000);
    EXPECT_FALSE(deleted);
    clock.advance(2000);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(link.Link(), nullptr);
    EXPECT_TRUE(passwordDeleted);
    EXPECT_EQ(KvrFamily().password, nullptr);

    // While a device dialog runs the countdown pauses, then goes on where it stood.
    link.Adopt(std::make_unique<FakeLink>(&deleted));
    link.ApplyDisconnectTimer(15);
    {
        CSetupDeviceDialogScope busy(&link);
        clock.advance(120000);
        EXPECT_FALSE(deleted);
    }
    clock.advance(14000);
    EXPECT_FALSE(deleted);
    clock.advance(1000);
    EXPECT_TRUE(deleted);

    // After the countdown ran out, a link opened without rearming closes at the next tick.
    link.Adopt(std::make_unique<FakeLink>(&deleted));
    clock.advance(1000);
    EXPECT_TRUE(deleted);

    // A family's pointer to the link it left open is cleared when the countdown closes it; a family that
    // moved on to another link keeps that one.
    struct Case {
        bool movedOn;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        auto own = std::make_unique<FakeLink>(&deleted);
        bool otherDeleted = false;
        FakeLink other(&otherDeleted);
        CLink* family = own.get();
        link.Adopt(std::move(own), &family);
        if (c.movedOn) family = &other;
        link.ApplyDisconnectTimer(1);
        clock.advance(1000);
        EXPECT_TRUE(deleted);
        EXPECT_EQ(family, c.movedOn ? &other : nullptr);
    }
}

TEST(SetupLink, OkHandsThePasswordsOnAndCancelResetsTheWritePassword) {
    CKvrFamily& family = KvrFamily();
    bool deleted = false, passwordDeleted = false;
    {
        CSetupLink link;
        link.Adopt(std::make_unique<FakeLink>(&deleted));
        family.readPassword = MakePassword("1111");
        family.writePassword = MakePassword("2222");
        std::string read, write;
        // The object is gone after OK: it tells what it was given as it goes.
        struct Spy : FakePassword {
            std::string* r;
            std::string* w;
            Spy(bool* d, std::string* r_, std::string* w_) : FakePassword(d), r(r_), w(w_) {}
            ~Spy() override { *r = read, *w = write; }
        };
        family.password = std::make_unique<Spy>(&passwordDeleted, &read, &write);
        link.CloseForOk();
        EXPECT_TRUE(deleted);
        EXPECT_TRUE(passwordDeleted);
        EXPECT_EQ(read, "1111");
        EXPECT_EQ(write, "2222");

        link.Adopt(std::make_unique<FakeLink>(&deleted));
        family.password = std::make_unique<FakePassword>(&passwordDeleted);
        link.CloseForCancel();
        EXPECT_TRUE(passwordDeleted);
        EXPECT_EQ(PasswordText(family.writePassword), FactoryPassword());

        // A page that ends closes the link; the password object stays.
        link.Adopt(std::make_unique<FakeLink>(&deleted));
        family.password = std::make_unique<FakePassword>(&passwordDeleted);
        link.Close();
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(passwordDeleted);
        link.Adopt(std::make_unique<FakeLink>(&deleted));
    }
    EXPECT_TRUE(deleted); // the dialog's end closes it
    EXPECT_EQ(CSetupLink::Current(), nullptr);
    family.password.reset();
    family.readPassword = family.writePassword = MakePassword(FactoryPassword());
}
