// The variable viewer over real recordings: two files written by the recording generator, opened with the STD
// driver plug-in as the main program opens them, inside the real driver list.
#include "framework/driver/Lensdock.h"
#include "platform/loader.h"
#include "tests/framework/viewers/Lensbase/ShellFalso.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tools/stdgen/stdgen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both plug-ins are loaded afresh for each test. Members are destroyed in reverse order of
// declaration, so lista goes before the libraries whose code made its drivers, and carpeta, which
// holds the recordings, goes last.
class RecordingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rekord = fx::loader::Library::load("Rekord.qlx");
        ASSERT_TRUE(rekord) << rekord.status().message;
        varlens = fx::loader::Library::load("Varlens.qlx");
        ASSERT_TRUE(varlens) << varlens.status().message;
        fabrica = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
        dameMViewer = varlens.entry<std::remove_pointer_t<CreadorViewer>>("_DameMViewer");
        ASSERT_NE(fabrica, nullptr);
        ASSERT_NE(dameMViewer, nullptr);
    }
    void TearDown() override {
        // The QPointer is null when no window was made or Qt has already destroyed it, and
        // deleting null does nothing. That matters because TearDown still runs after a SetUp that
        // failed. The window goes before the shell it was given.
        delete ventana.data();
        EXPECT_TRUE(shell->DecRef());
        delete shell;
    }

    // A day of ten-minute records from that date, opened as the main program opens a file.
    DrivFlex* abrir(const std::string& nombre, int dia) {
        fx::stdgen::Options o;
        // 144 records of 600 seconds make 86,400 seconds, exactly one day.
        o.periodo = 600;
        o.registros = 144;
        o.dia = dia;
        o.armonicos = 5;
        o.semilla = static_cast<uint32_t>(dia);
        fx::stdgen::Resumen resumen;
        std::string error;
        const std::string ruta = (carpeta / nombre).string();
        EXPECT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
        DrivFlex* d = fabrica(nullptr, nullptr, nullptr);
        d->SetAlias(nombre.c_str());
        Comando cargar(10000);
        // The count takes in the terminating NUL: a path of 20 characters is passed as 21 elements
        // of one byte.
        const TValor texto(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), 0x2000);
        cargar.EntrarParam(&texto);
        TValorMultiple r;
        d->ProgCom(&cargar, &r, 0, nullptr);
        return lista.abrir(d);
    }
    template <class W> W* c(const char* nombre) { return ventana->findChild<W*>(QLatin1String(nombre)); }
    QStringList textos(const char* nombre) {
        QStringList t;
        auto* l = c<QListWidget>(nombre);
        for (int i = 0; i < l->count(); ++i)
            t << l->item(i)->text();
        return t;
    }

    fxtest::TempDir carpeta;
    fx::loader::Library rekord;
    fx::loader::Library varlens;
    FabricaObjeto fabrica = nullptr;
    CreadorViewer dameMViewer = nullptr;
    fxtest::ListaAbierta lista;
    fxtest::ShellFalso* shell = new fxtest::ShellFalso;
    QPointer<QWidget> ventana;
};

TEST_F(RecordingsTest, PagesAndVariablesOfTheRecordingsAndThePickedSelection) {
    DrivFlex* primero = abrir("S0011234.STD", 1);
    DrivFlex* segundo = abrir("S0015678.STD", 2);
    ASSERT_EQ(primero->TipoObjeto, 13);
    lista.activar(0);

    // What the driver publishes: its pages of measured variables, with their variables.
    std::vector<int> paginas;
    QStringList nombresPaginas;
    for (int p = 0; p < segundo->GetPagesNumber(); ++p) {
        // paginas keeps the driver's own page numbers. The dialog lists just the pages of this
        // category, so row 1 of its list stands for page paginas[1], whatever that number is.
        if (segundo->GetPageCat(p) != 3) continue;
        paginas.push_back(p);
        nombresPaginas << QString::fromStdString(segundo->GetPageName(p));
    }
    ASSERT_GE(paginas.size(), 2u);
    const int pagina = paginas[1];
    QStringList variables;
    for (int i = 0; i < segundo->GetPropertyNumber(pagina); ++i)
        variables << QString::fromStdString(segundo->GetPropertyName(pagina, i));
    ASSERT_GE(variables.size(), 2);

    fx::ViewerForm* forma = dameMViewer(nullptr, lista.get(), shell);
    shell->forma = forma;
    ventana = dynamic_cast<QWidget*>(forma);
    ASSERT_NE(ventana, nullptr);
    ventana->show();
    auto* combo = c<QComboBox>("ComboBox1");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("S0011234.STD"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(c<QDateEdit>("IniDate")->date(), QDate(2023, 1, 1));

    // Choosing the other file has to refill the page list and move the dates: the second recording
    // was made with dia 2, hence 2 January.
    combo->setCurrentIndex(1);
    EXPECT_EQ(textos("LBPaginas"), nombresPaginas);
    EXPECT_EQ(c<QDateEdit>("IniDate")->date(), QDate(2023, 1, 2));
    c<QListWidget>("LBPaginas")->setCurrentRow(1);
    EXPECT_EQ(textos("LBPropiedades"), variables);
    auto* propiedades = c<QListWidget>("LBPropiedades");
    // This drops whatever the dialog marked by itself, so that exactly variables 0 and 1 are
    // added.
    propiedades->clearSelection();
    propiedades->item(0)->setSelected(true);
    propiedades->item(1)->setSelected(true);
    QTest::mouseClick(c<QPushButton>("Button4"), Qt::LeftButton);

    // The same variable over the group of both recordings.
    QTest::mouseClick(c<QCheckBox>("CBFicheros"), Qt::LeftButton);
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("001"));
    // The span of the group runs from the start of the first recording to the end of the second.
    EXPECT_EQ(c<QDateEdit>("IniDate")->date(), QDate(2023, 1, 1));
    EXPECT_EQ(c<QDateEdit>("EndDate")->date(), QDate(2023, 1, 2));
    c<QListWidget>("LBPaginas")->setCurrentRow(1);
    propiedades->clearSelection();
    propiedades->item(1)->setSelected(true);
    QTest::mouseClick(c<QPushButton>("Button4"), Qt::LeftButton);
    QTest::mouseClick(c<QPushButton>("Button1"), Qt::LeftButton);

    TValorMultiple r;
    EXPECT_EQ(shell->enviar(400, &r), 0);
    ASSERT_EQ(r.ObtNumArrays(), 1);
    r.Posicionar(0);
    ASSERT_EQ(r.DameNumero(), 12);
    const auto* v = static_cast<const int32_t*>(r.DamePuntero());
    // Four triples of file position, page and variable. The two lines of the second file give (1,
    // pagina, 0) and (1, pagina, 1); the grouped line gives variable 1 of files 0 and 1. So (1,
    // pagina, 1) comes twice and is not merged.
    EXPECT_EQ(std::vector<int32_t>(v, v + 12),
              (std::vector<int32_t>{1, pagina, 0, 1, pagina, 1, 0, pagina, 1, 1, pagina, 1}));
}

} // namespace
