// The input form of a quality study over open files: rows and grouping, the checks before a study, the
// request, the norms list, the settings and the layout.
#include "views/quality/forms/TWCalidadIn.h"

#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/quality/DriverCalidad.h"
#include "tests/views/shared/Datos.h"
#include "views/quality/FicheroNormas.h"
#include "views/quality/forms/TWCalidadCFG.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using fxtest::DriverCalidad;
using fxtest::ListaAbierta;
using fxtest::tiempo;

constexpr const char* kClave = "Software\\Tessaly\\Fluxara\\CALIDAD";

// Builds one record of the norms file. Only name, voltage line and lock differ between the norms
// of these tests; a bloqueo of "0" makes a locked one. The description is derived from the name,
// which is why a study under Free gets the title "Free (Desc Free)".
std::string norma(const std::string& nombre, const std::string& tension, const std::string& bloqueo = "1") {
    return bloqueo + "\r\n" + nombre + "\r\nDesc " + nombre + "\r\n" + tension +
           "\r\n95,1000,7200,1\r\n90,1,F1,1\r\n95,20,0\r\n";
}

// Three open STD files, the first two recordings of one device: voltage on page 0 (codes 4-6), with their
// nominal voltages, from 2024-03-01 to 2024-03-05, 03-04 to 03-09 and 2024-02-01 to 02-10.
class Entrada : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(programa_.path().string());
        fxtest::borrarDatos(kFicheroNormas);
        fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
            .deleteSubKey("CALIDAD");
        // The tests select these norms by row: 0 forces no voltage, 1 forces 2200, which is 220.0
        // V in tenths, and 2 is like 0 but locked.
        fxtest::escribirDatos(kFicheroNormas, norma("Free", "95,10,10,0,0,0,0,0,0") +
                                                  norma("Forced", "95,10,10,1,2200,0,0,0,0") +
                                                  norma("Locked", "95,10,10,0,0,0,0,0,0", "0"));
        const char* nombres[] = {"S0011234.STD", "S0015678.STD", "other.std"};
        // The ranges of files 0 and 1 overlap, while file 2 ends on 10 February, well before file
        // 0 begins on 1 March. ChecksComeInOrder needs that gap.
        const TTiempo inicio[] = {tiempo(2024, 3, 1), tiempo(2024, 3, 4), tiempo(2024, 2, 1)};
        const TTiempo fin[] = {tiempo(2024, 3, 5, 23, 50), tiempo(2024, 3, 9), tiempo(2024, 2, 10)};
        for (int i = 0; i < 3; ++i) {
            auto* d = lista_.abrir(new DriverCalidad(nombres[i], 13, {fxtest::kPagTension}));
            d->codigos[{0, 4}] = {0, 0};
            d->tiempos0 = {inicio[i], fin[i]};
            // With 230.0 V in all three files no check on voltages objects by default; a test that
            // wants a conflict changes one driver.
            d->tension = 2300;
            ficheros_.push_back(d);
        }
    }
    void TearDown() override {
        fxtest::borrarDatos(kFicheroNormas);
        fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
            .deleteSubKey("CALIDAD");
    }

    // Looks a widget up by object name and reports the name if it is missing. EXPECT is used since
    // the ASSERT macros of the test library need a function that returns nothing.
    template <class W> static W* de(QWidget* f, const char* nombre) {
        W* w = f->findChild<W*>(QString::fromLatin1(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }
    // The old selection is cleared first, so afterwards exactly the given rows are selected. An
    // empty list leaves none, which is a case of its own in several tests.
    static void seleccionar(QTreeWidget* l, std::vector<int> filas) {
        l->clearSelection();
        for (int f : filas)
            l->topLevelItem(f)->setSelected(true);
    }
    // Sets both ends of the period. Call it after the rows are selected, because a change of
    // selection moves the pickers to the range of the files.
    static void periodo(QWidget* f, const TTiempo& b, const TTiempo& e) {
        de<QDateEdit>(f, "IniDate")->setDate(QDate(b.Anyo, b.Mes, b.Dia));
        de<QTimeEdit>(f, "IniTime")->setTime(QTime(b.Hora, b.Minuto, b.Segundo));
        de<QDateEdit>(f, "EndDate")->setDate(QDate(e.Anyo, e.Mes, e.Dia));
        de<QTimeEdit>(f, "EndTime")->setTime(QTime(e.Hora, e.Minuto, e.Segundo));
    }

    fxtest::TempDir programa_;
    ListaAbierta lista_;
    // The same drivers that were given to lista_, kept here so that a test can change a voltage or
    // compare a handle while the form is using them.
    std::vector<DriverCalidad*> ficheros_;
    // A question is answered No unless a test sets answers, so a study or a deletion that asks
    // first does not go on by accident.
    fx::messages::Recorder mensajes_{fx::messages::Answer::No};
    // The form gets a pointer to this and fills it when a study is accepted: four arrays then,
    // none after a refusal.
    TValorMultiple parametros_;
};

TEST_F(Entrada, RowsPerFileOrPerDevice) {
    TWCalidadIn f(nullptr, lista_.get(), &parametros_);
    auto* l = de<QTreeWidget>(&f, "Lista");
    ASSERT_EQ(l->topLevelItemCount(), 3);
    EXPECT_EQ(l->topLevelItem(0)->text(0), QStringLiteral("S0011234.STD"));
    EXPECT_EQ(l->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 8);
    EXPECT_TRUE(l->topLevelItem(0)->isSelected());
    EXPECT_EQ(de<QTabWidget>(&f, "Paginas")->tabText(0), QStringLiteral("&Files"));

    auto* agrupar = de<QCheckBox>(&f, "CBAgrupar");
    // Grouping rebuilds the list at once, together with its header and the title of the page.
    agrupar->setChecked(true);
    ASSERT_EQ(l->topLevelItemCount(), 1); // the plain file is in no device group
    EXPECT_EQ(l->headerItem()->text(0), QStringLiteral("Device"));
    EXPECT_EQ(de<QTabWidget>(&f, "Paginas")->tabText(0), QStringLiteral("&Devices"));
    // The device row spans both files.
    EXPECT_EQ(de<QDateEdit>(&f, "IniDate")->date(), QDate(2024, 3, 1));
    EXPECT_EQ(de<QDateEdit>(&f, "EndDate")->date(), QDate(2024, 3, 9));
    // Going back to files rebuilds the rows too, and the selection starts again with the first
    // file alone.
    agrupar->setChecked(false);
    ASSERT_EQ(l->topLevelItemCount(), 3);
    EXPECT_TRUE(l->topLevelItem(0)->isSelected());
    EXPECT_FALSE(l->topLevelItem(1)->isSelected());
}

TEST_F(Entrada, PickersFollowTheSelectedRows) {
    TWCalidadIn f(nullptr, lista_.get(), &parametros_);
    auto* l = de<QTreeWidget>(&f, "Lista");
    // With nothing selected the pickers span all the files: the earliest begin is that of file 2,
    // the latest end that of file 1.
    seleccionar(l, {});
    EXPECT_EQ(de<QDateEdit>(&f, "IniDate")->date(), QDate(2024, 2, 1));
    EXPECT_EQ(de<QDateEdit>(&f, "EndDate")->date(), QDate(2024, 3, 9));
    // Begin and end may come from different rows. File 2 begins first, on 1 February, and file 0
    // ends last, on 5 March at 23:50, so the time picker has to follow as well.
    seleccionar(l, {0, 2});
    EXPECT_EQ(de<QDateEdit>(&f, "IniDate")->date(), QDate(2024, 2, 1));
    EXPECT_EQ(de<QDateEdit>(&f, "EndDate")->date(), QDate(2024, 3, 5));
    EXPECT_EQ(de<QTimeEdit>(&f, "EndTime")->time(), QTime(23, 50));
}

// The checks run one after the other and stop at the first that fails: with neither file nor norm
// selected, only the missing file is mentioned. An accepted study ends with result 1 and four
// arrays, a refused one with result 0 and none.
TEST_F(Entrada, ChecksComeInOrder) {
    struct Caso {
        const char* nombre;
        std::vector<int> filas;
        int norma;
        TTiempo inicio, fin;
        std::vector<std::string> mensajes;
        bool pasa;
    };
    const TTiempo b = tiempo(2024, 3, 1), e = tiempo(2024, 3, 5, 23, 50);
    // The limits of the period are inclusive and exact to the second: file 0 begins on 1 March at
    // 00:00:00, so 29 February at 23:59:59 is refused, while the file's own begin passes. With
    // several rows only the outer ends count, so 20 February is accepted for files 0 and 2
    // although neither has data on that day.
    const Caso casos[] = {
        {"no file, no norm", {}, -1, b, e, {"There aren't selected variables"}, false},
        {"no norm", {0}, -1, b, e, {"You must select a standard"}, false},
        {"begin after end", {0}, 0, e, b, {"Begin date is greater than end date"}, false},
        {"begin a second early",
         {0},
         0,
         tiempo(2024, 2, 29, 23, 59, 59),
         e,
         {"Begin date is out of range"},
         false},
        {"end a second late", {0}, 0, b, tiempo(2024, 3, 5, 23, 50, 1), {"End date is out of range"}, false},
        {"the files' own range", {0}, 0, b, e, {}, true},
        {"a begin in the gap between two rows", {0, 2}, 0, tiempo(2024, 2, 20), e, {}, true},
        {"forced voltage differs, answered No",
         {0},
         1,
         b,
         e,
         {"Files nominal voltage and selected nominal voltage are different.\nContinue anyway?"},
         false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        mensajes_.messages.clear();
        // Each case fills its own request; a shared one could still hold the four arrays of a case
        // that passed.
        TValorMultiple par;
        TWCalidadIn f(nullptr, lista_.get(), &par);
        seleccionar(de<QTreeWidget>(&f, "Lista"), k.filas);
        auto* normas = de<QTreeWidget>(&f, "ListaNormas");
        // The norm is always set, even to none, as the form opens with a norm already selected and
        // an accepted case saves its choice for the next form.
        seleccionar(normas, k.norma < 0 ? std::vector<int>{} : std::vector<int>{k.norma});
        periodo(&f, k.inicio, k.fin);
        f.BEstadisticasClick();
        std::vector<std::string> vistos;
        for (const auto& m : mensajes_.messages)
            vistos.push_back(m.text);
        EXPECT_EQ(vistos, k.mensajes);
        EXPECT_EQ(f.result(), k.pasa ? 1 : 0);
        EXPECT_EQ(par.ObtNumArrays(), k.pasa ? 4 : 0);
    }
}

TEST_F(Entrada, NominalVoltageChecks) {
    // Answered Yes, the forced voltage goes on into the request.
    {
        mensajes_.answers = {fx::messages::Answer::Yes};
        TWCalidadIn f(nullptr, lista_.get(), &parametros_);
        seleccionar(de<QTreeWidget>(&f, "ListaNormas"), {1});
        f.BEstadisticasClick();
        ASSERT_EQ(parametros_.ObtNumArrays(), 4);
        // Posicionar picks the array that the next reads take from. Entry 4 of array 0 is the
        // nominal voltage: 2200 from the norm, not 2300 from the file.
        parametros_.Posicionar(0);
        EXPECT_EQ(parametros_.DameDouble(4), 2200);
        EXPECT_EQ(f.Titulo, "Forced (Desc Forced)");
    }
    // A file without nominal voltage under a norm that forces none.
    {
        // A driver gives -1 when its file has no nominal voltage. Norm 0 forces none either, so
        // there is nothing to measure against and the study is refused.
        ficheros_[2]->tension = -1;
        mensajes_.messages.clear();
        TValorMultiple par;
        TWCalidadIn f(nullptr, lista_.get(), &par);
        seleccionar(de<QTreeWidget>(&f, "Lista"), {2});
        seleccionar(de<QTreeWidget>(&f, "ListaNormas"), {0}); // the last study saved norm 1
        f.BEstadisticasClick();
        ASSERT_EQ(mensajes_.messages.size(), 1u);
        EXPECT_EQ(mensajes_.messages[0].text, "There are one or more selected files without nominal voltage");
        ficheros_[2]->tension = 2300;
    }
    // Two voltages: the dialog asks; cancelled, nothing starts.
    {
        // Files 0 and 2 now disagree, 2300 against 4000, and norm 0 does not settle it.
        ficheros_[2]->tension = 4000;
        mensajes_.messages.clear();
        TValorMultiple par;
        TWCalidadIn f(nullptr, lista_.get(), &par);
        seleccionar(de<QTreeWidget>(&f, "Lista"), {0, 2});
        seleccionar(de<QTreeWidget>(&f, "ListaNormas"), {0});
        bool visto = false;
        // The click below does not return while the modal dialog is open, so the answer has to be
        // queued beforehand. The timer fires inside the event loop of that dialog and rejects it;
        // visto proves that a dialog was really there.
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget(); w && w != &f) {
                visto = true;
                static_cast<QDialog*>(w)->reject();
            }
        });
        f.BEstadisticasClick();
        EXPECT_TRUE(visto);
        EXPECT_EQ(par.ObtNumArrays(), 0);
        EXPECT_TRUE(mensajes_.messages.empty());
    }
}

