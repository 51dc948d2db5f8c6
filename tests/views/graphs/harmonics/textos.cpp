// The string table a library that links the filter dialogs gives them.
#include "views/shared/forms/TextosFiltros.h"

const fx::strings::Table& fx::views::textosLibreria() {
    static const fx::strings::Table t("harmonics_tests", textosFiltros().data(), textosFiltros().size());
    return t;
}
