// The record loop: which records are kept, in which order, and how refused records and extra blocks leave the
// rest of the file readable.
#include "tests/drivers/std/stdtest.h"

#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdrecords.h"
#include "framework/values/TValor.h"
#include "platform/settings.h"

#include "platform/messages.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fxfix;
using fx::stdfile::Rechazo;
using stdtest::cargar;
using stdtest::ficheroSimple;

namespace {

uint32_t tw(int d, int h, int m, int s = 0) { return timeWord(2023, 1, d, h, m, s); }

std::vector<uint32_t> tiempos(const TFileSTD& f) {
    std::vector<uint32_t> t;
    for (const auto& r : f.DameRegistros())
        t.push_back(r.DameTiempo());
    return t;
}

uint32_t motivo(const TFileSTD& f, Rechazo r) { return f.DameRechazados(static_cast<int>(r)); }

void ponerDescartar(int valor) {
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
        .writeDword("DESCARTARINCOMPLETOS", valor);
}

// An event file: record codes 342 and 344, header codes 338, 340, 341.
StdFile ficheroEventos() {
    StdFile f;
    f.header = {{desc(U16, 300), 2000}, {desc(U16, 338), 100}, {desc(U16, 340), 900}, {desc(U16, 341), 100}};
    f.variables = {desc(U32, 313), desc(U16, 474), desc(U16, 342), desc(U16, 344)};
    return f;
}

} // namespace

TEST(Registros, AllChecksBadIsAnEmptyFileWithoutLog) {
    StdFile f = ficheroSimple(4);
    for (auto& r : f.records)
        r.badCheck = true;
    auto c = cargar(f);
    EXPECT_EQ(c.fallo, 50010);
    EXPECT_FALSE(std::filesystem::exists(TFileSTD::RutaLog()));
}

TEST(Registros, RefusedRecordsAreCountedAndSkipped) {
    struct Caso {
        const char* nombre;
        Record malo;
        Rechazo motivo;
    };
    const Caso casos[] = {
        {"check byte", Record({tw(1, 0, 5), 1}).withBadCheck(), Rechazo::Suma},
        {"day 0", Record({timeWord(2023, 1, 0, 0, 5, 0), 1}), Rechazo::FechaInvalida},
        {"month 0", Record({timeWord(2023, 0, 1, 0, 5, 0), 1}), Rechazo::FechaInvalida},
        {"month 13", Record({timeWord(2023, 13, 1, 0, 5, 0), 1}), Rechazo::FechaInvalida},
        {"hour 24", Record({timeWord(2023, 1, 1, 24, 5, 0), 1}), Rechazo::FechaInvalida},
        {"minute 60", Record({timeWord(2023, 1, 1, 0, 60, 0), 1}), Rechazo::FechaInvalida},
        {"second 60", Record({timeWord(2023, 1, 1, 0, 5, 60), 1}), Rechazo::FechaInvalida},
        {"time word 9999", Record({9999, 1}), Rechazo::TiempoInvalido},
        {"time word 0", Record({0, 1}), Rechazo::TiempoInvalido},
    };
    for (const auto& caso : casos) {
        StdFile f = ficheroSimple(2);
        f.records.insert(f.records.begin() + 1, caso.malo);
        auto c = cargar(f);
        ASSERT_EQ(c.fallo, 0) << caso.nombre;
        EXPECT_EQ(c.fichero->DameNumeroRegistros(), 2) << caso.nombre;
        EXPECT_EQ(c.fichero->DameRechazados(), 1u) << caso.nombre;
        EXPECT_EQ(motivo(*c.fichero, caso.motivo), 1u) << caso.nombre;
    }
    // The smallest valid time word is kept.
    StdFile f = ficheroSimple(0);
    f.records = {Record({10000, 1})};
    EXPECT_EQ(cargar(f).fallo, 50010) << "10000 is a day 0";
    f.records = {Record({uint32_t(1) << 22 | 1 << 17, 1})};
    EXPECT_EQ(cargar(f).fallo, 0);
}

