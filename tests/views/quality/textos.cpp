// The string table a library that links the quality forms gives them: their texts and the filter dialogs'.
#include "views/quality/forms/TextosNormas.h"
#include "views/quality/forms/TextosValores.h"
#include "views/shared/forms/TExpMenu.h"

#include <vector>

const fx::strings::Table& fx::views::textosLibreria() {
    static const std::vector<fx::strings::Entry> e = fx::quality::textosFormularios();
    static const fx::strings::Table t("quality_forms_tests", e.data(), e.size());
    return t;
}
