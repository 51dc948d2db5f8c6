// The menu path of the text export with a double of its dialogs: what is asked, in which order, and what is
// written.
#include "views/flat/TExport.h"

#include "framework/values/TSYExcepcion.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/flat/FicheroTexto.h"
#include "views/flat/FormatoTexto.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using fxtest::ColumnaTexto;
using fxtest::FicheroTexto;
using fxtest::crlf;

// Each answer is a field the test sets before the export, and each method adds an entry to
// preguntas, so one comparison shows which dialogs came up and in what order. The defaults accept
// the dialogs, except that an empty ruta counts as a cancelled save until the fixture fills it in.
struct Doble : fx::flat::DialogosLinepump {
    // Positions in the list handed to the exporter, 0 being the first driver. A test gives {-1}
    // for a cancelled selection.
    std::vector<int> ficheros{0};
    int opcion = 0;
    std::string ruta;
    bool formato = true;
    fx::flat::FormatoTexto elegido; // what the format dialog answers
    bool eventos = true;
    bool plt = true;
    bool pxo = true;
    fx::flat::DatosPXO datos;
    std::vector<std::string> opciones; // what the table choice offered
    std::vector<std::string> preguntas;

    std::vector<int> ElegirFicheros(DrivFlex*, DrivFlex*) override {
        preguntas.push_back("ficheros");
        return ficheros;
    }
    int ElegirOpcion(const std::string&, const std::vector<std::string>& o) override {
        preguntas.push_back("tabla");
        // Overwritten at each call, so after several exports it holds the last offer, while
        // preguntas keeps growing until a test clears it.
        opciones = o;
        return opcion;
    }
    std::string GuardarComo(const std::string& propuesto) override {
        // The proposed name goes into the log entry, so the comparison of the questions also
        // checks the name derived from the alias.
        preguntas.push_back("guardar " + propuesto);
        return ruta;
    }
    bool ElegirFormato(bool fh, bool d, bool s, fx::flat::FormatoTexto& f) override {
        // The three flags become digits. The tests below expect 111 for a table, 001 for the
        // header alone and 011 for the PXO layout.
        preguntas.push_back(std::string("formato ") + (fh ? "1" : "0") + (d ? "1" : "0") + (s ? "1" : "0"));
        f = elegido;
        return formato;
    }
    bool ElegirOpcionesEventos(fx::flat::OpcionesEventos& o) override {
        preguntas.push_back("eventos");
        // Both options are switched off here because the stored defaults have them on; events then
        // reach the file as the driver gives them, neither merged nor grouped by phases.
        o.ConCompactacion = false;
        o.ConTrifasicos = false;
        return eventos;
    }
    bool ConfigurarPlt(const fx::flat::AjustesPlt&) override {
        preguntas.push_back("plt");
        return plt;
    }
    bool PedirDatosPXO(fx::flat::DatosPXO& d) override {
        preguntas.push_back("pxo");
        d = datos;
        return pxo;
    }
};