TEST(Registros, PartialLastRecordIsIgnored) {
    StdFile f = ficheroSimple(3);
    f.tail = {1, 2, 3};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->DameNumeroRegistros(), 3);
    EXPECT_EQ(c.fichero->DameRechazados(), 0u);
}

// What a load leaves out is told, naming the file: a cut last record, corrupt records and repeated ones, each
// once; incomplete records that the option discards, and a file read whole, say nothing.
TEST(Registros, TheUserIsToldWhatTheLoadLeftOut) {
    ponerDescartar(1);
    StdFile f = ficheroSimple(3);
    f.variables = {desc(U32, 313), desc(U16, 4)};
    f.records.push_back(Record({tw(1, 0, 40), 1}).withBadCheck());
    f.records.push_back(Record({tw(1, 0, 50), 1}).withInfo(0x02));
    f.records.push_back(Record({tw(1, 0, 50), 2}));
    f.records.push_back(Record({tw(1, 0, 50), 3}));
    f.tail = {1, 2, 3};
    fxtest::TempDir dir;
    const std::string ruta = (dir / "CUT.STD").string();
    fxtest::writeFile(ruta, fxfix::build(f));
    fx::messages::Recorder mensajes;
    TFileSTD fichero(0, ruta);
    fichero.CargarFichero(ruta);
    EXPECT_EQ(fichero.DameNumeroRegistros(), 4);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption, "Records left out");
    EXPECT_EQ(mensajes.messages[0].kind, fx::messages::Kind::Warning);
    EXPECT_EQ(mensajes.messages[0].text,
              ruta + ":\nThe file ends inside a record: its last 3 bytes were left out."
                     "\n1 corrupt records were left out."
                     "\n1 records repeating the time of the record before them were left out.");
    // Whole: no message.
    const std::string entero = (dir / "WHOLE.STD").string();
    fxtest::writeFile(entero, fxfix::build(ficheroSimple(3)));
    TFileSTD otro(0, entero);
    otro.CargarFichero(entero);
    EXPECT_EQ(mensajes.messages.size(), 1u);
    // An incomplete record after an interruption, left out as the option asks: no message either.
    StdFile g = ficheroSimple(3);
    g.variables = {desc(U32, 313), desc(U16, 4)};
    g.records.push_back(Record({tw(1, 0, 40), 1}).withInfo(0x02));
    const std::string interrumpido = (dir / "GAP.STD").string();
    fxtest::writeFile(interrumpido, fxfix::build(g));
    TFileSTD tercero(0, interrumpido);
    tercero.CargarFichero(interrumpido);
    EXPECT_EQ(tercero.DameNumeroRegistros(), 3);
    EXPECT_EQ(mensajes.messages.size(), 1u);
    ponerDescartar(0);
}

TEST(Registros, DuplicatesByTimeAndMilliseconds) {
    StdFile f = ficheroSimple(0);
    f.variables = {desc(U32, 313), desc(U16, 474), desc(U16, 4)};
    f.records = {Record({tw(1, 0, 0), 0, 1}), Record({tw(1, 0, 0), 0, 2}), Record({tw(1, 0, 0), 500, 3}),
                 Record({tw(1, 0, 0), 500, 4})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    ASSERT_EQ(c.fichero->DameNumeroRegistros(), 2);
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameDouble(2), 1);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameDouble(2), 3);
    EXPECT_EQ(motivo(*c.fichero, Rechazo::Duplicado), 2u);

    // Without milliseconds (474 absent, or -1) equal time words are duplicates.
    StdFile g = ficheroSimple(0);
    g.records = {Record({tw(1, 0, 0), 1}), Record({tw(1, 0, 0), 2})};
    EXPECT_EQ(cargar(g).fichero->DameNumeroRegistros(), 1);

    // Milliseconds from 362 half cycles at 343: 100 half cycles at 50.0 Hz are 1000 ms.
    StdFile h = ficheroSimple(0);
    h.variables = {desc(U32, 313), desc(U16, 362), desc(U16, 343)};
    h.records = {Record({tw(1, 0, 0), 100, 500}), Record({tw(1, 0, 0), 50, 500}), Record({tw(1, 0, 0), 25, 250})};
    auto d = cargar(h);
    ASSERT_EQ(d.fallo, 0);
    EXPECT_EQ(d.fichero->DameMilisegundos(*d.fichero->DameRegistro(0)), 1000);
    EXPECT_EQ(d.fichero->DameMilisegundos(*d.fichero->DameRegistro(1)), 500);
    EXPECT_EQ(d.fichero->DameNumeroRegistros(), 2) << "25 half cycles at 25 Hz are 500 ms again";
}

