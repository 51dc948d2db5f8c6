#pragma once
// A program folder of the test's own, holding the test plug-ins.

#include <filesystem>

namespace fxtest {

// Copies the test plug-ins into `carpeta` and makes it the program folder.
void prepararCarpetaPrograma(const std::filesystem::path& carpeta);

} // namespace fxtest