class MenuExport : public ::testing::Test {
protected:
    MenuExport() {
        // The exporter finds its dialogs through this installed pointer, so the double must be in
        // place before the first export. The previous one is kept for the destructor to put back.
        anterior_ = fx::flat::instalarDialogos(&dialogos);
        dialogos.ruta = (dir / "salida.TXT").string();
        // The folder of the fast export is a subfolder, apart from the path the save dialog
        // answers, so a file shows by its place which way it was written.
        fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveSuite)
            .writeString("EXPORTPATH", (dir / "rapida").string());
        fs::create_directories(dir / "rapida");
        lista = new fxtest::ListaTexto;
    }
    ~MenuExport() override {
        // Done before the members are destroyed, so that no installed pointer to dialogos outlives
        // it.
        fx::flat::instalarDialogos(anterior_);
        for (DrivFlex* d : drivers)
            if (d->DecRef()) delete d;
        if (lista->DecRef()) delete lista;
    }
    FicheroTexto* fichero(const std::string& alias, int tipo = 13) {
        auto* d = new FicheroTexto(alias, tipo);
        // Two stamps, 10:00 and 10:10. The final -1 means no milliseconds, so the stamps are
        // written without them.
        d->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 10, 0, 0, -1), 10, 2);
        d->cabecera = {"Device", "KVR"};
        // Entered twice for two purposes: drivers releases the object at the end, and the order of
        // lista->drivers gives the positions used in dialogos.ficheros.
        drivers.push_back(d);
        lista->drivers.push_back(d);
        return d;
    }
    void exportar() {
        // The whole export, dialogs included, runs inside the constructor, so the answers must be
        // set before this call. The DecRef that follows checks that nothing else still holds a
        // reference to the exporter.
        auto* e = new TExport(nullptr, lista);
        ASSERT_TRUE(e->DecRef());
        delete e;
    }
    static ColumnaTexto columna(int q, std::string nombre, std::vector<double> v) {
        // Decimals are left at the default of ColumnaTexto, which writes 5 as 5.0 in the first
        // test.
        ColumnaTexto c;
        c.q = q;
        c.nombre = std::move(nombre);
        c.valores = std::move(v);
        return c;
    }

    fxtest::TempDir dir;
    Doble dialogos;
    fxtest::ListaTexto* lista;
    std::vector<DrivFlex*> drivers;
    // Takes the message boxes in place of the user and answers Ok. Its list grows over the exports
    // of a test, so later checks count on from earlier ones.
    fx::messages::Recorder mensajes{fx::messages::Answer::Ok};

private:
    fx::flat::DialogosLinepump* anterior_;
};

// The machine settings: the suite key with the given line.
void machine(const std::string& linea) {
    // The line must come straight after the last section heading to belong to the suite key; the
    // parent keys get empty sections of their own.
    fxtest::writeText(fx::settings::scopeFile(fx::settings::Scope::Machine),
                      "; Registry of the Tessaly suite\n\n[Software]\n\n[Software\\Tessaly]\n\n"
                      "[Software\\Tessaly\\Fluxara]\n" + linea + "\n");
}

} // namespace

TEST_F(MenuExport, OneFileOneTableNoPropertiesBlockQuestionsFirst) {
    FicheroTexto* d = fichero("LINEA1.STD");
    d->tabla("General Data", {columna(0, "V", {230.51, 231})});
    d->tabla("Other", {columna(1, "I", {5, 6})});
    dialogos.opcion = 1;
    dialogos.elegido.Separador = ',';
    dialogos.elegido.SeparadorDecimal = '.';
    exportar();
    EXPECT_EQ(dialogos.opciones, (std::vector<std::string>{"General Data", "Other", "Header"}));
    EXPECT_EQ(dialogos.preguntas, (std::vector<std::string>{"ficheros", "tabla", "guardar LINEA1.TXT", "formato 111"}));
    EXPECT_EQ(fxtest::readText(dir / "salida.TXT"),
              crlf("Date,Time,I\n12/03/2004,10:00:00,5.0\n12/03/2004,10:10:00,6.0\n"));
}

TEST_F(MenuExport, HeaderAloneWithTheChosenSeparatorAndNothingWithoutHeader) {
    FicheroTexto* d = fichero("NOEXT");
    d->cabecera = {"Device", "KVR", "Serial", "12"};
    dialogos.opcion = 0; // no tables: "Header" first
    dialogos.elegido.Separador = '|';
    exportar();
    EXPECT_EQ(dialogos.preguntas, (std::vector<std::string>{"ficheros", "tabla", "guardar NOEXT.TXT", "formato 001"}));
    EXPECT_EQ(fxtest::readText(dir / "salida.TXT"), crlf("Property|Value\nDevice|KVR\nSerial|12\n"));
    // With neither tables nor header there is nothing to export, and the run ends after the table
    // question without asking for a path. The first output is removed so that the last check
    // speaks of this second run.
    d->cabecera.clear();
    fs::remove(dir / "salida.TXT");
    dialogos.preguntas.clear();
    exportar();
    EXPECT_EQ(dialogos.preguntas, (std::vector<std::string>{"ficheros", "tabla"}));
    EXPECT_FALSE(fs::exists(dir / "salida.TXT"));
}

