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

} // namespace fx::comm
