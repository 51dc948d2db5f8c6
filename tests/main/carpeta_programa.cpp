#include "tests/main/carpeta_programa.h"

#include "platform/files.h"

namespace fxtest {

void prepararCarpetaPrograma(const std::filesystem::path& carpeta) {
    namespace fs = std::filesystem;
    for (const char* p : {"Fabrica1.qlx", "Fabrica2.qlx", "SinFabrica.qlx"})
        fs::copy_file(fs::path(FXTEST_MAIN_PLUGINS) / p, carpeta / p, fs::copy_options::overwrite_existing);
    fx::files::setProgramFolder(carpeta.string());
}

} // namespace fxtest
