// The EVE parser, table generator and driver object (Incidex), against event logs packed from the byte layout.
#include "drivers/analyser/eve/TDFicheroEVE.h"
#include "drivers/analyser/eve/TFileEVE.h"
#include "drivers/analyser/eve/TFileGenEVE.h"
#include "framework/driver/Servicios.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tools/recordings/analyserfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using analysertest::enteros;
using analysertest::texto;
using fx::analyser::Fallo;
using fx::incidex::TDFicheroEVE;
using fxfix::EveHeader;
using fxfix::EveRecord;
using Objeto = analysertest::Objeto<TDFicheroEVE>;

namespace {

// An event at a given minute past 12:00. With malo set, the fixture writes a check value that does
// not match, which is how the tests get a record the parser must leave out.
EveRecord evento(int minuto, uint8_t codigo, bool malo = false) {
    EveRecord r;
    r.time = fxfix::timeWordZ(2024, 1, 10, 12, minuto, 0);
    r.code = codigo;
    r.badCheck = malo;
    return r;
}

// The directory is declared before the path because members are initialised in that order and the
// path is built from it. The file lasts as long as this object, so it has to outlive the parsers
// that use it.
struct Fichero {
    fxtest::TempDir dir;
    std::string ruta;
    explicit Fichero(const fxfix::Bytes& b) : ruta((dir / "e.eve").string()) { fxtest::writeFile(ruta, b); }
};

} // namespace

TEST(EveParser, HeadersAndRecords) {
    const Fallo corrupto{9, 50009, 20000};
    const auto bueno = fxfix::eveFile({}, {evento(0, 2)});
    auto corto = bueno;
    // One byte less than the 34 of the header.
    corto.resize(33);
    EveHeader tres;
    // Kinds 1 and 2 load further down; 3 is refused for the whole file.
    tres.kind = 3;
    EveHeader malo;
    malo.badCheck = true;
    auto cola = fxfix::eveFile({}, {evento(0, 2), evento(1, 3, true), evento(2, 200)});
    // 34 bytes of header and 3 x 6 of records. The five bytes added next are one short of another
    // record, so they must be ignored, not read as an event.
    ASSERT_EQ(cola.size(), 52u);
    cola.insert(cola.end(), {1, 2, 3, 4, 5});
    struct Caso {
        const char* nombre;
        fxfix::Bytes bytes;
        Fallo fallo;
        int registros;
    };
    const Caso casos[] = {
        {"good", bueno, {}, 1},
        {"33 bytes", corto, corrupto, 0},
        {"check kind 3", fxfix::eveFile(tres, {evento(0, 2)}), corrupto, 0},
        {"bad header check", fxfix::eveFile(malo, {evento(0, 2)}), corrupto, 0},
        {"no record", fxfix::eveFile({}, {}), corrupto, 0},
        {"the only record bad", fxfix::eveFile({}, {evento(0, 2, true)}), corrupto, 0},
        {"second of three bad, five trailing bytes", cola, {}, 2},
    };
    fxtest::TempDir dir;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto ruta = (dir / "e.eve").string();
        fxtest::writeFile(ruta, c.bytes);
        TFileEVE p(0, ruta);
        // A damaged record is dropped and the load still succeeds, but a file left with no sound
        // record fails like a corrupt one and keeps nothing.
        EXPECT_EQ(p.Cargar(ruta), c.fallo);
        EXPECT_EQ(p.DameNumeroRegistros(), c.registros);
    }
    Fichero f(cola);
    TFileEVE p(0, f.ruta);
    ASSERT_FALSE(p.Cargar(f.ruta));
    EXPECT_EQ(p.DameCabecera()->NumeroSerie, "AB");
    // Code 200 was the third event in the file. The second failed its check, so the sound records
    // close up and it is now at index 1.
    EXPECT_EQ(p.DameRegistro(1)->Codigo, 200);
    TValorMultiple info;
    p.LeerCabecera(&info);
    // Nine pairs of label and value: even positions hold the labels, odd ones their values.
    ASSERT_EQ(info.ObtNumArrays(), 18);
    EXPECT_EQ(texto(info, 0), "Serial number");
    EXPECT_EQ(texto(info, 1), "AB");
    EXPECT_EQ(texto(info, 2), "Version");
    EXPECT_EQ(texto(info, 5), "Checksum");
    EXPECT_EQ(texto(info, 7), "34");
    EXPECT_EQ(texto(info, 11), "46"); // 34 + 2 x 6, the sound records
    EXPECT_EQ(texto(info, 13), "5");
    EXPECT_EQ(texto(info, 15), "2");
    EXPECT_EQ(texto(info, 17), "2");
    // CRC kinds: the values are kept, not verified.
    for (uint16_t kind : {1, 2}) {
        SCOPED_TRACE(kind);
        EveHeader h;
        h.kind = kind;
        // Arbitrary numbers that were not computed from the data; the load succeeds because these
        // kinds are not checked.
        h.crc = 0xDEADBEEF;
        EveRecord r = evento(0, 4);
        r.crc = 0x12345678;
        Fichero k(fxfix::eveFile(h, {r, r}));
        TFileEVE q(0, k.ruta);
        ASSERT_FALSE(q.Cargar(k.ruta));
        // Kind 2 stores a check of four bytes where kind 1 stores two, so header and record are
        // each two bytes longer.
        EXPECT_EQ(q.DameSizeCabecera(), kind == 2 ? 36 : 34);
        EXPECT_EQ(q.DameSizeRegistro(0), kind == 2 ? 10 : 8);
        EXPECT_EQ(q.DameNumeroRegistros(), 2);
        // With kind 1 only the low 16 bits of 0x12345678 fit in the record, hence 0x5678.
        EXPECT_EQ(q.DameRegistro(0)->Control, kind == 2 ? 0x12345678u : 0x5678u);
        EXPECT_FALSE(q.DameRegistro(0)->ControlVerificado);
        TValorMultiple i;
        q.LeerCabecera(&i);
        EXPECT_EQ(texto(i, 5), kind == 2 ? "CRC 32 Bytes" : "CRC 16 Bytes");
    }
    analysertest::comprobarAperturas<TFileEVE>();
}