TEST_F(Entrada, TheRequestOfGroupedRows) {
    TWCalidadIn f(nullptr, lista_.get(), &parametros_);
    de<QCheckBox>(&f, "CBAgrupar")->setChecked(true);
    // The interval goes into the request as its position in the list, the 4 found again in word
    // 20.
    de<QComboBox>(&f, "Intervalo")->setCurrentIndex(4);
    f.BEstadisticasClick();
    ASSERT_EQ(parametros_.ObtNumArrays(), 4);
    parametros_.Posicionar(0);
    // There are 21 fixed words, then three for each file. One device row stands for two files
    // here, hence 21 + 3 * 2 = 27.
    ASSERT_EQ(parametros_.DameNumero(), 21 + 3 * 2);
    const auto* w = static_cast<const int32_t*>(parametros_.DamePuntero());
    const std::vector<int32_t> palabras(w, w + 27);
    // The 95, 10, 10 come from the voltage line of the norm, and 2300 from the files, as Free
    // forces nothing. Words 8 to 13 are the begin as day, month, year, hour, minute and second,
    // words 14 to 19 the end in the same order; together they span both files, from 1 to 9 March.
    // Word 20 is the interval. Each file then adds three words with its handle last, in the order
    // of the open files.
    const std::vector<int32_t> esperado = {0,  95,   10,
                                           10, 2300, -1,
                                           -1, 0,    1,
                                           3,  2024, 0,
                                           0,  0,    9,
                                           3,  2024, 0,
                                           0,  0,    4,
                                           0,  0,    ficheros_[0]->handle(),
                                           0,  0,    ficheros_[1]->handle()};
    EXPECT_EQ(palabras, esperado);
    EXPECT_EQ(f.Titulo, "Free (Desc Free)");
}

