/*
 * Checks the branding texts and the two windows that show them, the about box and the splash. The
 * texts come from a plug-in, Brandpack.qlx, looked up in the program folder, which the fixture
 * points at an empty temporary folder. A test therefore chooses its case by calling conBrandpack
 * before it reads the texts or builds a window. CargarTextoOEM gives the plug-in's text or an
 * empty one, while TextoMarca falls back to the product's own texts when there is no plug-in.
 */
#include "main/TAboutBox.h"
#include "main/TFluxara.h"
#include "platform/oem/oem.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace fx::fluxara;
namespace fs = std::filesystem;

namespace {
class Oem : public ::testing::Test {
protected:
    void SetUp() override { fx::files::setProgramFolder(dir_.path().string()); }
    void conBrandpack() {
        // Call it once per test: copy_file throws when the target already exists.
        fs::copy_file(fs::path(FXTEST_OEM_PLUGINS) / "Brandpack.qlx", dir_ / "Brandpack.qlx");
    }
    static QString texto(QWidget& w, const char* nombre) {
        // The name must belong to a label of the window, because findChild returns null for an
        // unknown one and the result is used directly.
        return w.findChild<QLabel*>(QString::fromLatin1(nombre))->text();
    }
    fxtest::TempDir dir_;
};
} // namespace

TEST_F(Oem, LosTextosSeCortanA77CaracteresYUnIdQueFaltaQuedaVacio) {
    conBrandpack();
    const std::string producto = CargarTextoOEM(oem::kProducto);
    EXPECT_EQ(producto.size(), 77u);
    // The cut takes the end of the text and leaves its beginning intact.
    EXPECT_EQ(producto.substr(0, 12), "012345678901");
    EXPECT_EQ(CargarTextoOEM(oem::kVersion), "V 2.1");
    // The second argument limits the text, but is not the resulting length: a limit of 4 leaves
    // only "V" of "V 2.1".
    EXPECT_EQ(CargarTextoOEM(oem::kVersion, 4), "V");
    EXPECT_EQ(CargarTextoOEM(oem::kFax), "");
}

TEST_F(Oem, SinBrandpackTodosLosTextosVacios) {
    for (int id : {oem::kProducto, oem::kVendedor, oem::kDireccion, oem::kTelefono, oem::kFax, oem::kVersion})
        EXPECT_EQ(CargarTextoOEM(id), "") << id;
}

// The branding texts: without Brandpack the product's own name and version (and nothing for the vendor's lines);
// with it the OEM texts alone, also where it lacks one.
TEST_F(Oem, SinBrandpackLaMarcaEsElProductoPropio) {
    EXPECT_EQ(TextoMarca(oem::kProducto), "Fluxara");
    EXPECT_EQ(TextoMarca(oem::kVersion), VersionPropia());
    EXPECT_EQ(TextoMarca(oem::kVendedor), "");
    {
        TAboutBox caja(nullptr);
        EXPECT_EQ(texto(caja, "ProductName"), "Fluxara");
        EXPECT_EQ(texto(caja, "Version"), QString::fromStdString(VersionPropia()));
        EXPECT_EQ(texto(caja, "Vendedor"), "");
    }
    // Copied after the same texts were read without it, so the absence of the plug-in must not be
    // remembered between reads.
    conBrandpack();
    EXPECT_EQ(TextoMarca(oem::kVersion), "V 2.1");
    EXPECT_EQ(TextoMarca(oem::kFax), "");
}

TEST_F(Oem, LaCajaAcercaDeMuestraLosTextosOEMYSinImagenesSigue) {
    conBrandpack();
    // The file exists but cannot be decoded, so the image label stays empty and the box must open
    // all the same.
    fxtest::writeText(dir_ / "LOGO.SYS", "not a picture");
    TAboutBox caja;
    EXPECT_EQ(caja.windowTitle(), "About");
    EXPECT_EQ(texto(caja, "ProductName").size(), 77);
    EXPECT_EQ(texto(caja, "Version"), "V 2.1");
    EXPECT_EQ(texto(caja, "Vendedor"), "Tessaly Instruments");
    EXPECT_EQ(texto(caja, "Direcc"), "Calle Mayor 1");
    EXPECT_EQ(texto(caja, "Telefono"), "Tel. 555 0100");
    EXPECT_EQ(texto(caja, "Fax"), "");
    EXPECT_EQ(texto(caja, "Descripcion"), "Software for Electrical Network Analysis");
    EXPECT_TRUE(caja.findChild<QLabel*>("Image1")->pixmap().isNull());
    caja.show();
    caja.findChild<QPushButton*>("OKButton")->click();
    EXPECT_EQ(caja.result(), QDialog::Accepted);
}

// Without an OEM pack the product brands itself: its own name and version.
TEST_F(Oem, ElSplashTomaNombreYVersionYSinBrandpackLosPropios) {
    {
        TFluxara splash(nullptr);
        EXPECT_EQ(splash.windowTitle(), "Fluxara");
        EXPECT_EQ(texto(splash, "Label1"), QString::fromStdString(VersionPropia()));
        EXPECT_EQ(texto(splash, "Label1").left(8), "Version ");
        EXPECT_FALSE(splash.tieneImagen());
    }
    conBrandpack();
    TFluxara splash(nullptr);
    // The title is the OEM product name, cut to 77 characters like everywhere else.
    EXPECT_EQ(splash.windowTitle().size(), 77);
    EXPECT_EQ(texto(splash, "Label1"), "V 2.1");
}