TEST_F(MenuExport, PltDialogOnlyForTableZeroAndItsCancelKeepsTheOlderFile) {
    FicheroTexto* d = fichero("P.STD");
    ColumnaTexto plt = columna(0, "Plt", {0.5, 0.5});
    // These entries and the transformar line below present the column as a Plt of 600 second
    // records, which brings up the extra dialog.
    plt.definicion[1] = 14;
    plt.definicion[2] = 600;
    d->tabla("General Data", {plt});
    d->tabla("Other", {columna(1, "I", {5, 6})});
    d->transformar[{55, 0}] = {0, 0};
    // An existing file at the chosen path shows that a cancel in the last dialog comes before the
    // output is touched.
    fxtest::writeText(dir / "salida.TXT", "older");
    dialogos.plt = false;
    exportar();
    EXPECT_EQ(dialogos.preguntas.back(), "plt");
    EXPECT_EQ(fxtest::readText(dir / "salida.TXT"), "older");
    dialogos.preguntas.clear();
    // The same driver with the other table: the Plt column is not part of it, so its dialog must
    // not appear.
    dialogos.opcion = 1;
    exportar();
    EXPECT_EQ(std::count(dialogos.preguntas.begin(), dialogos.preguntas.end(), "plt"), 0);
    EXPECT_NE(fxtest::readText(dir / "salida.TXT"), "older");
}

TEST_F(MenuExport, EventDialogCancelKeepsTheOlderFile) {
    FicheroTexto* d = fichero("E.STD");
    ColumnaTexto ev = columna(0, "Ev", {50});
    ev.definicion[1] = 11;
    // Events carry their own stamps; the single one here is independent of the two record stamps
    // that the fixture gave the driver.
    ev.tiempos = {TTiempo(2004, 3, 12, 10, 0, 0, -1)};
    // One list for each label, in the order duration, phase, average and previous. The duration is
    // in milliseconds: 100 is written as 0,100.
    ev.etiquetas = {{100}, {1}, {60}, {99}};
    d->tabla("Events", {ev});
    fxtest::writeText(dir / "salida.TXT", "older");
    dialogos.eventos = false;
    exportar();
    EXPECT_EQ(dialogos.preguntas.back(), "eventos");
    EXPECT_EQ(fxtest::readText(dir / "salida.TXT"), "older");
    // The same export, now accepted, shows that the cancel alone kept the older text. The chosen
    // format was left at its defaults, which gives ';' between fields and ',' in numbers.
    dialogos.eventos = true;
    exportar();
    EXPECT_EQ(fxtest::readText(dir / "salida.TXT"),
              crlf("Date;Time;Duration;Type of event;Phase;Maximum (%Vn)/Minimum (%Vn);Average (% Vn);Previous (% Vn)\n"
                   "12/03/2004;10:00:00;0,100;S;1;50,0;60,0;99,0\n"));
}

TEST_F(MenuExport, CancelledSelectionTableOrSaveWritesNothing) {
    FicheroTexto* d = fichero("C.STD");
    d->tabla("General Data", {columna(0, "V", {1, 2})});
    // One cancel at each stage. Every answer is put back to an accepting one before the next is
    // refused, so each run gets one dialog further than the last: selection, table, path, format.
    // None of them may leave a file or show a message.
    dialogos.ficheros = {-1};
    exportar();
    dialogos.ficheros = {0};
    dialogos.opcion = -1;
    exportar();
    dialogos.opcion = 0;
    dialogos.ruta.clear();
    exportar();
    dialogos.ruta = (dir / "salida.TXT").string();
    dialogos.formato = false;
    exportar();
    EXPECT_FALSE(fs::exists(dir / "salida.TXT"));
    EXPECT_TRUE(mensajes.messages.empty());
}

