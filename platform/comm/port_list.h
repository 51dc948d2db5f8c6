#pragma once
// The serial lines of this machine, in a fixed order: /dev/ttyS* with a UART behind them, then /dev/ttyUSB* and
// /dev/ttyACM*, each by number. Programs that number their ports (COM1, COM2, ...) count along this list.

#include "platform/comm/port.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fx::comm {

// The listed device paths (through the installed lister, by default the scan above).
std::vector<std::string> serialPortPaths();

using PortLister = std::function<std::vector<std::string>()>;
// Replaces the lister (tests list their pseudo-terminals); an empty function restores the scan. Returns the previous.
PortLister setPortLister(PortLister lister);

// Opens a listed line by its path through the installed opener (by default openSerial).
std::unique_ptr<Port> openListedPort(const std::string& path, std::string* error = nullptr);

using PathOpener = std::function<std::unique_ptr<Port>(const std::string& path, std::string* error)>;
// Replaces that opener (tests hand in memory lines); an empty function restores openSerial. Returns the previous.
PathOpener setPathOpener(PathOpener opener);

// What the system says a line is: for a USB adapter its maker and product (sysfs' device/../manufacturer and
// product, else its interface's name), for a built-in port its driver; empty when sysfs says nothing. `sys` is the
// root of sysfs.
std::string serialPortDescription(const std::string& path, const std::string& sys = "/sys");

// A line offered under the COM number that reaches it.
struct ComChoice {
    int comm;
    std::string path, description;
    bool mapped; // false: no COM number reaches the line yet, `comm` is the free one it would take (mapComPort)
};
// The listed lines (serialPortPaths) by COM number: each under the number the Ports key, or the default
// COM n = /dev/ttyS<n-1>, maps to it; a line that no number reaches under the lowest of 1-32 that is free: not
// in the Ports key, not in `inUse` (numbers that open now), its default line not listed.
std::vector<ComChoice> comChoices(const std::vector<int>& inUse = {}, const std::string& sys = "/sys");
// Every line a COM number reaches or would take, by number: comChoices, and the lines the Ports key names that
// the scan does not list (a pseudo-terminal, a /dev/serial/by-id link). What a search by COM number goes over.
std::vector<ComChoice> comLines(const std::vector<int>& inUse = {}, const std::string& sys = "/sys");
// The line of COM `comm` among comLines, else comPortPath(comm).
std::string comLinePath(int comm);
// Maps COM `comm` to `path` in the Ports key.
void mapComPort(int comm, const std::string& path);

} // namespace fx::comm
