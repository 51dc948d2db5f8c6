// The advanced export's plug-in object: the factories, the three ways to gather, and the dispatch by data
// kind over recording exporters.
#include "views/export/TExportar.h"

#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "tests/support/fxtest.h"
#include "tests/support/live_objects.h"
#include "tests/views/export/Kit.h"
#include "tests/views/graphs/LensdockFalso.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace fxtest::exportar;
using fxtest::ListaAbierta;

namespace {

// Gives back one reference and deletes the object if it was the last. Null is accepted, so a
// builder's result can be passed in directly.
void soltar(DrivFlex* d) {
    if (d && d->DecRef()) delete d;
}

// One inner list for each exporter call, in call order, so a single comparison checks how the
// columns were split into files, the order of the files and the order within each.
std::vector<std::vector<std::string>> nombres() {
    std::vector<std::vector<std::string>> n;
    for (const Exportado& e : exportados())
        n.push_back(e.nombres);
    return n;
}

// Automation entries (page 100 + p of the driver, property 0), each driver's own page p.
TValorMultiple entradas(const std::vector<std::pair<Driver*, int>>& vars, std::vector<int32_t> extra = {}) {
    TValorMultiple l;
    for (const auto& [d, p] : vars) {
        // The kit's driver answers 10022 of page 100 + p with p, so the builder has to translate
        // the page before it can ask for data. The extra words follow the handle.
        std::vector<int32_t> w = {100 + p, 0, d->handle()};
        w.insert(w.end(), extra.begin(), extra.end());
        fx::enterWords(&l, w);
    }
    return l;
}

// Runs the automation builder over variables given by their kinds, one driver each, pages 0, 1, ...
class Exportacion : public ::testing::Test {
protected:
    // Gives back the reference each driver was created with. Until then the drivers stay alive, so
    // a test can still read their counters after the builder is gone.
    ~Exportacion() override {
        for (Driver* d : drivers)
            soltar(d);
    }
    // The counter starts at 0 after construction, so it shows only what the export took and gave
    // back; the creating reference is left to the destructor.
    Driver* driver(const std::string& nombre = "F.STD") {
        drivers.push_back(new Driver(nombre));
        return drivers.back();
    }
    // Each variable on the same driver at its own page; exports and releases the builder.
    void exportar(const std::vector<Variable>& vars) {
        // Variable i sits on page i and takes the default name "v<i>", which is how the tests
        // below tell the columns apart.
        Driver* d = driver();
        std::vector<std::pair<Driver*, int>> e;
        for (size_t i = 0; i < vars.size(); ++i) {
            d->poner(static_cast<int>(i), vars[i]);
            e.push_back({d, static_cast<int>(i)});
        }
        TValorMultiple l = entradas(e);
        // The builder is released before the counter is read, so a reference it still held would
        // be given back first.
        soltar(TExportar::CrearLista(nullptr, &l));
        EXPECT_EQ(d->referencias, 0);
    }

    std::vector<Driver*> drivers;
    Grabador grabador;
    fx::messages::Recorder mensajes;
};

// Keeps the default stamps, hours 0 and 1, so two such variables cover the same span.
Variable de(int tipo, int entradas = 1, int etiquetas = 0) {
    Variable v;
    v.tipo = tipo;
    v.entradas = entradas;
    v.etiquetas = etiquetas;
    return v;
}

// The two hours become the first and last stamp, the span by which event columns are chained or
// kept apart. The levels stay at their equal defaults unless a test changes them.
Variable evento(int tipo, int desde, int hasta, int etiquetas = 4) {
    Variable v = de(tipo, 1, etiquetas);
    v.tiempos = {hora(desde), hora(hasta)};
    return v;
}

} // namespace