TEST_F(MenuExport, FastExportReadsTheStoredFormatAndSaysWhatWasSkipped) {
    // The fast export asks for no format and takes the stored one; 0 stands for ',' between
    // fields.
    fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveExportar).writeDword("SEPARACION", 0);
    FicheroTexto* a = fichero("A.STD");
    a->tabla("General Data", {columna(0, "V", {1, 2})});
    // A null entry between two drivers, at position 1, is selected along with them. It has to be
    // skipped without stopping the export of the driver behind it.
    lista->drivers.push_back(nullptr);
    FicheroTexto* b = fichero("B.STD");
    b->tabla("General Data", {columna(0, "V", {3, 4})});
    dialogos.ficheros = {0, 1, 2};
    exportar();
    EXPECT_EQ(dialogos.preguntas, (std::vector<std::string>{"ficheros"}));
    for (const char* f : {"A_STD.TXT", "B_STD.TXT"}) {
        const std::string s = fxtest::readText(dir / "rapida" / f);
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // file begins with the table heading. The properties block comes later in the same file.
        EXPECT_EQ(s.rfind("Date,Time,V\r\n", 0), 0u) << s;
        EXPECT_NE(s.find("Property,Value\r\nDevice,KVR\r\n"), std::string::npos) << s;
    }
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_NE(mensajes.messages[0].text.find("written: 2"), std::string::npos) << mensajes.messages[0].text;
    EXPECT_NE(mensajes.messages[0].text.find(": 2"), std::string::npos) << mensajes.messages[0].text;

    // All written: said under an information caption, with the folder the files went to.
    lista->drivers.erase(lista->drivers.begin() + 1);
    // Taking out the null entry moved B.STD from position 2 to 1, so these positions name the two
    // real drivers.
    dialogos.ficheros = {0, 1};
    exportar();
    ASSERT_EQ(mensajes.messages.size(), 2u);
    EXPECT_EQ(mensajes.messages[1].text, "Fast export done. TXT files have been generated correctly\nThe files are in " +
                                             (dir / "rapida").string());
    for (const auto& m : mensajes.messages) {
        EXPECT_EQ(m.caption, "Information");
        EXPECT_EQ(m.kind, fx::messages::Kind::Information);
        EXPECT_NE(m.text.find("The files are in " + (dir / "rapida").string()), std::string::npos) << m.text;
    }
}

TEST_F(MenuExport, PxoOfferedOnlyForPlainStdFilesWhenTheMachineEnablesIt) {
    FicheroTexto* d = fichero("S.STD");
    // The table choice is cancelled in all three runs: the offer is recorded first, so nothing
    // needs to be written to check it. The setting and the type are read anew at each export, as
    // both changes take effect at once.
    dialogos.opcion = -1;
    exportar();
    EXPECT_EQ(dialogos.opciones, (std::vector<std::string>{"Header"}));
    machine("\"HASPXOEXPORT\"=dword:00000001");
    exportar();
    EXPECT_EQ(dialogos.opciones, (std::vector<std::string>{"Header", "PXO Customer"}));
    d->TipoObjeto = 14;
    exportar();
    EXPECT_EQ(dialogos.opciones, (std::vector<std::string>{"Header"}));
}

// ---- the PXO layout ----

namespace {

// A plain STD file with V-Med R (0,4 -> page 0 property 0) and the four anomaly series, on a 600 s grid.
FicheroTexto* pxo(FicheroTexto* d, std::vector<TTiempo> t, std::vector<double> v, std::vector<double> anomalia) {
    d->tiempos = std::move(t);
    ColumnaTexto c;
    c.q = 0;
    c.nombre = "V";
    c.valores = std::move(v);
    c.decimales = 2;
    c.definicion[2] = 600;
    // Added to columnas directly and not through tabla, so the driver has series but no table, and
    // the PXO entry lands at position 1 of the choice.
    d->columnas.push_back(c);
    d->transformar[{0, 4}] = {0, 0};
    for (int k = 0; k < 4; ++k) {
        ColumnaTexto a;
        a.q = 10 + k;
        // Only the third of the four series carries the anomalies and the rest are zeros, so a
        // mark in the output shows that one nonzero series is enough.
        a.valores = k == 2 ? anomalia : std::vector<double>(anomalia.size(), 0);
        d->columnas.push_back(a);
        // Gives the keys {27,0}, {27,3}, {27,6} and {27,9}, leading to properties 10 to 13 of page
        // 0.
        d->transformar[{27, 3 * k}] = {0, 10 + k};
    }
    return d;
}

TTiempo en(int h, int m, int s = 0) { return TTiempo(2004, 3, 12, h, m, s, -1); }

} // namespace