TEST_F(Entrada, SettingsAreReadAndSavedByStatisticsOnly) {
    {
        TWCalidadIn f(nullptr, lista_.get(), &parametros_);
        EXPECT_EQ(de<QComboBox>(&f, "Intervalo")->currentIndex(), 2);
        EXPECT_FALSE(de<QCheckBox>(&f, "CBAgrupar")->isChecked());
        EXPECT_TRUE(de<QTreeWidget>(&f, "ListaNormas")->topLevelItem(0)->isSelected());
        const fx::settings::Key k = fx::settings::Key::open(fx::settings::Scope::User, kClave);
        // SetUp deleted the key, so these values can only have been written by the constructor of
        // the form.
        const std::pair<const char*, int32_t> defectos[] = {
            {"INTERVALO", 2},  {"C1IN", 400},     {"C2IN", 300},   {"C3IN", 300}, {"C1NORMAS", 400},
            {"C2NORMAS", 600}, {"SELFICHERO", 0}, {"SELNORMA", 0}, {"AGRUPAR", 0}};
        for (const auto& [nombre, valor] : defectos)
            EXPECT_EQ(k.readDword(nombre), valor) << nombre;
        de<QComboBox>(&f, "Intervalo")->setCurrentIndex(4);
        // Leaving through BSalir ends with result 2 and drops the change: INTERVALO stays at 2
        // although the list stood at 4.
        f.BSalirClick();
        EXPECT_EQ(f.result(), 2);
        EXPECT_EQ(k.readDword("INTERVALO"), 2);
    }
    {
        TWCalidadIn f(nullptr, lista_.get(), &parametros_);
        de<QComboBox>(&f, "Intervalo")->setCurrentIndex(3);
        seleccionar(de<QTreeWidget>(&f, "Lista"), {1});
        // Ticking the box rebuilds the list, so the study is run on the device row and not on the
        // file selected before.
        de<QCheckBox>(&f, "CBAgrupar")->setChecked(true);
        f.BEstadisticasClick();
        ASSERT_EQ(f.result(), 1);
    }
    const fx::settings::Key k = fx::settings::Key::open(fx::settings::Scope::User, kClave);
    EXPECT_EQ(k.readDword("INTERVALO"), 3);
    EXPECT_EQ(k.readDword("AGRUPAR"), 1);
    // Shares within 6 thousandths of the stored ones stay as they were.
    EXPECT_EQ(k.readDword("C1IN"), 400);
    EXPECT_EQ(k.readDword("C2NORMAS"), 600);
    TValorMultiple par;
    // A new form must start from the saved study: already grouped, with one row instead of three,
    // and at interval 3.
    TWCalidadIn f(nullptr, lista_.get(), &par);
    EXPECT_TRUE(de<QCheckBox>(&f, "CBAgrupar")->isChecked());
    EXPECT_EQ(de<QTreeWidget>(&f, "Lista")->topLevelItemCount(), 1);
    EXPECT_EQ(de<QComboBox>(&f, "Intervalo")->currentIndex(), 3);
}

