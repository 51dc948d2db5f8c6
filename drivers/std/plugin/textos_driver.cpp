/*
 * Keeps the driver object's texts in one table shared by its callers.
 */
#include "drivers/std/plugin/textos_driver.h"

#include "platform/strings.h"

namespace fx::rekord {

namespace {
const fx::strings::Entry kTextos[] = {
    {kTextoDescripcion, "Description"},
    {kTextoAlias, "Surname"},
    {kTextoComandos, "Commands"},
    {kTextoAceptar, "&OK"},
    {kTextoCancelar, "&Cancel"},
};
} // namespace

const fx::strings::Table& textosObjeto() {
    // Built on the first call, then kept until the program ends.
    static const fx::strings::Table t("Rekord.qlx", kTextos);
    return t;
}

} // namespace fx::rekord