TEST_F(MenuExport, PxoSupplyBlockGridGapsAndAnomalies) {
    machine("\"HASPXOEXPORT\"=dword:00000001");
    pxo(fichero("PXO.STD"), {en(10, 3), en(10, 10), en(10, 15), en(10, 20), en(11, 0), en(11, 10)},
        {1, 230.456, 2, -9999.9, 231, 232}, {0, 0, 0, 0, 0, 7});
    dialogos.opcion = 1; // no tables: "Header", "PXO Customer"
    // These texts are written as typed: the factor stays "1,0" although the numbers below use a
    // point.
    dialogos.datos = {"E1", "10", "01/03/2004", "00:00", "230", "C7", "5", "1,0", "230"};
    dialogos.elegido.Separador = ',';
    dialogos.elegido.SeparadorDecimal = '.';
    exportar();
    EXPECT_EQ(dialogos.preguntas,
              (std::vector<std::string>{"ficheros", "tabla", "guardar PXO.TXT", "pxo", "formato 011"}));
    // The no-data value is printed as the number -9999.90 here, not as the "?" of the tables. The
    // last record has a nonzero anomaly, so its 232 gives way to 0.0 and the mark.
    EXPECT_EQ(fxtest::readText(dir / "salida.TXT"),
              crlf("\"Device number\",E1,\"Customer code\",C7\n"
                   "\"Interval\",10\n"
                   "\"Voltage\",230,\"Correction factor\",1,0\n"
                   "\"Current\",5,\"Correction factor\",1,0\n"
                   "\"Nominal voltage\",230\n"
                   "\"Begin day\",01/03/2004\n"
                   "\"Begin time\",00:00\n"
                   "\"Date\",\"Time\",\"V-Med R\",\"Anomalia\"\n"
                   "\n"
                   // record 0 off the grid: a zero line stamped with it; 10:15 off the grid is skipped
                   "\"12/03/2004,10:03:00\",0.0,A\n"
                   "\"12/03/2004,10:10:00\",230.46,\n"
                   "\"12/03/2004,10:20:00\",-9999.90,\n"
                   // 40 minutes to the next record: three zero lines
                   "\"12/03/2004,10:30:00\",0.0,A\n"
                   "\"12/03/2004,10:40:00\",0.0,A\n"
                   "\"12/03/2004,10:50:00\",0.0,A\n"
                   "\"12/03/2004,11:00:00\",231.00,\n"
                   "\"12/03/2004,11:10:00\",0.0,A\n"));
}

TEST_F(MenuExport, PxoWithoutPeriodOrCancelledWritesNoFile) {
    machine("\"HASPXOEXPORT\"=dword:00000001");
    FicheroTexto* d = pxo(fichero("PXO.STD"), {en(10, 0)}, {1}, {0});
    dialogos.opcion = 1;
    // Turn 0 refuses the path, turn 1 the PXO data and turn 2 the format, all without a message.
    // The path set in the last turn stays for the runs below.
    for (int i = 0; i < 3; ++i) {
        dialogos.ruta = i == 0 ? "" : (dir / "salida.TXT").string();
        dialogos.pxo = i != 1;
        dialogos.formato = i != 2;
        exportar();
    }
    EXPECT_FALSE(fs::exists(dir / "salida.TXT"));
    EXPECT_TRUE(mensajes.messages.empty());
    dialogos.pxo = dialogos.formato = true;
    // A period of 0 gives no grid to write on. Unlike a cancel this is told to the user, so one
    // message appears and still no file.
    d->columnas[0].definicion[2] = 0;
    exportar();
    EXPECT_FALSE(fs::exists(dir / "salida.TXT"));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    // Without the mapping the exporter cannot find the series it needs, which gives a second
    // message on top of the first.
    d->transformar.clear();
    exportar();
    EXPECT_FALSE(fs::exists(dir / "salida.TXT"));
    EXPECT_EQ(mensajes.messages.size(), 2u);
}