TEST(Registros, OlderRecordsAreInsertedInTimeOrder) {
    StdFile f = ficheroSimple(0);
    f.records = {Record({tw(1, 0, 10), 1}), Record({tw(1, 0, 30), 2}), Record({tw(1, 0, 20), 3}),
                 Record({tw(1, 0, 10), 4}), Record({tw(1, 0, 5), 5}),  Record({tw(1, 0, 30), 6})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    // 6 repeats the last kept time (0:30) and is dropped; 4 goes after the kept 0:10.
    EXPECT_EQ(tiempos(*c.fichero), (std::vector<uint32_t>{tw(1, 0, 5), tw(1, 0, 10), tw(1, 0, 10), tw(1, 0, 20),
                                                         tw(1, 0, 30)}));
    std::vector<double> valores;
    for (const auto& r : c.fichero->DameRegistros())
        valores.push_back(r.DameDouble(1));
    EXPECT_EQ(valores, (std::vector<double>{5, 1, 4, 3, 2}));
}

TEST(Registros, ReversedFileIsSorted) {
    StdFile f = ficheroSimple(0);
    const int n = 5000;
    for (int i = n - 1; i >= 0; --i)
        f.records.push_back(Record({timeWord(2023, 1, 1 + i / 1440, i / 60 % 24, i % 60, 0), i}));
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    ASSERT_EQ(c.fichero->DameNumeroRegistros(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(c.fichero->DameRegistro(i)->DameDouble(1), i);
}

TEST(Registros, EventFilesKeepArrivalOrderUntilSorted) {
    StdFile f = ficheroEventos();
    // Third value 342: the phase nibble breaks ties of time + milliseconds.
    f.records = {Record({tw(1, 0, 10), 500, 0x2001, 1}), Record({tw(1, 0, 9), 0, 0x0001, 2}),
                 Record({tw(1, 0, 10), 500, 0x1001, 3}), Record({tw(1, 0, 10), 0, 0x3001, 4}),
                 Record({tw(1, 0, 10), 500, 0x1002, 5})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    ASSERT_TRUE(c.fichero->EsFicheroEventos());
    auto orden = [&c] {
        std::vector<double> v;
        for (const auto& r : c.fichero->DameRegistros())
            v.push_back(r.DameDouble(3));
        return v;
    };
    EXPECT_EQ(orden(), (std::vector<double>{1, 2, 3, 4, 5})) << "appended as they come, duplicates too";
    c.fichero->OrdenarRegistros();
    EXPECT_EQ(orden(), (std::vector<double>{2, 4, 3, 5, 1}));
}

TEST(Registros, InformationByteAndDiscardingIncompleteRecords) {
    struct Caso {
        const char* nombre;
        bool descartar;
        std::optional<uint8_t> trailer; // first trailing byte
        int contador803, contador806;   // values of codes 803 and 806
        bool guardado;
        uint8_t informacion;
    };
    const Caso casos[] = {
        {"nothing set", false, 0x00, 0, 0, true, 0x00},
        {"events bit", true, 0x01, 0, 0, true, 14},
        {"incomplete kept", false, 0x02, 0, 0, true, 0x01},
        {"incomplete discarded", true, 0x02, 0, 0, false, 0},
        {"both, discarded", true, 0x03, 0, 0, false, 0},
        {"both, kept", false, 0x03, 0, 0, true, 15},
        {"bad 10-cycle counter marks all event bits", false, 0x00, 3, 0, true, 0x0E},
        {"bad-voltage counter", false, 0x00, 0, 1, true, 0x10},
        {"events bit replaces the counter marks", false, 0x01, 0, 1, true, 14},
    };
    for (const auto& caso : casos) {
        ponerDescartar(caso.descartar ? 1 : 0);
        StdFile f = ficheroSimple(0);
        f.variables = {desc(U32, 313), desc(U16, 803), desc(U16, 806)};
        f.records = {Record({tw(1, 0, 0), 0, 0}),
                     Record({tw(1, 0, 10), caso.contador803, caso.contador806}).withInfo(*caso.trailer)};
        auto c = cargar(f);
        ASSERT_EQ(c.fallo, 0) << caso.nombre;
        ASSERT_EQ(c.fichero->DameNumeroRegistros(), caso.guardado ? 2 : 1) << caso.nombre;
        if (caso.guardado)
            EXPECT_EQ(c.fichero->DameRegistro(1)->DameInformacion(), caso.informacion) << caso.nombre;
        else
            EXPECT_EQ(motivo(*c.fichero, Rechazo::Incompleto), 1u);
    }
}

TEST(Registros, InformationDescriptorTakesPrecedenceOverTheTrailer) {
    ponerDescartar(1);
    StdFile f = ficheroSimple(0);
    f.variables = {desc(U32, 313), desc(U8, 366)};
    f.records = {Record({tw(1, 0, 0), 0x04}).withInfo(0x02), Record({tw(1, 0, 10), 0x01}),
                 Record({tw(1, 0, 20), 0x80}).withInfo(0x03)};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    ASSERT_EQ(c.fichero->DameNumeroRegistros(), 2);
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameInformacion(), 0x0E) << "one event bit marks all three";
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameInformacion(), 0x80);
}

TEST(Registros, DiscardOptionIsCreatedWhenMissing) {
    auto clave = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    EXPECT_FALSE(clave && clave.readDword("DESCARTARINCOMPLETOS"));
    TFileSTD f(0, "x.std");
    clave = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    ASSERT_TRUE(clave);
    EXPECT_EQ(clave.readDword("DESCARTARINCOMPLETOS"), 0);
    EXPECT_FALSE(f.DameDescartarIncompletos());
    EXPECT_FALSE(clave.readDword("OUTOFLIMITS")) << "read, never written";
    clave.writeDword("OUTOFLIMITS", 1);
    EXPECT_TRUE(TFileSTD(0, "x.std").DameFueraDeLimites());
}

TEST(Registros, TrailersOfEachControlKind) {
    struct Caso {
        uint16_t control;
        int restante; // trailing bytes after the values
        bool cargado;
    };
    // Values take 4 + 2 bytes.
    for (const auto& caso : {Caso{0, 1, true}, Caso{0, 2, true}, Caso{1, 1, false}, Caso{1, 2, true},
                             Caso{1, 3, true}, Caso{2, 3, false}, Caso{2, 4, true}, Caso{2, 9, true}}) {
        StdFile f = ficheroSimple(2);
        f.control = caso.control;
        f.recordSize = uint16_t(6 + caso.restante);
        auto c = cargar(f);
        EXPECT_EQ(c.fallo, caso.cargado ? 0 : 50010) << caso.control << "/" << caso.restante;

    }
}

TEST(Registros, ValuesPastTheRecordRefuseEveryRecord) {
    StdFile f = ficheroSimple(2);
    f.recordSize = 6; // the check byte would fall on the last value byte
    EXPECT_EQ(cargar(f).fallo, 50010);
    f.recordSize = 7;
    EXPECT_EQ(cargar(f).fallo, 0);
}

TEST(Registros, EnergiesOfTheSuiteWriterAreFourBytes) {
    StdFile f = ficheroSimple(0);
    f.variables = {desc(U32, 313), desc(U32, 46), desc(U32, 47)};
    f.records = {Record({tw(1, 0, 0), 1234, 99}), Record({tw(1, 0, 10), 1240, 100})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    ASSERT_EQ(c.fichero->DameNumeroRegistros(), 2);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameDouble(1), 1240);
    EXPECT_EQ(c.fichero->DameRegistro(1)->DameDouble(2), 100);
}

TEST(Registros, TheSuiteWritersWorkedExampleIsOneRecordOfEnergy1234) {
    // A header of base year 2000, power exponent 3 and the variables 313 and 46 (type 1), then one 10-byte
    // record of 1 March 2015 00:15:00: time word, the four-byte energy, a pad byte, the check byte.
    const Bytes bytes = {0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
                         0x30, 0x30, 0x00, 0x00, 0x00, 0x26, 0x00, 0x0A, 0x00, 0x02, 0x51, 0x2C, 0x21, 0x42,
                         0x00, 0x02, 0x11, 0x39, 0x10, 0x2E, 0x07, 0xD0, 0x03, 0x89,
                         0x3C, 0xC2, 0x03, 0xC0, 0x00, 0x00, 0x04, 0xD2, 0x00, 0x68};
    EXPECT_EQ(checkOf(bytes.data(), 38), 0);
    EXPECT_EQ(checkOf(bytes.data() + 38, 10), 0);
    auto c = stdtest::cargarBytes(bytes);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->DameSizeRegistro(0), 10);
    EXPECT_EQ(TFileSTD::DameTamanyoTipo(0x102E), 4);
    ASSERT_EQ(c.fichero->DameNumeroRegistros(), 1);
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameTiempo(), timeWord(2015, 3, 1, 0, 15, 0));
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameDouble(1), 1234);
}