// Loads the plug-in as a library and calls its three entry points, one for each way to gather.
// Each is given nothing to export, so what remains to check is the returned object itself.
TEST(OutmillLibrary, FactoriesAnswerOneReferenceAndTheObjectsServices) {
    fx::messages::Recorder mensajes;
    ListaAbierta lista;
    // The fake viewers shell in a program folder of its own, beside the real plug-in.
    fxtest::TempDir carpeta;
    std::filesystem::create_symlink(std::string(FXTEST_BUILD_DIR) + "/tests/fake-lensdock/Lensdock.qlx",
                                    carpeta / "Lensdock.qlx");
    std::filesystem::create_symlink(std::string(FXTEST_BIN_DIR) + "/Outmill.qlx", carpeta / "Outmill.qlx");
    // Both libraries are then loaded by bare name from this folder, so the plug-in meets the fake
    // shell there.
    fx::files::setProgramFolder(carpeta.path().string());
    fx::loader::Library outmill = fx::loader::Library::load("Outmill.qlx");
    ASSERT_TRUE(outmill) << outmill.status().message;
    auto* f0 = outmill.entry<std::remove_pointer_t<FabricaObjeto>>("_DameObjeto");
    auto* f1 = outmill.entry<std::remove_pointer_t<FabricaEntradas>>("_DameObjeto1");
    auto* f2 = outmill.entry<std::remove_pointer_t<FabricaSeleccion>>("_DameObjeto2");
    ASSERT_TRUE(f0 && f1 && f2);
    TValorMultiple nada;
    // The first factory gets a list without open files, the other two an empty list of entries.
    for (DrivFlex* o : {f0(nullptr, nullptr, lista.get()), f1(nullptr, nullptr, &nada),
                        f2(nullptr, nullptr, lista.get(), &nada)}) {
        ASSERT_NE(o, nullptr);
        Comando imprimir(800);
        TValorMultiple r;
        EXPECT_EQ(o->ProgCom(&imprimir, &r, 0, nullptr), 1);
        EXPECT_EQ(o->GetPagesNumber(), 0);
        // Starts at 7, neither of the expected answers, so a call that wrote nothing would be
        // noticed.
        int hecho = 7;
        o->SetComandos(2, &hecho);
        EXPECT_EQ(hecho, 0);
        o->SetComandos(0, &hecho);
        EXPECT_EQ(hecho, 1);
        // The caller's reference is the only one.
        EXPECT_TRUE(o->DecRef());
        delete o;
    }
    // The menu's builder over a list without open files: the warning, no picker.
    ASSERT_EQ(mensajes.messages.size(), 1u);
    // Three factories ran but there is one message: the two given an empty list of entries stay
    // silent.
    EXPECT_EQ(mensajes.messages[0].text, "There are not open elements to show");
    EXPECT_EQ(mensajes.messages[0].caption, "Warning");
}

// Drives the picker through the fake shell: the test writes the choice into the shell's state,
// runs the builder, and reads back from the same state how the picker was called.
TEST(OutmillSelection, PickerTriplesAreGatheredAndEachReferenceReleased) {
    Grabador grabador;
    fx::messages::Recorder mensajes;
    ListaAbierta lista;
    Driver* d = lista.abrir(new Driver("A.STD"));
    d->poner(0, de(0));
    fxtest::TempDir carpeta;
    std::filesystem::create_symlink(std::string(FXTEST_BUILD_DIR) + "/tests/fake-lensdock/Lensdock.qlx",
                                    carpeta / "Lensdock.qlx");
    fx::files::setProgramFolder(carpeta.path().string());
    fx::loader::Library shell = fx::loader::Library::load("Lensdock.qlx");
    ASSERT_TRUE(shell);
    // The fake exports a pointer to its own state; script and result both pass through it, and
    // assigning a fresh state resets both between the steps.
    auto* estado = shell.entry<EstadoLensdockFalso*()>("estadoLensdockFalso")();

    // One triple and a spare element: one variable.
    *estado = EstadoLensdockFalso{};
    // Four numbers hold 4 / 3 = 1 whole triple; the 9 left over must not start a second variable.
    estado->seleccion = {0, 0, 0, 9};
    soltar(TExportar::CrearSelector(nullptr, lista.get()));
    EXPECT_EQ(estado->titulo, "Export selector");
    EXPECT_EQ(estado->numero, -3);
    // Equal counts mean that each viewer made for the choice was destroyed again.
    EXPECT_EQ(estado->creados, estado->destruidos);
    const std::vector<std::pair<int, int>> nueve = {{10001, 0}, {10002, 0}, {10002, -1},
                                                    {10003, 0}, {10004, 0}, {10013, 0},
                                                    {10014, 0}, {10015, 0}, {10021, 0}};
    std::vector<std::pair<int, int>> enviados;
    for (const auto& o : d->orden)
        if (o.first != 10013 || enviados.size() < 9) enviados.push_back(o);
    // Only the first nine commands are compared. The minimum keeps a shorter list short, where a
    // plain resize to nine would pad it with zero pairs.
    enviados.resize(std::min<size_t>(enviados.size(), 9));
    EXPECT_EQ(enviados, nueve);
    EXPECT_EQ(nombres(), (std::vector<std::vector<std::string>>{{"v0"}}));
    ASSERT_EQ(exportados()[0].fuentes.size(), 1u);
    // Page, property and handle: the picker's number for the driver has been replaced by the
    // driver's handle.
    EXPECT_EQ(exportados()[0].fuentes[0], (std::vector<int32_t>{0, 0, d->handle()}));
    EXPECT_EQ(d->referencias, 0);
    EXPECT_FALSE(fx::messages::isBusy());

    // An empty choice: nothing, no message.
    *estado = EstadoLensdockFalso{};
    // The record is shared and grows with each export, so it is cleared before a check that
    // nothing was exported.
    exportados().clear();
    soltar(TExportar::CrearSelector(nullptr, lista.get()));
    EXPECT_TRUE(exportados().empty());
    EXPECT_TRUE(mensajes.messages.empty());

    // Without the viewers shell: the exception names this library.
    fxtest::TempDir vacia;
    // An empty program folder makes the load of the shell fail inside the builder.
    fx::files::setProgramFolder(vacia.path().string());
    try {
        soltar(TExportar::CrearSelector(nullptr, lista.get()));
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 11);
        EXPECT_EQ(e.NombreDll, "Outmill");
        EXPECT_EQ(e.DescripcionError, "Imposible configure: It fails Lensdock.dll");
        EXPECT_EQ(e.NombreFuncion, "LanzarViewerVARM(TVM*,DF*,SM*)");
    }
    // The busy state has to be lifted on the way out through the exception too.
    EXPECT_FALSE(fx::messages::isBusy());
}