// A record failing its check and a last record cut short are left out, and a warning naming the file says so;
// a file read whole says nothing.
TEST(EveParser, TheUserIsToldWhatTheLoadLeftOut) {
    auto cola = fxfix::eveFile({}, {evento(0, 2), evento(1, 3, true), evento(2, 200)});
    cola.insert(cola.end(), {1, 2, 3});
    fx::messages::Recorder mensajes;
    for (const auto& [bytes, aviso] :
         {std::pair{fxfix::eveFile({}, {evento(0, 2), evento(2, 200)}), std::string()},
          std::pair{cola, std::string("\n1 records failing their check were left out.\nThe file ends inside a "
                                      "record: its last 3 bytes were left out.")}}) {
        Fichero f(bytes);
        TFileEVE p(0, f.ruta);
        // The recorder is shared by both cases, so it is emptied to make the count below belong to
        // this load alone.
        mensajes.messages.clear();
        ASSERT_NO_THROW(p.CargarFichero(f.ruta));
        // Both files end up with two records, so the message is what tells the complete file from
        // the damaged one.
        EXPECT_EQ(p.DameNumeroRegistros(), 2);
        if (aviso.empty()) {
            EXPECT_TRUE(mensajes.messages.empty());
            continue;
        }
        ASSERT_EQ(mensajes.messages.size(), 1u);
        EXPECT_EQ(mensajes.messages[0].caption, "Records left out");
        // The path and a colon come first; each notice then starts on a line of its own, the
        // failed checks before the cut record.
        EXPECT_EQ(mensajes.messages[0].text, f.ruta + ":" + aviso);
    }
}