TEST_F(Entrada, DeletingNorms) {
    TWCalidadIn f(nullptr, lista_.get(), &parametros_);
    auto* normas = de<QTreeWidget>(&f, "ListaNormas");
    const std::string antes = fxtest::leerDatos(kFicheroNormas);
    // Answered No: nothing changes.
    seleccionar(normas, {0});
    f.BDeleteClick();
    EXPECT_EQ(fxtest::leerDatos(kFicheroNormas), antes);
    ASSERT_EQ(mensajes_.messages.size(), 1u);
    EXPECT_EQ(mensajes_.messages[0].buttons, fx::messages::Buttons::YesNo);
    // A locked norm is refused.
    mensajes_.answers = {fx::messages::Answer::Yes};
    seleccionar(normas, {2});
    f.BDeleteClick();
    EXPECT_EQ(fxtest::leerDatos(kFicheroNormas), antes);
    EXPECT_EQ(mensajes_.messages.back().text, "A locked norm cannot be deleted");
    // The last one goes: the new last is selected; the only one goes: the list is empty.
    fxtest::escribirDatos(kFicheroNormas, norma("A", "95") + norma("B", "95"));
    TWCalidadIn g(nullptr, lista_.get(), &parametros_);
    auto* n = de<QTreeWidget>(&g, "ListaNormas");
    ASSERT_EQ(n->topLevelItemCount(), 2);
    seleccionar(n, {1});
    mensajes_.answers = {fx::messages::Answer::Yes};
    g.BDeleteClick();
    ASSERT_EQ(n->topLevelItemCount(), 1);
    // The selection has to move to the remaining row by itself, as the second deletion below
    // relies on it without selecting anything.
    EXPECT_TRUE(n->topLevelItem(0)->isSelected());
    mensajes_.answers = {fx::messages::Answer::Yes};
    g.BDeleteClick();
    EXPECT_EQ(n->topLevelItemCount(), 0);
    EXPECT_EQ(fxtest::leerDatos(kFicheroNormas), "");
}