TEST_F(Exportacion, AutomationWritesTheDriversPagesBackAndTakesNoReference) {
    Driver* d = driver();
    d->poner(3, de(0));
    d->poner(4, de(0));
    // Page 100 + 9 is not known to the driver: it answers nothing and the entry is skipped.
    TValorMultiple l = entradas({{d, 3}, {d, 9}, {d, 4}}, {2, 1});
    soltar(TExportar::CrearLista(nullptr, &l));
    l.Posicionar(0);
    // The builder works on the caller's own list: page 103 has become 3, while the property, the
    // handle and the extra words 2 and 1 are unchanged.
    EXPECT_EQ(fx::wordsOf(&l), (std::vector<int32_t>{3, 0, d->handle(), 2, 1}));
    l.Posicionar(2);
    EXPECT_EQ(fx::wordsOf(&l), (std::vector<int32_t>{4, 0, d->handle(), 2, 1}));
    EXPECT_EQ(nombres(), (std::vector<std::vector<std::string>>{{"v3", "v4"}}));
    // One group per entry; the whole entry is the descriptor.
    EXPECT_EQ(exportados()[0].fuentes,
              (std::vector<std::vector<int32_t>>{{3, 0, d->handle(), 2, 1}, {4, 0, d->handle(), 2, 1}}));
    EXPECT_EQ(d->referencias, 0);
}

// A -1 as page or as property is enough to drop an entry; the valid one between them must still
// come through with the words after its handle.
TEST_F(Exportacion, HandedOverEntriesAtMinusOneAreSkipped) {
    ListaAbierta lista;
    Driver* d = lista.abrir(new Driver("A.STD"));
    d->poner(0, de(0));
    TValorMultiple s;
    fx::enterWords(&s, {-1, 0, d->handle(), 4, 0});
    fx::enterWords(&s, {0, 0, d->handle(), 4, 0});
    fx::enterWords(&s, {0, -1, d->handle()});
    soltar(TExportar::CrearSeleccion(nullptr, lista.get(), &s));
    EXPECT_EQ(nombres(), (std::vector<std::vector<std::string>>{{"v0"}}));
    EXPECT_EQ(exportados()[0].fuentes[0], (std::vector<int32_t>{0, 0, d->handle(), 4, 0}));

    exportados().clear();
    TValorMultiple todas;
    fx::enterWords(&todas, {-1, 0, d->handle()});
    fx::enterWords(&todas, {-1, -1, d->handle()});
    // With no entry left no exporter is called, yet the call returns normally and the driver's
    // references stay balanced.
    soltar(TExportar::CrearSeleccion(nullptr, lista.get(), &todas));
    EXPECT_TRUE(exportados().empty());
    EXPECT_EQ(d->referencias, 0);
}

