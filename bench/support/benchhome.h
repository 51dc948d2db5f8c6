#pragma once
// Settings and the load log of a benchmark go to a folder of its own below `carpeta`, never the user's (unless
// the environment already names them).

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fxbench {

inline void usarCasaPropia(const std::string& carpeta) {
    const std::string casa = carpeta + "/home";
    std::filesystem::create_directories(casa + "/config");
    std::filesystem::create_directories(casa + "/data");
    setenv("FLUXARA_CONFIG_HOME", (casa + "/config").c_str(), 0);
    setenv("FLUXARA_DATA", (casa + "/data").c_str(), 0);
    setenv("FLUXARA_SYSTEM_CONFIG", (casa + "/machine.ini").c_str(), 0);
}

} // namespace fxbench
