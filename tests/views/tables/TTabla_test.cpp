// The per-table object over the generic window and fake windows by kind.
#include "views/tables/TTabla.h"

#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/framework/viewers/Lensbase/ShellFalso.h"
#include "tests/support/fxtest.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TWMiTabla.h"
#include "views/tables/TextosGridmill.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

// A window of a kind that records the columns it was handed, in the order of ColumnasSeries.
class TablaDeTipo : public TWTablaGenerica {
public:
    // The columns are noted during construction because the table object leaves the caller's group
    // empty afterwards, as the first test checks. A column counts as handed over when it holds at
    // least one array.
    TablaDeTipo(DrivFlex* tabla, ColumnasSeries& c) : TWTablaGenerica(nullptr, tabla, fx::tables::textosGridmill()) {
        for (int k = 0; k < kColumnas; ++k)
            if (c[k].ObtNumArrays() > 0)
                llenas |= 1u << k;
        // The title and heading are set here so that the table object can read them back as
        // DameTitulo and Alias.
        setWindowTitle(QStringLiteral("Kind table"));
        SetSubtitulo("Heading");
    }
    void CargarTabla(int32_t) override {}
    // Every call is logged, which lets a test tell a repeated grouping request from one that was
    // ignored.
    void Agrupar(int nivel) override { niveles.push_back(nivel); }
    void Imprimir() override { ++impresiones; }
    void ExportarBMP() override {}
    void CopiarPortapapeles() override {}
    void Configurar() override {}
    int32_t DameDato() override { return 0; }
    void Redibujar(int32_t) override {}
    void Propiedades() override {}
    void MostrarGrafica() override {}
    void ExportarTabla() override {}
    bool DameElemento(int, Fila&) override { return false; }
    void DobleClick() override {}
    std::string descripcionVista() const { return descripcion; }

    unsigned llenas = 0;
    std::vector<int> niveles;
    int impresiones = 0;
};

// The window most recently made by crearDeTipo. It is not owned, and is valid only until cerrar
// has closed that window.
TablaDeTipo* ultima = nullptr;

TWTablaGenerica* crearDeTipo(QWidget*, DrivFlex* tabla, ServidorMonitores*, ColumnasSeries& c, DrivFlex*) {
    ultima = new TablaDeTipo(tabla, c);
    return ultima;
}

void texto(TValorMultiple& l, const std::string& t) {
    l.EntrarValor(t.c_str(), 1, static_cast<int>(t.size() + 1), TIPO_TEXTO);
}

// `n` series of kind `tipo`, every column filled, the sources of `palabras` words.
ColumnasSeries grupo(int tipo, int n, std::vector<int32_t> fuente) {
    ColumnasSeries c;
    // Each series adds one array to each column, so the same array index means the same series
    // everywhere.
    for (int i = 0; i < n; ++i) {
        std::vector<TTiempo> t{TTiempo(2024, 1, 1, 0, 0, 0, -1), TTiempo(2024, 1, 1, 1, 0, 0, -1)};
        std::vector<double> v{1, 2};
        c[kValores].EntrarValor(v.data(), 8, 2, TIPO_DOBLE);
        c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), 2, TIPO_TIEMPO);
        c[kTiemposPagina].EntrarValor(t.data(), sizeof(TTiempo), 2, TIPO_TIEMPO);
        texto(c[kUnidades], "V");
        texto(c[kNombres], "S" + std::to_string(i));
        texto(c[kEtiquetas], "L");
        std::vector<int32_t> def(13, 0);
        // Word 1 carries the kind, by which the table object picks the registered window. Word 2
        // is 3600, the hour between the two stamps in seconds.
        def[1] = tipo;
        def[2] = 3600;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        c[kIntervalos].EntrarValor(t.data(), sizeof(TTiempo), 2, TIPO_TIEMPO);
        fx::enterWords(&c[kFuentes], fuente);
        const int32_t dec = 1;
        c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    }
    return c;
}