TEST_F(Exportacion, EntriesAndLabelsPerKind) {
    struct Caso {
        const char* que;
        Variable v;
        int nombres;   // entries in the file
        int etiquetas; // labels it takes
    } casos[] = {
        {"RMS: six entries, one record time and source", de(5, 6), 6, 0},
        {"FO: twelve labels", de(2, 2, 12), 2, 12},
        {"ARM: six", de(3, 6, 6), 6, 6},
        {"PER: two per column", de(6, 1, 2), 1, 2},
        {"events: four", de(11, 1, 4), 1, 4},
        {"TES: six", de(18, 1, 6), 1, 6},
        {"PLT: one", de(14, 1, 1), 1, 1},
        {"24-hour harmonics", de(13), 1, 0},
    };
    // The expected numbers are for one column. Whether the two equal columns share a file depends
    // on the kind, so the number of recorded files decides how they are multiplied.
    for (const Caso& c : casos) {
        exportados().clear();
        // The same kind twice: the second column's labels follow the first's.
        exportar({c.v, c.v});
        ASSERT_FALSE(exportados().empty()) << c.que;
        const Exportado& e = exportados()[0];
        // For twelve-label FO with two entries, one shared file must hold 2 * 2 = 4 names and 2 *
        // 12 = 24 labels; with a file each, the first must hold 2 names and 12 labels.
        EXPECT_EQ(static_cast<int>(e.nombres.size()), exportados().size() == 2 ? c.nombres : 2 * c.nombres)
            << c.que;
        const int columnas = exportados().size() == 2 ? 1 : 2;
        EXPECT_EQ(static_cast<int>(e.etiquetas.size()), columnas * c.etiquetas) << c.que;
        // One record time and one source for each name, so the lists an exporter receives can be
        // read by the same index.
        EXPECT_EQ(e.tiemposPagina, static_cast<int>(e.nombres.size())) << c.que;
        EXPECT_EQ(static_cast<int>(e.fuentes.size()), e.tiemposPagina) << c.que;
        // With separate files the second must begin with label 0 of page 1; "l0.0" here would mean
        // the first column's labels had been handed out again.
        if (c.etiquetas > 0 && exportados().size() == 2) {
            EXPECT_EQ(exportados()[1].etiquetas.front(), "l1.0") << c.que;
        }
    }
}

// One variable of each listed kind, deliberately out of order, so the file order can only come
// from the builder's dispatch and not from the selection.
TEST_F(Exportacion, MixedKindsWriteBlocksFirstThenTheSetsInTheirOrder) {
    // Kind 7 has no exporter: it is passed over with its record time and source, the next column keeps its
    // own.
    exportar({de(20), de(18, 1, 6), evento(19, 0, 1), evento(11, 0, 1), evento(10, 0, 1), de(6, 1, 2),
              de(14, 1, 1), de(1), de(7), de(0), de(5, 6), de(13)});
    std::vector<int> tipos;
    for (const Exportado& e : exportados())
        tipos.push_back(e.tipo);
    // Kinds 5 and 13 are the blocks that come first. Kind 7 is missing although the recorder is
    // registered for it, so it is the builder that passes over it.
    EXPECT_EQ(tipos, (std::vector<int>{5, 13, 0, 1, 14, 6, 10, 11, 19, 18, 20}));
    // The third file is that of kind 0, selected at position 9 right after kind 7 at 8. A record
    // time or source left behind by kind 7 would show up here as 8.
    const Exportado& generica = exportados()[2];
    EXPECT_EQ(generica.nombres, (std::vector<std::string>{"v9"}));
    EXPECT_EQ(generica.fuentes[0][0], 9);
}

// Columns share a file only if both driver and code agree, even when others lie between them:
// pages 0 and 3 of A join, page 1 differs by its driver and page 2 by its code. The files follow
// the order of their first columns.
TEST_F(Exportacion, PerColumnsSplitByDriverAndVariableCode) {
    Driver* a = driver("A.STD");
    Driver* b = driver("B.STD");
    Variable per = de(6, 1, 2), marcada = de(6, 1, 2);
    marcada.codigo = 37273;
    a->poner(0, per);
    b->poner(1, per);
    a->poner(2, marcada);
    a->poner(3, per);
    TValorMultiple l = entradas({{a, 0}, {b, 1}, {a, 2}, {a, 3}});
    soltar(TExportar::CrearLista(nullptr, &l));
    EXPECT_EQ(nombres(), (std::vector<std::vector<std::string>>{{"v0", "v3"}, {"v1"}, {"v2"}}));
    // The labels move with their columns: the two of page 3 follow the two of page 0, with none
    // from the pages between.
    EXPECT_EQ(exportados()[0].etiquetas, (std::vector<std::string>{"l0.0", "l0.1", "l3.0", "l3.1"}));
    EXPECT_EQ(a->referencias, 0);
    EXPECT_EQ(b->referencias, 0);
}

