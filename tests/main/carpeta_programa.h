#pragma once
// A program folder of the test's own, holding the test plug-ins.

#include <filesystem>

namespace fxtest {

// Copies the test plug-ins into `carpeta` and makes it the program folder.
void prepararCarpetaPrograma(const std::filesystem::path& carpeta);

// Copies a file of the build's program folder (Folderscan.qlx, ...) into `carpeta`; false when it is not built.
bool copiarDelPrograma(const std::filesystem::path& carpeta, const char* nombre);

} // namespace fxtest