// Works whether or not the window deletes itself on close: if it does, the QPointer is null and
// the delete is harmless.
void cerrar(TWTablaGenerica* v) {
    QPointer<TWTablaGenerica> p(v);
    v->close();
    delete p.data();
}

} // namespace

TEST(TTabla, KindDecidesTheWindowItsColumnsAndTheGrouping) {
    struct Caso {
        int tipo;
        std::vector<int32_t> fuente;
        int agrupacion;
        int series;
    };
    // Kinds 3 and 18 report -1, ungrouped, even when the source has a fourth word. Kind 5 takes
    // its grouping from that word, 2, while 10, 11 and 19 have only three words and fall back to
    // 4. Those last three also report three series although two go in.
    const Caso casos[] = {
        {3, {0, 1, 0}, -1, 2},       {18, {0, 1, 0, 2}, -1, 2}, {5, {0, 1, 0, 2, 0}, 2, 2},
        {10, {0, 1, 0}, 4, 3},       {11, {0, 1, 0}, 4, 3},     {19, {0, 1, 0}, 4, 3},
    };
    for (const Caso& c : casos) {
        // Registration must come first, because the TTabla constructor already creates the window.
        fx::tables::registrarTabla(c.tipo, &crearDeTipo);
        ColumnasSeries g = grupo(c.tipo, 2, c.fuente);
        auto* t = new TTabla(nullptr, g, nullptr);
        ASSERT_EQ(t->Ventana(), ultima) << c.tipo;
        // The group had all its columns filled, so equality shows that only those of the kind were
        // passed on.
        EXPECT_EQ(ultima->llenas, fx::tables::columnasDeTipo(c.tipo)) << c.tipo;
        EXPECT_EQ(t->DameAgrupacion(), c.agrupacion) << c.tipo;
        EXPECT_EQ(t->DameNumSeries(), c.series) << c.tipo;
        // "Group by" is offered only to the grouped kinds.
        EXPECT_EQ(t->GetPropertyAcces(0, 3), c.agrupacion < 0 ? 0 : 1) << c.tipo;
        // What the object reads back from its window, and the description it gives it.
        EXPECT_EQ(t->DameTitulo(), "Kind table");
        EXPECT_EQ(t->Alias(), "Heading");
        EXPECT_EQ(t->DamePaso(), "10");
        EXPECT_EQ(ultima->descripcionVista(), "Description");
        // Building the table empties the caller's group, so it cannot be used for a second table.
        for (int k = 0; k < kColumnas; ++k)
            EXPECT_EQ(g[k].ObtNumArrays(), 0) << k;
        // Printing goes through the window.
        Comando imprimir(800);
        TValorMultiple r;
        EXPECT_EQ(t->ProgCom(&imprimir, &r, 0, nullptr), 1);
        EXPECT_EQ(ultima->impresiones, 1);
        // The window's Group button: the level + 100 comes back as a plain level.
        if (c.agrupacion >= 0) {
            // 103 - 100 gives level 3. Asking for the same level again must not reach the window,
            // so the log keeps its single entry.
            t->SetProperty(0, 3, 103);
            EXPECT_EQ(ultima->niveles, (std::vector<int>{3}));
            t->SetProperty(0, 3, 103);
            EXPECT_EQ(ultima->niveles.size(), 1u);
        }
        fx::tables::registrarTabla(c.tipo, nullptr);
        // The close notice releases the only reference: the object is gone.
        Comando cierre(1234);
        // TablaDeTipo has no closeEvent of its own, so the notice is sent by hand. After it t is
        // gone, and only the window is left to close.
        t->ProgCom(&cierre, &r, 0, nullptr);
        cerrar(ultima);
    }
}