TEST_F(Entrada, LayoutKeepsThePickersAboveTheButtons) {
    TWCalidadIn f(nullptr, lista_.get(), &parametros_);
    f.show();
    // One small and one large size show that the distances are fixed and do not grow with the
    // window. At a height of 350 the buttons stand at 320, the pickers at 294 and their labels at
    // 278.
    for (QSize s : {QSize(580, 350), QSize(1000, 700)}) {
        SCOPED_TRACE(s.width());
        f.resize(s);
        // The resize has to be processed before positions are read, or they could still be those
        // of the old size.
        QApplication::processEvents();
        auto* est = de<QPushButton>(&f, "BEstadisticas");
        auto* salir = de<QPushButton>(&f, "BSalir");
        EXPECT_EQ(est->width(), salir->width());
        EXPECT_EQ(est->y(), f.height() - 30);
        for (const char* p : {"Intervalo", "IniDate", "IniTime", "EndDate", "EndTime"})
            EXPECT_EQ(f.findChild<QWidget*>(QString::fromLatin1(p))->y(), est->y() - 26) << p;
        for (const char* l : {"LIntervalo", "LDesde", "LHasta"})
            EXPECT_EQ(f.findChild<QWidget*>(QString::fromLatin1(l))->y(), est->y() - 42) << l;
        // QRect::right() is one less than left plus width, so the 1 gives the true edge: 570 in a
        // window 580 wide, a margin of 10.
        EXPECT_EQ(de<QWidget>(&f, "EndTime")->geometry().right() + 1, f.width() - 10);
    }
    // Screenshots of both pages.
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
    std::filesystem::create_directories(carpeta);
    auto* paginas = de<QTabWidget>(&f, "Paginas");
    for (int i = 0; i < 2; ++i) {
        paginas->setCurrentIndex(i);
        QApplication::processEvents();
        const QString ruta =
            QString::fromStdString((carpeta / ("TWCalidadIn_" + std::to_string(i) + ".png")).string());
        EXPECT_TRUE(f.grab().save(ruta));
    }
}

} // namespace