namespace {
// Records with an extra block after them: code 896 gives its length, header code 489 says there are blocks.
StdFile ficheroBloques() {
    StdFile f = ficheroEventos();
    f.header.push_back({desc(U8, 489), 1});
    f.variables = {desc(U32, 313), desc(U16, 342), desc(U16, 344), desc(U16, 896), desc(U16, 4)};
    return f;
}
Record conBloque(uint32_t t, int valor, Bytes bloque, int longitud = -1) {
    int l = longitud < 0 ? int(bloque.size()) : longitud;
    return Record({t, 0, 0, l, valor}).withExtra(std::move(bloque));
}
} // namespace

TEST(Registros, ExtraBlocksKeepTheNextRecordAligned) {
    StdFile f = ficheroBloques();
    f.records = {conBloque(tw(1, 0, 0), 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                 conBloque(tw(1, 0, 1), 2, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE}), conBloque(tw(1, 0, 2), 3, {9, 9, 9, 9})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    ASSERT_EQ(c.fichero->DameNumeroRegistros(), 3);
    auto b = c.fichero->DameRegistro(1)->DameDatosExtra();
    EXPECT_EQ(Bytes(b.begin(), b.end()), (Bytes{0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
    TValor v;
    c.fichero->DameRegistro(2)->DameDatosExtra(v);
    EXPECT_EQ(v.DameTipo(), TIPO_BYTE);
    EXPECT_EQ(v.DameNumero(), 4);
}

TEST(Registros, RefusedRecordSkipsItsExtraBlock) {
    for (const Record& malo : {conBloque(timeWord(2023, 13, 1, 0, 1, 0), 2, Bytes(40, 0x55)),
                               conBloque(tw(1, 0, 1), 2, Bytes(40, 0x55)).withBadCheck(),
                               conBloque(5000, 2, Bytes(40, 0x55))}) {
        StdFile f = ficheroBloques();
        f.records = {conBloque(tw(1, 0, 0), 1, {1, 2, 3}), malo, conBloque(tw(1, 0, 2), 3, {4, 5})};
        auto c = cargar(f);
        ASSERT_EQ(c.fallo, 0);
        ASSERT_EQ(c.fichero->DameNumeroRegistros(), 2);
        EXPECT_EQ(c.fichero->DameRegistro(1)->DameDouble(4), 3) << "the record after the refused one";
        EXPECT_EQ(c.fichero->DameRechazados(), 1u);
    }
}

TEST(Registros, ExtraBlockLengthsThatCannotBeRead) {
    // Length 0: refused, nothing to skip.
    StdFile f = ficheroBloques();
    f.records = {conBloque(tw(1, 0, 0), 1, {}), conBloque(tw(1, 0, 1), 2, {7})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->DameNumeroRegistros(), 1);
    EXPECT_EQ(motivo(*c.fichero, Rechazo::LongitudExtra), 1u);

    // A length beyond the end of the file: refused without reading, and the file ends there.
    StdFile g = ficheroBloques();
    g.records = {conBloque(tw(1, 0, 0), 1, {1}), conBloque(tw(1, 0, 1), 2, {2, 2}, 65000),
                 conBloque(tw(1, 0, 2), 3, {3})};
    auto d = cargar(g);
    ASSERT_EQ(d.fallo, 0);
    EXPECT_EQ(d.fichero->DameNumeroRegistros(), 1);
    EXPECT_EQ(motivo(*d.fichero, Rechazo::ExtraCorto), 1u);

    // Without header code 489, 896 is an ordinary value and nothing follows the records.
    StdFile h = ficheroBloques();
    h.header.pop_back();
    h.records = {Record({tw(1, 0, 0), 0, 0, 30, 1}), Record({tw(1, 0, 1), 0, 0, 30, 2})};
    EXPECT_EQ(cargar(h).fichero->DameNumeroRegistros(), 2);
}

TEST(Registros, PeriodFromHeaderOrFirstRecords) {
    EXPECT_EQ(cargar(ficheroSimple(3, 15)).fichero->DamePeriodo(), 900);
    StdFile f = ficheroSimple(3, 15);
    f.header.push_back({desc(U16, 310), 600});
    EXPECT_EQ(cargar(f).fichero->DamePeriodo(), 600);
    f.header.back().value = 0;
    EXPECT_EQ(cargar(f).fichero->DamePeriodo(), 900) << "0 counts as unknown";
    EXPECT_EQ(cargar(ficheroSimple(1)).fichero->DamePeriodo(), INT32_MIN);

    StdFile s = ficheroSimple(0);
    s.variables = {desc(U32, 313), desc(U16, 877), desc(U16, 878), desc(U16, 879), desc(U16, 880)};
    s.records = {Record({tw(1, 0, 0), 1, 2, 3, 4})};
    EXPECT_EQ(cargar(s).fichero->DamePeriodo(), 604800) << "one weekly record";
}

// Records that lie one after another are found by their number alone; once one is refused, out of order or
// followed by an extra block, each keeps its offset. Either way a record read by number and one held by address
// are the same record.
TEST(Registros, RecordsInARowAndByOffsetReadTheSame) {
    struct Caso {
        const char* nombre;
        std::vector<Record> registros;
        std::vector<double> valores; // value 1 of each kept record, in order
        bool desplazamientos;
    };
    const Caso casos[] = {
        {"in a row", {Record({tw(1, 0, 0), 1}), Record({tw(1, 0, 10), 2}), Record({tw(1, 0, 20), 3})}, {1, 2, 3},
         false},
        {"first refused", {Record({tw(1, 0, 0), 1}).withBadCheck(), Record({tw(1, 0, 10), 2}),
                           Record({tw(1, 0, 20), 3})}, {2, 3}, true},
        {"middle refused", {Record({tw(1, 0, 0), 1}), Record({tw(1, 0, 10), 2}).withBadCheck(),
                            Record({tw(1, 0, 20), 3})}, {1, 3}, true},
        {"last refused", {Record({tw(1, 0, 0), 1}), Record({tw(1, 0, 10), 2}),
                          Record({tw(1, 0, 20), 3}).withBadCheck()}, {1, 2}, false},
        {"out of order", {Record({tw(1, 0, 20), 3}), Record({tw(1, 0, 0), 1}), Record({tw(1, 0, 10), 2})},
         {1, 2, 3}, true},
    };
    for (const Caso& caso : casos) {
        StdFile f = ficheroSimple(0);
        f.records = caso.registros;
        auto c = cargar(f);
        ASSERT_EQ(c.fallo, 0) << caso.nombre;
        const auto& lista = c.fichero->DameRegistros();
        EXPECT_EQ(lista.ConDesplazamientos(), caso.desplazamientos) << caso.nombre;
        std::vector<double> valores;
        for (size_t i = 0; i < lista.size(); ++i) {
            const TRegSTD* fijo = c.fichero->DameRegistro(static_cast<int>(i));
            ASSERT_NE(fijo, nullptr) << caso.nombre;
            EXPECT_EQ(fijo->DameBytes(), lista[i].DameBytes()) << caso.nombre;
            EXPECT_EQ(fijo->DameTiempo(), lista[i].DameTiempo()) << caso.nombre;
            EXPECT_EQ(fijo->DameInformacion(), lista[i].DameInformacion()) << caso.nombre;
            EXPECT_EQ(fijo->DameDouble(1), lista[i].DameDouble(1)) << caso.nombre;
            EXPECT_EQ(fijo, c.fichero->DameRegistro(static_cast<int>(i))) << "held where it is: " << caso.nombre;
            valores.push_back(lista[i].DameDouble(1));
        }
        EXPECT_EQ(valores, caso.valores) << caso.nombre;
        EXPECT_EQ(c.fichero->DameRegistro(static_cast<int>(lista.size())), nullptr) << caso.nombre;
        EXPECT_EQ(c.fichero->DameRegistro(-1), nullptr) << caso.nombre;
    }
}

// A file longer than the parts it is read in, with records and extra blocks across the parts' edges, keeps what
// the same bytes read whole keep; bytes that stop arriving (a file cut short while it is read) keep the records
// that arrived whole and refuse the one cut inside its extra block.
TEST(Registros, RecordsReadAsTheirBytesArrive) {
    StdFile f = ficheroBloques();
    f.variables[3] = desc(U32, 896); // blocks longer than 16 bits can count
    std::vector<Bytes> bloques;
    for (int i = 0; i < 60; ++i) {
        Bytes b(size_t(150001 + 7 * i));
        for (size_t k = 0; k < b.size(); ++k)
            b[k] = uint8_t(k * 31 + size_t(i));
        f.records.push_back(conBloque(tw(1, 0, i), 100 + i, b));
        bloques.push_back(std::move(b));
    }
    const Bytes todo = build(f);
    ASSERT_GT(todo.size(), size_t(4) << 21) << "a block large enough to be read by threads of its own";

    auto c = stdtest::cargarBytes(todo);
    ASSERT_EQ(c.fallo, 0);
    ASSERT_EQ(c.fichero->DameNumeroRegistros(), 60);
    for (int i = 0; i < 60; ++i) {
        const TRegSTD* r = c.fichero->DameRegistro(i);
        EXPECT_EQ(r->DameTiempo(), tw(1, 0, i)) << i;
        EXPECT_EQ(r->DameDouble(4), 100 + i) << i;
        auto b = r->DameDatosExtra();
        EXPECT_TRUE(Bytes(b.begin(), b.end()) == bloques[size_t(i)]) << i;
    }

    fx::stdfile::FalloCabecera falloCabecera;
    auto cabecera = TCabSTD::Leer(todo, falloCabecera);
    ASSERT_NE(cabecera, nullptr);
    const size_t H = headerSizeOf(f), R = recordSizeOf(f);
    auto finDe = [&](int registros) { // the end of the first `registros` records with their blocks
        size_t fin = H;
        for (int i = 0; i < registros; ++i)
            fin += R + bloques[size_t(i)].size();
        return fin;
    };
    struct Corte {
        const char* nombre;
        size_t hasta;
        int guardados;
        uint32_t cortos;
    };
    const Corte cortes[] = {
        {"every byte", todo.size(), 60, 0},
        {"at a record's end", finDe(17), 17, 0},
        {"inside a record", finDe(17) + R / 2, 17, 0},
        {"inside an extra block", finDe(17) + R + 1000, 17, 1},
    };
    for (const Corte& corte : cortes) {
        // The bytes come a thousand at a time, and no further than the cut.
        size_t llegadas = 0;
        auto llegada = [&](size_t n) {
            ++llegadas;
            return std::min({corte.hasta, todo.size(), (n / 1000 + 1) * 1000});
        };
        fx::stdfile::Registros leidos;
        fx::stdfile::LeerRegistros(*cabecera, todo, llegada, fx::stdfile::Opciones(), leidos);
        EXPECT_EQ(leidos.registros.size(), size_t(corte.guardados)) << corte.nombre;
        EXPECT_EQ(leidos.porMotivo[int(Rechazo::ExtraCorto)], corte.cortos) << corte.nombre;
        EXPECT_EQ(leidos.rechazados, corte.cortos) << corte.nombre;
        EXPECT_GT(llegadas, 1u) << corte.nombre;
        for (size_t i = 0; i < leidos.registros.size(); ++i) {
            EXPECT_LE(leidos.registros[i].DameBytes() + R + leidos.registros[i].DameDatosExtra().size(),
                      todo.data() + corte.hasta)
                << "only bytes that arrived: " << corte.nombre;
            EXPECT_EQ(leidos.registros[i].DameDouble(4), 100 + double(i)) << corte.nombre;
        }
    }
}

// The check byte over every length a record can end on, the bytes at any alignment.
TEST(Registros, CheckByteOfEveryLengthAndAlignment) {
    Bytes bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(0xFF - i * 7);
    for (size_t desde : {size_t(0), size_t(1), size_t(13)})
        for (size_t n = 0; n + desde < bytes.size(); ++n) {
            const uint8_t esperado = checkOf(bytes.data() + desde, n);
            EXPECT_EQ(fx::stdfile::sumaControl(bytes.data() + desde, n), esperado) << desde << " " << n;
        }
}

// A whole column reads as each record's value read alone, for every kind of field, signed values and no value.
TEST(Registros, AColumnReadsAsEachRecordAlone) {
    StdFile f;
    f.header = {{desc(U16, 300), 2000}};
    f.variables = {desc(U32, 313), desc(S32, 4), desc(U32, 5), desc(S16, 6), desc(U16, 7),
                   desc(F32, 8),   desc(S8, 9),  desc(U8, 10), desc(F64, 11)};
    const int64_t signos[] = {1, -1, 1};
    for (int i = 0; i < 3; ++i) {
        const int64_t s = signos[i];
        f.records.push_back(Record({tw(1, 0, i * 10), s * 70000 * (i + 1), int64_t(4000000000u) - i, s * (300 + i),
                                    60000 + i, 2.5 * double(s), s * (100 + i), 200 + i, -1e9 * double(i)}));
    }
    f.records.insert(f.records.begin() + 1, Record(f.records[0]).withBadCheck()); // offsets kept per record
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    const auto& lista = c.fichero->DameRegistros();
    ASSERT_EQ(lista.size(), 3u);
    for (int indice = -1; indice <= 10; ++indice) {
        std::vector<double> columna(lista.size(), 12345);
        lista.LeerColumna(indice, columna);
        for (size_t i = 0; i < lista.size(); ++i)
            EXPECT_EQ(columna[i], lista.DameDouble(i, indice)) << indice << " " << i;
    }
    std::vector<double> columna(3);
    lista.LeerColumna(1, columna);
    EXPECT_EQ(columna, (std::vector<double>{70000, -140000, 210000}));
}