// With nothing registered for kind 0 the generic TWMiTabla is built. The source has no fourth
// word, so the grouping is 4, and the two stamps of each series give two rows.
TEST(TTabla, GenericWindowForKindZeroAndTheLastReference) {
    ColumnasSeries g = grupo(0, 3, {0, 1, 0});
    auto* t = new TTabla(nullptr, g, nullptr);
    auto* v = qobject_cast<TWMiTabla*>(t->Ventana());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(t->DameAgrupacion(), 4);
    EXPECT_EQ(v->DameNivel(), 4);
    EXPECT_EQ(v->NumFilas(), 2);
    // Two references: the close notice drops one; the window's close then drops the last.
    t->IncRef();
    // The count goes from one to two with IncRef and back to one with this notice, so the object
    // survives while its window pointer is cleared.
    Comando cierre(1234);
    TValorMultiple r;
    t->ProgCom(&cierre, &r, 0, nullptr);
    EXPECT_EQ(t->Ventana(), nullptr);
    t->IncRef();
    // The second IncRef has raised the count to two, and this notice takes it to one. The DecRef
    // that follows is then the last, and the test has to delete the object itself.
    cerrar(v); // sends 1234: one reference left
    EXPECT_TRUE(t->DecRef());
    delete t;
}

namespace {

// A missing value reads as -1, which keeps it apart from 0, a real value for "Text Color".
int32_t valorClave(const char* nombre) {
    return fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTD")
        .dword(nombre, -1);
}

} // namespace

TEST(TTabla, PropertyPagesOutOfRangeOkAndCancel) {
    // The fourth source word, 2, is the grouping, which is why property 3 of page 0 reads 2 below.
    ColumnasSeries g = grupo(0, 2, {0, 1, 0, 2});
    auto* t = new TTabla(nullptr, g, nullptr);
    auto* v = qobject_cast<TWMiTabla*>(t->Ventana());
    ASSERT_NE(v, nullptr);
    // A first run leaves the defaults in the settings.
    EXPECT_EQ(valorClave("Desk Color"), 7);
    EXPECT_EQ(valorClave("Back Color"), 7);
    EXPECT_EQ(valorClave("Text Color"), 0);
    EXPECT_EQ(t->GetPagesNumber(), 2);

    struct Caso {
        int pagina, propiedad;
        const char* texto;
        int entero;
    };
    const Caso casos[] = {
        {0, 0, "Description", -1}, {0, 1, "Days [01/01/2024] - [01/01/2024]", -1}, {0, 2, "List", -1}, {0, 3, "", 2}, {0, 4, "10", -1},
        {1, 0, "", 7},             {1, 1, "", 7},  {1, 2, "", 0},         {1, 3, "", -1}, {2, 0, "", -1},
        {0, 9, "", -1},
    };
    for (const Caso& c : casos) {
        // Neither "x" nor 99 is a valid answer, so the loop proves that both outputs are always
        // overwritten: a property without a text gives an empty one, and one without a number, or
        // out of range, gives -1.
        std::string s = "x";
        int n = 99;
        t->GetProperty(c.pagina, c.propiedad, &s);
        t->GetProperty(c.pagina, c.propiedad, &n);
        EXPECT_EQ(s, c.texto) << c.pagina << "," << c.propiedad;
        EXPECT_EQ(n, c.entero) << c.pagina << "," << c.propiedad;
    }
    EXPECT_EQ(t->DameAgrupacion(), 2);

    // The same index writes nothing; another goes to the settings and the window.
    fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTD")
        .writeDword("Desk Color", 3);
    // The object still holds 7, so setting 7 is no change and the 3 written behind its back stays.
    // Setting 1 is a change and replaces it.
    t->SetProperty(1, 0, 7);
    EXPECT_EQ(valorClave("Desk Color"), 3);
    t->SetProperty(1, 0, 1);
    EXPECT_EQ(valorClave("Desk Color"), 1);
    // Out of the table: stored and written, the window's colour stays.
    t->SetProperty(1, 1, 40);
    EXPECT_EQ(valorClave("Back Color"), 40);

    // The window's Hours also becomes the saved grouping: Cancel keeps it.
    t->SetProperty(0, 3, 103);
    EXPECT_EQ(v->DameNivel(), 3);
    // The heading is cut to 99 characters, so 150 go in and 99 come out.
    const std::string largo(150, 'a');
    t->SetProperty(0, 1, largo.c_str());
    EXPECT_EQ(v->DameSubtitulo(), std::string(99, 'a'));
    int hecho = 0;
    // Page -1 does not read a property but runs an action: 0 is OK and 1 is Cancel, and the output
    // is set to 1 when it is done. Here the colour returns from 1 to 7, both in the object and in
    // the settings.
    t->GetProperty(-1, 1, &hecho); // Cancel
    EXPECT_EQ(hecho, 1);
    EXPECT_EQ(t->DameAgrupacion(), 3);
    EXPECT_EQ(v->DameNivel(), 3);
    EXPECT_EQ(t->DameColor(0), 7);
    EXPECT_EQ(valorClave("Desk Color"), 7);

    // OK, then Cancel after a change of the step alone restores the step and applies nothing else.
    t->GetProperty(-1, 0, &hecho);
    t->SetProperty(0, 4, "25");
    EXPECT_EQ(v->DamePaso(), 25);
    // The title is changed on the window alone, as a marker: if Cancel applied every property
    // again instead of just the step, this text would be overwritten.
    v->setWindowTitle(QStringLiteral("Edited on screen"));
    t->GetProperty(-1, 1, &hecho);
    EXPECT_EQ(v->DamePaso(), 10);
    EXPECT_EQ(v->windowTitle().toStdString(), "Edited on screen");
    cerrar(v);
}