// A norms file that is there but cannot be read (opened as another user than root, who reads any file): the
// Setup page names the file and says why, and a new norm is refused instead of being left alone in the file.
TEST_F(Entrada, AnUnreadableNormsFileIsSaidAndKept) {
    const std::string ruta = fx::files::resolve(fx::files::dataFolder(), kFicheroNormas);
    // The text is read before the permissions go, to be compared once they are back.
    const std::string antes = fxtest::readText(ruta);
    ASSERT_EQ(::chmod(ruta.c_str(), 0), 0);
    // The reason is taken from strerror, so the expected text follows the wording of the system
    // and does not fix it here.
    const std::string dicho =
        "The file " + ruta + " cannot be read (" + std::strerror(EACCES) + "); it is left as it is.";
    {
        // The switch of user covers the data folder and the folder of the settings, since the form
        // needs both. It lives in this inner block, so it is over when the permissions are
        // restored below.
        const fxtest::FilesAsAnotherUser otro(
            {fx::files::dataFolder(),
             std::filesystem::path(fx::settings::scopeFile(fx::settings::Scope::User)).parent_path()});
        ASSERT_TRUE(otro.active());
        TWCalidadIn f(nullptr, lista_.get(), &parametros_);
        EXPECT_EQ(de<QTreeWidget>(&f, "ListaNormas")->topLevelItemCount(), 0);
        ASSERT_EQ(mensajes_.messages.size(), 1u);
        EXPECT_EQ(mensajes_.messages[0].text, dicho);
        EXPECT_EQ(mensajes_.messages[0].kind, fx::messages::Kind::Error);
        // The complaint from opening the form is removed, so that the next one seen must come from
        // the attempt to save.
        mensajes_.messages.clear();
        bool visto = false;
        // BNew opens the editor as a modal dialog and does not return until it closes, so the
        // typing is queued to run inside its event loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TWCalidadCFG*>(QApplication::activeModalWidget());
            if (!d) return;
            visto = true;
            d->findChild<QLineEdit*>(QStringLiteral("ENombreNorma"))->setText("NEW1");
            d->findChild<QPushButton*>(QStringLiteral("BAceptar"))->click();
            EXPECT_TRUE(d->isVisible()); // refused: the editor stays open
            // The refusal leaves the editor open; without this reject the click on BNew would wait
            // for ever.
            d->reject();
        });
        de<QPushButton>(&f, "BNew")->click();
        EXPECT_TRUE(visto);
        ASSERT_FALSE(mensajes_.messages.empty());
        EXPECT_EQ(mensajes_.messages[0].text, dicho);
    }
    ASSERT_EQ(::chmod(ruta.c_str(), 0644), 0);
    EXPECT_EQ(fxtest::readText(ruta), antes);
}