// Event columns whose spans do not meet are chained into one file in time order. The levels dialog
// comes up only for a chain whose levels differ, and cancelling it drops that chain alone.
TEST_F(Exportacion, EventChainsAndTheLevelsStep) {
    struct Caso {
        const char* que;
        std::vector<Variable> vars;
        bool aceptar;
        std::vector<std::vector<std::string>> ficheros;
        std::vector<int> dialogos;
    };
    // Hours 5 to 6 lie clear of 0 to 1, so the two can be chained. The 800 in place of 900,
    // definition word 7, is the only thing that calls for the dialog.
    Variable otroNivel = evento(11, 5, 6);
    otroNivel.niveles[1] = 800;
    const Caso casos[] = {
        {"disjoint spans, equal levels: one file in time order, no dialog",
         {evento(11, 5, 6), evento(11, 0, 1)},
         true,
         {{"v1", "v0"}},
         {}},
        {"touching spans: a file each, no dialog",
         {evento(11, 0, 2), evento(11, 2, 4)},
         true,
         {{"v0"}, {"v1"}},
         {}},
        {"overlap beside a chain",
         {evento(10, 0, 1), evento(10, 3, 4), evento(10, 0, 4)},
         true,
         {{"v0", "v1"}, {"v2"}},
         {}},
        {"levels differ: the dialog", {evento(11, 0, 1), otroNivel}, true, {{"v0", "v1"}}, {2}},
        {"cancel drops the chain, not the overlap",
         {evento(11, 0, 1), otroNivel, evento(11, 0, 6)},
         false,
         {{"v2"}},
         {2}},
        {"TES chains alike", {evento(18, 3, 4, 6), evento(18, 0, 1, 6)}, true, {{"v1", "v0"}}, {}},
    };
    // In the cancel case, 0 to 1 and 5 to 6 form a chain whose dialog covers 2 definitions, while
    // 0 to 6 overlaps both and stands alone. Refusing the dialog therefore leaves just v2.
    for (const Caso& c : casos) {
        exportados().clear();
        // A new chooser for each case, so its record of dialogs starts empty.
        ElectorGuion elector;
        elector.aceptarNiveles = c.aceptar;
        elector.nivelesElegidos[0] = 150;
        exportar(c.vars);
        EXPECT_EQ(nombres(), c.ficheros) << c.que;
        EXPECT_EQ(elector.dialogosNiveles, c.dialogos) << c.que;
        // The 150 chosen for word 6 must replace the default 100 in the definition the exporter
        // receives; without an accepted dialog there is nothing to replace.
        if (!c.dialogos.empty() && c.aceptar) { EXPECT_EQ(exportados()[0].definiciones[0][6], 150) << c.que; }
    }
    // Each chained column brings its own four labels.
    exportados().clear();
    // The second variable is the earlier one, so its labels have to come first together with its
    // column.
    exportar({evento(19, 5, 6), evento(19, 0, 1)});
    EXPECT_EQ(exportados()[0].etiquetas,
              (std::vector<std::string>{"l1.0", "l1.1", "l1.2", "l1.3", "l0.0", "l0.1", "l0.2", "l0.3"}));
}

// Kind 20 is joined in twos when both ends of the spans agree. Of three equal spans the first two
// make a pair, the later one leading, and the third is left with a file of its own.
TEST_F(Exportacion, VefColumnsPairByEqualSpans) {
    exportar({evento(20, 0, 5, 0), evento(20, 0, 5, 0), evento(20, 0, 5, 0)});
    EXPECT_EQ(nombres(), (std::vector<std::vector<std::string>>{{"v1", "v0"}, {"v2"}}));
    exportados().clear();
    // One common end is not enough: the first two spans share only their start, the first and
    // third only their end, so each gets its own file.
    exportar({evento(20, 0, 5, 0), evento(20, 0, 6, 0), evento(20, 1, 5, 0)});
    EXPECT_EQ(nombres(), (std::vector<std::vector<std::string>>{{"v0"}, {"v1"}, {"v2"}}));
}

