#pragma once
// The program as it ships against one device on COM1: what the program-level cases share.

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "comms/shell/app/DialmarkProgram.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/platform/comm/pty_peer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>

namespace dmtest {

inline constexpr const char* kPortsKey = "Software\\Tessaly\\Dialmark\\Ports";
inline constexpr int kBound_ms = 120000; // a loaded machine; never a measured time

inline std::string text(int id) { return GetResourceSource()->LoadText(id); }

// One device of `family` (its resource id) at address 7 on COM1, behind a dial-up modem when `phone` is given,
// written as the program keeps its list; its GUID text.
inline std::string writeDeviceList(int family, const std::string& phone = {}) {
    DeviceList devices;
    auto d = std::make_unique<CCfgDevice>(0);
    d->SetGroup("North");
    d->SetName("Feeder 1");
    d->SetType(GetResourceSource()->LoadBytes(family));
    d->SetAddress(7);
    CCfgDeviceCommPar line = d->CommPar();
    line.Comm = 1;
    line.PhoneActive = !phone.empty();
    line.PhoneNumber = phone;
    d->SetCommPar(line);
    const std::string guid = d->Download().GetGuidText();
    devices.push_back(std::move(d));
    EXPECT_TRUE(CDeviceListFile(fx::files::dataFile("DIALMARK.CFG")).Save(devices));
    return guid;
}

// The pseudo-terminal's other side becomes COM1 through the Ports key; the program opens the line itself.
inline void offerAsCom1(fxtest::PtyPeer& peer) {
    peer.takePort().reset();
    fx::settings::Key::create(fx::settings::Scope::User, kPortsKey).writeString("COM1", peer.slavePath());
}

// Whether this process (the program) has the line at `path` open.
inline bool holdsLine(const std::string& path) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec))
        if (std::filesystem::read_symlink(fd.path(), ec) == path) return true;
    return false;
}

// The program started, its main dialog shown with the list's first device chosen.
inline CDialmarkDlg& startWithFirstDevice(std::unique_ptr<DialmarkProgram>& program) {
    program = std::make_unique<DialmarkProgram>();
    CDialmarkDlg& dialog = program->Dialog();
    dialog.show();
    dialog.List()->setFocus();
    dialog.List()->selectRow(0);
    QApplication::processEvents();
    return dialog;
}

} // namespace dmtest