// Loads the viewer library, attaches its form to a table through a fake shell, and checks that the
// first tab carries the table's own page name.
TEST(TTabla, TheConfigurationViewerShowsItsSettingsPages) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::loader::Library setuplens = fx::loader::Library::load("Setuplens.qlx");
    ASSERT_TRUE(setuplens) << setuplens.status().message;
    auto dameViewer = setuplens.entry<std::remove_pointer_t<CreadorViewer>>("_DameViewer");
    ASSERT_NE(dameViewer, nullptr);
    ColumnasSeries g = grupo(0, 3, {0, 1, 0});
    auto* t = new TTabla(nullptr, g, nullptr);
    auto* shell = new fxtest::ShellFalso;
    fx::ViewerForm* forma = dameViewer(nullptr, t, shell);
    shell->forma = forma;
    QPointer<QWidget> visor;
    // The form has not been shown yet and may have a parent, so the search covers all widgets and
    // does not ask for visibility.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("ConfViewer")) visor = w;
    ASSERT_NE(visor, nullptr);
    auto* pestanyas = visor->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    ASSERT_NE(pestanyas, nullptr);
    ASSERT_GT(pestanyas->count(), 0);
    EXPECT_EQ(pestanyas->tabText(0).toStdString(), t->GetPageName(0));
    visor->resize(520, 420);
    visor->show();
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(visor->grab().save(QString::fromStdString((dir / "gridmill-configuration.png").string())));
    visor->close();
    // The viewer is deleted through the event loop some time after close, so the test runs events
    // until the QPointer turns null and only then counts the close notices.
    EXPECT_TRUE(QTest::qWaitFor([&] { return visor.isNull(); }));
    EXPECT_EQ(shell->avisosCierre, 1);
    // The table's window and the object go with the last reference.
    auto* ventana = qobject_cast<TWTablaGenerica*>(t->Ventana());
    // The window is asked for while t still exists; once it has closed, t must not be touched.
    if (ventana) cerrar(ventana);
    // True means that nobody else holds the shell any longer, so the test may delete it.
    EXPECT_TRUE(shell->DecRef());
    delete shell;
}