TEST_F(Exportacion, AFailingExporterLeavesEveryReferenceAndTheCursorAsTheyWere) {
    // Registered after the fixture's recorder for the same kinds, so this throwing one is the one
    // called.
    Grabador falla(true);
    Driver* a = driver("A.STD");
    Driver* b = driver("B.STD");
    a->poner(0, de(0));
    b->poner(0, de(0));
    TValorMultiple l = entradas({{a, 0}, {b, 0}});
    // The exception leaves CrearLista before there is a result to release, so the builder itself
    // has to give back what it and the exporter took.
    EXPECT_THROW(soltar(TExportar::CrearLista(nullptr, &l)), TSYExcepcion);
    EXPECT_EQ(exportados().size(), 1u);
    EXPECT_EQ(a->referencias, 0);
    EXPECT_EQ(b->referencias, 0);
    EXPECT_FALSE(fx::messages::isBusy());
}

namespace {

// A device file of one recording (the merger joins such files), with a variable on pages 0 and 1.
Driver* equipo(ListaAbierta& lista, const std::string& nombre, int tipo, int dia) {
    Driver* d = lista.abrir(new Driver(nombre));
    for (int p = 0; p < 2; ++p) {
        Variable v = de(tipo, 1, 1); // the merger's shape of this code: one label
        // dia counts days from 1 January 2024, so 31 puts the recording on 1 February; each lasts
        // one hour.
        v.tiempos = {hora(24 * dia), hora(24 * dia + 1)};
        v.codigo = 37289;
        // The file name is part of the variable's name, so the same page of two files has
        // different names, as in "s0 (S0011111.STD)".
        v.nombre = "s" + std::to_string(p) + " (" + nombre + ")";
        d->poner(p, v);
    }
    return d;
}

} // namespace

// Hands over both months of two variables in interleaved order and checks that merging brings
// together the sources of each variable, not neighbours in the list.
TEST_F(Exportacion, MergedColumnsKeepAllTheirSourcesInAnInterleavedList) {
    ListaAbierta lista;
    Driver* enero = equipo(lista, "S0011111.STD", 6, 0);
    Driver* febrero = equipo(lista, "S0012222.STD", 6, 31);
    TValorMultiple s;
    // A of January, B of January, A of February, B of February.
    fx::enterWords(&s, {0, 0, enero->handle()});
    fx::enterWords(&s, {1, 0, enero->handle()});
    fx::enterWords(&s, {0, 0, febrero->handle()});
    fx::enterWords(&s, {1, 0, febrero->handle()});
    try {
        soltar(TExportar::CrearSeleccion(nullptr, lista.get(), &s));
    } catch (const TSYExcepcion& e) {
        FAIL() << e.DescripcionError;
    }
    // Both merged PER columns of one driver key go into one file, each with its two sources, column by
    // column.
    ASSERT_EQ(exportados().size(), 1u);
    // In as A January, B January, A February, B February; out as both months of page 0 and then
    // both of page 1. Pairing by position would mix the two pages.
    EXPECT_EQ(exportados()[0].fuentes, (std::vector<std::vector<int32_t>>{{0, 0, enero->handle()},
                                                                          {0, 0, febrero->handle()},
                                                                          {1, 0, enero->handle()},
                                                                          {1, 0, febrero->handle()}}));
    EXPECT_EQ(enero->referencias, 0);
    EXPECT_EQ(febrero->referencias, 0);
}

TEST_F(Exportacion, ExportObjectsAreGoneThroughTheMonitorServerBeforeTheBuilderReturns) {
    ListaAbierta lista; // the program folder, with the viewers shell the server loads
    // The manual clock is not advanced in this test, so nothing can be cleaned up by time passing.
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    Driver* d = driver();
    d->poner(0, de(0));
    d->poner(1, de(1));
    TValorMultiple l = entradas({{d, 0}, {d, 1}});
    // Made after the server and the driver, which are not expected in its answer: it is used to
    // see the objects the export itself creates.
    fxtest::LiveObjects marca;
    // Kept in a variable instead of going straight to soltar(), since the check below needs the
    // builder alive and its address to compare.
    DrivFlex* b = TExportar::CrearLista(servidor.get(), &l);
    EXPECT_EQ(exportados().size(), 2u);
    // Only the builder is left, without the server's timer having run.
    EXPECT_EQ(marca.alive(), (std::vector<ObjGen*>{b}));
    soltar(b);
    EXPECT_EQ(d->referencias, 0);
}
