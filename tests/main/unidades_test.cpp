#include "main/TWUnidades.h"
#include "main/registro.h"
#include "main/unidades.h"
#include "platform/settings.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace fx::fluxara;

namespace {
fx::settings::Key clave() { return fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara); }
QComboBox* lista(TWUnidades& d, const char* nombre) { return d.findChild<QComboBox*>(QString::fromLatin1(nombre)); }
} // namespace

TEST(Unidades, ElPrimerArranqueCreaLosDieciochoValoresACeroYMuestraLasPrimerasEntradas) {
    TWUnidades dialogo;
    for (const char* nombre : kNombresUnidades)
        EXPECT_EQ(clave().readDword(nombre), 0) << nombre;
    EXPECT_EQ(lista(dialogo, "CBTension")->currentText(), "By default");
    EXPECT_EQ(lista(dialogo, "CBTensionD")->currentText(), "By default");
    EXPECT_EQ(lista(dialogo, "CBDistorsionTotal")->currentText(), "THD - RMS");
    EXPECT_EQ(lista(dialogo, "CBDistorsionTotal")->count(), 2);
    EXPECT_EQ(lista(dialogo, "CBCorrienteNeutro")->itemText(4), "kA");
    EXPECT_EQ(lista(dialogo, "CBEnergiaReactivaD")->itemText(7), "6");
}

TEST(Unidades, UnValorQueFaltaSeCreaAlAbrirYLosDemasSeLeen) {
    clave().writeDword("UNIDADW", 5);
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

TEST(Unidades, UnValorFueraDeSuListaSeGuardaComoPorDefectoNuncaMenosUno) {
    clave().writeDword("UNIDADDISTORSION", 7);
    clave().writeDword("DECIMALESA", 99);
    TWUnidades dialogo;
    EXPECT_EQ(lista(dialogo, "CBDistorsionTotal")->currentIndex(), -1);
    dialogo.AceptarClick();
    EXPECT_EQ(clave().readDword("UNIDADDISTORSION"), 0);
    EXPECT_EQ(clave().readDword("DECIMALESA"), 0);
}