TEST(EveGenerador, TextsTimesAndTable) {
    Fichero f(fxfix::eveFile({}, {evento(0, 2), evento(1, 3), evento(2, 200), evento(3, 240), evento(4, 230)}));
    TFileGenEVE g(f.ruta);
    EXPECT_EQ(g.DameNombreTabla(), f.ruta + "-0");
    EXPECT_EQ(g.DameNombrePagina(0), "General");
    EXPECT_EQ(g.DameCodigoPagina(0), 5);
    EXPECT_EQ(g.DameNumeroVariables(0), 2);
    EXPECT_EQ(g.DameNombreVariable(0, 0), "Event");
    EXPECT_EQ(g.DameNombreVariable(0, 1), "");
    TValorMultiple v;
    g.LeerValores(0, 0, &v);
    const std::string b = texto(v);
    // Five events x 101 bytes. Every text has a slot of fixed size, 100 characters and a
    // terminator, so event i starts at i x 101.
    ASSERT_EQ(b.size(), 505u);
    auto ranura = [&](int i) { return b.substr(size_t(i) * 101, 101); };
    // The expected slot is filled up with zero bytes, so leftovers behind a text would fail the
    // comparison.
    auto con = [](const std::string& s) { return s + std::string(101 - s.size(), '\0'); };
    EXPECT_EQ(ranura(0), con("Voltage ON"));
    EXPECT_EQ(ranura(1), con("Voltage OFF"));
    // The event table puts the memory-format event at 177, so input 14 is activated at 200, deactivated at 201.
    EXPECT_EQ(ranura(2), con("Digital input 14 activated"));
    // Codes 240 and 230 have no text here, but they keep their empty slots; otherwise later events
    // would move out of step with their times.
    EXPECT_EQ(ranura(3), con(""));
    EXPECT_EQ(ranura(4), con(""));
    TValorMultiple d;
    g.LeerDefinicion(7, 3, &d);
    EXPECT_EQ(enteros(d), (std::vector<int32_t>{0, 8, -1, 0, 0, 0, 0, 0, 0, -1, 0, -1, -1}));
    // Five reads share one value, so a single count shows that none of them adds an array.
    TValorMultiple nada;
    g.LeerNombre(0, 0, &nada);
    g.LeerUnidades(0, 0, &nada);
    g.LeerIntervalos(0, 0, &nada);
    g.LeerEtiquetas(0, 0, &nada);
    g.LeerDecimales(0, 0, &nada);
    EXPECT_EQ(nada.ObtNumArrays(), 0);
    // The base year: below 200 counts from 1900.
    for (const auto& [base, anyo] : std::vector<std::pair<uint16_t, int>>{{92, 1992}, {150, 2050}, {1996, 1996}}) {
        EveHeader h;
        h.baseYear = base;
        EveRecord r;
        // The year offset sits from bit 26, the month from bit 22 and the day from bit 17; the
        // lower bits, left at zero, hold the time of day.
        r.time = (3u << 26) | (5u << 22) | (7u << 17);
        Fichero k(fxfix::eveFile(h, {r}));
        TFileGenEVE q(k.ruta);
        TValorMultiple t;
        q.LeerTiempos(-1, -1, &t);
        t.Posicionar(0);
        ASSERT_EQ(t.DameNumero(), 1);
        const auto* s = static_cast<const TTiempo*>(t.DamePuntero());
        // The offset of 3 is added to the base: 92 gives 1995, 150 gives 2053, and 1996, already a
        // full year, gives 1999.
        EXPECT_EQ(s->Anyo, anyo + 3) << base;
        EXPECT_EQ(s->Mes, 5);
        EXPECT_EQ(s->Dia, 7);
    }
}

