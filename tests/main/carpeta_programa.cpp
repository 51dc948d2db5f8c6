/*
 * Fills a test's own folder with plug-ins from the build, so that libraries and catalogues are
 * looked up there.
 */
#include "tests/main/carpeta_programa.h"

#include "platform/files.h"

namespace fxtest {

namespace fs = std::filesystem;

void prepararCarpetaPrograma(const fs::path& carpeta) {
    for (const char* p : {"Fabrica1.qlx", "Fabrica2.qlx", "SinFabrica.qlx", "DriverPrueba.qlx", "DriverNulo.qlx"})
        fs::copy_file(fs::path(FXTEST_MAIN_PLUGINS) / p, carpeta / p, fs::copy_options::overwrite_existing);
    fx::files::setProgramFolder(carpeta.string());
}

bool copiarDelPrograma(const fs::path& carpeta, const char* nombre) {
    const fs::path origen = fs::path(FXTEST_BIN_DIR) / nombre;
    // A missing file is an answer here and not an error; copy_file would throw for it.
    if (!fs::exists(origen))
        return false;
    fs::copy_file(origen, carpeta / nombre, fs::copy_options::overwrite_existing);
    return true;
}

} // namespace fxtest
