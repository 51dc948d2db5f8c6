/*
 * Drives the units dialog through its combo boxes and compares them with the numbers in the user's
 * settings. Opening the dialog creates missing values as 0 and selects the entry for each number.
 * Aceptar writes the selected indices back, while Cancelar leaves the key as it was.
 */
#include "main/TWUnidades.h"
#include "main/registro.h"
#include "main/unidades.h"
#include "platform/messages.h"
#include "platform/settings.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace fx::fluxara;

namespace {
fx::settings::Key clave() { return fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara); }
// findChild gives null when no combo box has that name, and the callers use the result at once, so
// the names must match the dialog's object names.
QComboBox* lista(TWUnidades& d, const char* nombre) { return d.findChild<QComboBox*>(QString::fromLatin1(nombre)); }
} // namespace

TEST(Unidades, ElPrimerArranqueCreaLosDieciochoValoresACeroYMuestraLasPrimerasEntradas) {
    TWUnidades dialogo;
    for (const char* nombre : kNombresUnidades)
        EXPECT_EQ(clave().readDword(nombre), 0) << nombre;
    EXPECT_EQ(lista(dialogo, "CBTension")->currentText(), "By default");
    EXPECT_EQ(lista(dialogo, "CBTensionD")->currentText(), "By default");
    EXPECT_EQ(lista(dialogo, "CBDistorsionTotal")->currentText(), "THD - RMS");
    // The distortion list has no "By default" entry: its index 0 is already a real choice.
    EXPECT_EQ(lista(dialogo, "CBDistorsionTotal")->count(), 2);
    EXPECT_EQ(lista(dialogo, "CBCorrienteNeutro")->itemText(4), "kA");
    // Index 0 of a decimals list is "By default", so an index is the number of decimals plus one:
    // 7 shows "6".
    EXPECT_EQ(lista(dialogo, "CBEnergiaReactivaD")->itemText(7), "6");
}

TEST(Unidades, UnValorQueFaltaSeCreaAlAbrirYLosDemasSeLeen) {
    clave().writeDword("UNIDADW", 5);
    // Stored 3 is an index, so it shows as 2 decimals.
    clave().writeDword("DECIMALESVARH", 3);
    TWUnidades dialogo;
    EXPECT_EQ(lista(dialogo, "CBPotenciaActiva")->currentText(), "MW");
    EXPECT_EQ(lista(dialogo, "CBEnergiaReactivaD")->currentText(), "2");
    EXPECT_EQ(clave().readDword("UNIDADV"), 0);
    EXPECT_EQ(clave().readDword("UNIDADW"), 5);
}

TEST(Unidades, AceptarGuardaElIndiceElegidoYCancelarNada) {
    {
        TWUnidades dialogo;
        // Both texts sit at index 4 of their lists, "kV" among the units and "3" among the
        // decimals, hence the two 4s read back below.
        lista(dialogo, "CBTension")->setCurrentText("kV");
        lista(dialogo, "CBTensionD")->setCurrentText("3");
        lista(dialogo, "CBDistorsionTotal")->setCurrentIndex(1);
        dialogo.findChild<QPushButton*>("Aceptar")->click();
        EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    }
    EXPECT_EQ(clave().readDword("UNIDADV"), 4);
    EXPECT_EQ(clave().readDword("DECIMALESV"), 4);
    EXPECT_EQ(clave().readDword("UNIDADDISTORSION"), 1);
    {
        TWUnidades dialogo;
        lista(dialogo, "CBTension")->setCurrentIndex(1);
        dialogo.findChild<QPushButton*>("Cancelar")->click();
    }
    EXPECT_EQ(clave().readDword("UNIDADV"), 4);
}

// A value none of its list's choices gives (a hand edit) is shown as "By default" and said, and OK stores that.
TEST(Unidades, UnValorFueraDeSuListaSeMuestraYGuardaComoPorDefecto) {
    // The four values cover one past a list of two, one past a longer list, the largest int and a
    // negative number, so both ends of the range are checked.
    clave().writeDword("UNIDADDISTORSION", 7);
    clave().writeDword("DECIMALESA", 99);
    clave().writeDword("UNIDADV", 0x7fffffff);
    clave().writeDword("DECIMALESV", -3);
    // The recorder has to exist before the dialog, because the message is already raised while the
    // dialog is being constructed.
    fx::messages::Recorder mensajes;
    TWUnidades dialogo;
    EXPECT_EQ(lista(dialogo, "CBDistorsionTotal")->currentText(), "THD - RMS");
    EXPECT_EQ(lista(dialogo, "CBCorrienteD")->currentText(), "By default");
    EXPECT_EQ(lista(dialogo, "CBTension")->currentText(), "By default");
    EXPECT_EQ(lista(dialogo, "CBTensionD")->currentText(), "By default");
    // Four bad values give a single message, which names the units first and then the decimals,
    // not in the order they were written above.
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "In " + fx::settings::scopeFile(fx::settings::Scope::User) +
                                             ", UNIDADV (2147483647), UNIDADDISTORSION (7), DECIMALESV (-3), "
                                             "DECIMALESA (99) is none of the choices: \"By default\" is used instead.");
    EXPECT_EQ(mensajes.messages[0].caption, "Units and decimals visualization");
    EXPECT_EQ(clave().readDword("UNIDADV"), 0x7fffffff) << "kept until the choices are stored";
    dialogo.findChild<QPushButton*>("Aceptar")->click();
    for (const char* nombre : {"UNIDADDISTORSION", "DECIMALESA", "UNIDADV", "DECIMALESV"})
        EXPECT_EQ(clave().readDword(nombre), 0) << nombre;
}