TEST(Incidex, CommandsAndTheEventsPage) {
    Objeto o;
    EXPECT_EQ(o.d->TipoObjeto, 12);
    EXPECT_EQ(o.d->BuscarServicio(601)->Nombre(), "Numero Export");
    EXPECT_EQ(o.d->BuscarServicio(10000)->Descripcion(), "Carga un fichero EVE en memoria a partir del nombre");
    // Commands this driver does not list are not found at all, which is why sending them throws.
    for (int codigo : {10001, 10003, 10004, 10015, 10021, 209})
        EXPECT_FALSE(o.d->BuscarServicio(codigo)) << codigo;
    auto uno = [&](int codigo, std::vector<analysertest::Param> p = {}) {
        auto r = o.enviar(codigo, p);
        return enteros(r);
    };
    // These answers do not depend on a file, so the same checks run before and after the load.
    auto antesYDespues = [&] {
        EXPECT_EQ(uno(201), std::vector<int32_t>{1});
        EXPECT_EQ(uno(601), std::vector<int32_t>{0});
        EXPECT_EQ(uno(10022, {3, 4}), (std::vector<int32_t>{-1, -1}));
    };
    antesYDespues();
    EXPECT_EQ(o.enviar(10002).ObtNumArrays(), 0);
    EXPECT_EQ(o.enviar(208, {0, 2, 0, 0}).ObtNumArrays(), 0);
    Fichero f(fxfix::eveFile({}, {evento(0, 2), evento(1, 3), evento(2, 200)}));
    o.enviar(10000, {f.ruta});
    antesYDespues();
    EXPECT_EQ(uno(203, {0}), std::vector<int32_t>{3});
    EXPECT_EQ(uno(204, {0, 1}), std::vector<int32_t>{});
    // The 100 characters of a text without its terminator; 207 below reports the whole slot, 101.
    EXPECT_EQ(uno(204, {0, 2}), std::vector<int32_t>{100});
    EXPECT_EQ(uno(205, {0, 1}), (std::vector<int32_t>{0, 0, 0}));
    auto r = o.enviar(206, {0, 0, 0, 0});
    EXPECT_EQ(texto(r), std::string("Date") + '\0');
    r = o.enviar(206, {0, 2, 0, 0});
    r.Posicionar(0);
    EXPECT_EQ(r.DameNumero(), 0);
    EXPECT_EQ(uno(207, {0, 2, 0, 0}), (std::vector<int32_t>{0, 2, 101}));
    r = o.enviar(208, {0, 2, 0, 0});
    r.Posicionar(0);
    // Three events x 101 bytes; the text read two lines below starts at the second slot and ends
    // at its terminator.
    EXPECT_EQ(r.DameNumero(), 303);
    EXPECT_EQ(r.DameTipo(), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(r.DamePuntero()) + 101), "Voltage OFF");
    r = o.enviar(202, {0});
    // The terminator is part of the answer, so it is appended explicitly: a string made from the
    // literal alone would be one byte shorter.
    EXPECT_EQ(texto(r), std::string("Events file") + '\0');
    r = o.enviar(202, {1});
    EXPECT_EQ(texto(r), std::string(1, '\0'));
    for (const auto& [t, e] : std::vector<std::pair<int, int>>{{1000, 1}, {0, 0}, {5, -1}})
        EXPECT_EQ(uno(10023, {t}), std::vector<int32_t>{e}) << t;
    EXPECT_EQ(o.enviar(10014, {0, 0}).ObtNumArrays(), 0);
    EXPECT_EQ(o.enviar(210, {0, 0, 0, 0}).ObtNumArrays(), 0);
    r = o.enviar(10002);
    r.Posicionar(0);
    ASSERT_EQ(r.DameNumero(), 3);
    EXPECT_EQ(static_cast<const TTiempo*>(r.DamePuntero())[2].Minuto, 2);
    EXPECT_EQ(o.d->GetPageName(0), "General");
    EXPECT_EQ(o.d->GetPropertyNumber(0), 2);
    EXPECT_EQ(o.d->GetPropertyName(0, 0), "Event");
    EXPECT_THROW(o.enviar(10000, {f.ruta + ".none"}), TSYExcepcion);
    // A failed load also discards the file loaded before it: the times are gone, as they were at
    // the start.
    EXPECT_EQ(o.enviar(10002).ObtNumArrays(), 0);
}
