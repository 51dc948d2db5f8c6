// Linepump.qlx of the program folder over a recording of the sample generator opened by the real STD driver:
// the automation entry writes its text file into the export folder.
#include "framework/driver/DrivFlex.h"
#include "framework/driver/DrivFlexBasico.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

namespace {

TValorMultiple preguntar(DrivFlex* d, int codigo, std::initializer_list<int32_t> parametros) {
    Comando c(codigo);
    std::vector<TValor> vs;
    vs.reserve(parametros.size());
    for (int32_t p : parametros) vs.emplace_back(&p, 4, 1, TIPO_ENTERO);
    for (const TValor& v : vs) c.EntrarParam(&v);
    TValorMultiple r;
    d->ProgCom(&c, &r, 0, nullptr);
    return r;
}

// The driver of the recording at `ruta`, loaded, with the caller's reference.
DrivFlex* abrir(fx::loader::Library& rekord, const std::string& ruta, const std::string& alias) {
    DrivFlex* d = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    d->SetAlias(alias.c_str());
    const TValor t(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
    Comando c(10000);
    c.EntrarParam(&t);
    TValorMultiple r;
    d->ProgCom(&c, &r, 0, nullptr);
    return d;
}

// The automation entry's export of `d` into `carpeta`, with EXPORTPATH as it was afterwards.
void exportar(fx::loader::Library& linepump, DrivFlex* d, const std::filesystem::path& carpeta) {
    const auto producto = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    const std::optional<std::string> antes = producto.readString("EXPORTPATH");
    producto.writeString("EXPORTPATH", carpeta.string());
    TValorMultiple peticion;
    fx::enterWords(&peticion, {0, 0, d->handle(), 0, 0});
    DrivFlex* e =
        linepump.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas)(nullptr, nullptr, &peticion);
    if (e->DecRef()) delete e;
    if (antes) producto.writeString("EXPORTPATH", *antes);
    else producto.deleteValue("EXPORTPATH");
}

} // namespace

TEST(LinepumpRekord, AutomationWritesTheRecordingIntoTheExportFolder) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 12;
    o.armonicos = 0;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "LINEA1.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;

    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    fx::loader::Library linepump = fx::loader::Library::load("Linepump.qlx");
    ASSERT_TRUE(rekord) << rekord.status().message;
    ASSERT_TRUE(linepump) << linepump.status().message;
    DrivFlex* d = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    d->SetAlias("LINEA1.STD");
    {
        const TValor t(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
        Comando c(10000);
        c.EntrarParam(&t);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
    }
    std::filesystem::create_directories(dir / "salida");
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
        .writeString("EXPORTPATH", (dir / "salida").string());
    TValorMultiple peticion;
    fx::enterWords(&peticion, {0, 0, d->handle(), 0, 0});
    DrivFlex* e =
        linepump.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas)(nullptr, nullptr, &peticion);
    if (e->DecRef()) delete e;
    if (d->DecRef()) delete d;

    const std::string texto = fxtest::readText(dir / "salida" / "LINEA1_STD.TXT");
    if (std::getenv("FXTEST_VER")) std::fputs(texto.c_str(), stderr);
    std::istringstream in(texto);
    std::vector<std::string> lineas;
    for (std::string l; std::getline(in, l);) {
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.back(), '\r');
        lineas.push_back(l.substr(0, l.size() - 1));
    }
    ASSERT_GT(lineas.size(), 13u);
    EXPECT_EQ(lineas[0].rfind("Date;Time;", 0), 0u) << lineas[0];
    // One line per record under the header, each with as many fields as the header.
    const auto campos = [](const std::string& l) { return std::count(l.begin(), l.end(), ';'); };
    for (size_t i = 1; i <= 12; ++i) EXPECT_EQ(campos(lineas[i]), campos(lineas[0])) << lineas[i];
    EXPECT_NE(std::find(lineas.begin(), lineas.end(), "Property;Value"), lineas.end()) << texto.substr(0, 400);
}

// The records the text export leaves out of a recording with interruptions are the incomplete ones, the first
// after each interruption longer than a period, which "Discard incomplete registers" (on by default) drops when
// the file is opened, as the user chose: no box at each open says so. With the option off every record is
// exported.
TEST(LinepumpRekord, TheRecordsMissingFromTheExportAreTheDiscardedIncompleteOnes) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 60; // the meter keeps no record through the showcase's 3-minute interruption
    o.registros = 1440;
    o.armonicos = 0;
    o.muestrario = true;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "CORTES.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    ASSERT_EQ(resumen.registros, 1440 - 3);
    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    fx::loader::Library linepump = fx::loader::Library::load("Linepump.qlx");
    ASSERT_TRUE(rekord && linepump);
    const auto producto = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    for (const int descartar : {1, 0}) {
        SCOPED_TRACE(descartar);
        producto.writeDword("DESCARTARINCOMPLETOS", descartar);
        fx::messages::Recorder mensajes;
        DrivFlex* d = abrir(rekord, ruta, "CORTES.STD");
        const auto salida = dir / std::to_string(descartar);
        std::filesystem::create_directories(salida);
        exportar(linepump, d, salida);
        if (d->DecRef()) delete d;
        std::istringstream in(fxtest::readText(salida / "CORTES_STD.TXT"));
        int64_t lineas = 0;
        for (std::string l; std::getline(in, l) && l.rfind("Property;", 0) != 0;) ++lineas;
        EXPECT_EQ(lineas - 1, resumen.registros - descartar);
        EXPECT_TRUE(mensajes.messages.empty());
    }
    producto.deleteValue("DESCARTARINCOMPLETOS");
}

// An event file of the sample generator with events placed by hand: a two-minute sag that shorter ones start
// inside, a swell at exactly 110 %, a three-minute interruption of one phase. The automation entry's text export
// (compacted, three-phase, as the defaults are) lists what Python works out from the events alone.
TEST(LinepumpRekord, TheEventsOfAnEventFileAgreeWithPython) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    struct Evento {
        int64_t segundo;
        int ms, fase, tipo;
        double duracion, nivel;
    };
    const Evento eventos[] = {
        {32400, 0, 2, 0, 120000, 0.5}, {32430, 0, 2, 0, 1000, 0.7}, {32431, 0, 2, 0, 500, 0.7},
        {32431, 500, 2, 0, 400, 0.7},  {32460, 0, 2, 0, 2000, 0.6}, {36000, 0, 0, 2, 100, 1.1},
        {39600, 0, 1, 1, 180000, 0.01}, {43200, 0, 0, 0, 200, 0.8},
    };
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 144;
    o.armonicos = 0;
    o.eventos = (dir / "EVENTOS.STD").string();
    std::string argumentos = " 20";
    for (const Evento& e : eventos) {
        o.fijos.push_back({e.segundo, e.ms, e.fase, e.tipo, e.duracion, e.nivel});
        argumentos += " " + std::to_string(e.segundo * 1000 + e.ms) + "," + std::to_string(int(e.duracion)) + "," +
                      std::to_string(e.fase) + "," + "HIS"[e.tipo] + "," + fx::numbers::formatFixed(e.nivel * 100, 3);
    }
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "RED.STD").string(), resumen, error)) << error;
    ASSERT_EQ(resumen.eventos, 8);

    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    fx::loader::Library linepump = fx::loader::Library::load("Linepump.qlx");
    ASSERT_TRUE(rekord) << rekord.status().message;
    ASSERT_TRUE(linepump) << linepump.status().message;
    DrivFlex* d = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    d->SetAlias("EVENTOS.STD");
    {
        const TValor t(o.eventos.c_str(), 1, static_cast<int>(o.eventos.size() + 1), TIPO_TEXTO);
        Comando c(10000);
        c.EntrarParam(&t);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
    }
    std::filesystem::create_directories(dir / "salida");
    const auto producto = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    const std::optional<std::string> carpetaAntes = producto.readString("EXPORTPATH");
    producto.writeString("EXPORTPATH", (dir / "salida").string());
    TValorMultiple peticion;
    fx::enterWords(&peticion, {0, 0, d->handle(), 0, 0});
    DrivFlex* e =
        linepump.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas)(nullptr, nullptr, &peticion);
    if (e->DecRef()) delete e;
    if (d->DecRef()) delete d;
    if (carpetaAntes) producto.writeString("EXPORTPATH", *carpetaAntes);
    else producto.deleteValue("EXPORTPATH");

    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/flat/eventos_oracle.py" +
                              argumentos,
                          &salida),
              0);
    const std::string texto = fxtest::readText(dir / "salida" / "EVENTOS_STD.TXT");
    if (std::getenv("FXTEST_VER")) std::fputs(texto.c_str(), stderr);
    // The event lines: start, duration s.ms, kind, phase, extreme, average, previous.
    std::vector<std::vector<std::string>> filas;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::vector<std::string> campos;
        std::istringstream c(l);
        for (std::string x; std::getline(c, x, ';');) campos.push_back(x);
        if (campos.size() >= 8 && (campos[3] == "S" || campos[3] == "H" || campos[3] == "I")) filas.push_back(campos);
    }
    std::istringstream esperadas(salida);
    size_t i = 0;
    for (std::string l; std::getline(esperadas, l); ++i) {
        SCOPED_TRACE(l);
        ASSERT_LT(i, filas.size()) << texto;
        std::istringstream c(l);
        int64_t inicio = 0, duracion = 0;
        std::string tipo, extremo;
        c >> inicio >> duracion >> tipo >> extremo;
        char hora[16];
        std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", int(inicio / 3600000), int(inicio / 60000 % 60),
                      int(inicio / 1000 % 60));
        EXPECT_NE(filas[i][1].find(hora), std::string::npos) << filas[i][1];
        std::string ms = filas[i][2];
        std::replace(ms.begin(), ms.end(), ',', '.');
        EXPECT_EQ(ms, fx::numbers::formatFixed(double(duracion) / 1000, 3));
        EXPECT_EQ(filas[i][3], tipo);
        EXPECT_EQ(filas[i][4], "III");
        std::string x = filas[i][5];
        std::replace(x.begin(), x.end(), ',', '.');
        EXPECT_EQ(x, extremo);
    }
    EXPECT_EQ(i, filas.size()) << texto;
}

// The general table of two months of ten-minute records over the real driver, exported with four stored
// formats under the C and German process locales, equals what printf makes of the driver's own whole columns: the
// values, the no-data markers, the texts and the stamps, byte for byte.
TEST(LinepumpRekord, TheGeneralTableIsWhatPrintfMakesOfTheDriversColumnsUnderEveryFormat) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 9000; // several of the export's blocks
    o.armonicos = 0;
    o.sinCodigos = {63, 64, 65}; // no Pst: the Plt the export works out has a test of its own
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "BIMESTRE.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    fx::loader::Library linepump = fx::loader::Library::load("Linepump.qlx");
    ASSERT_TRUE(rekord) << rekord.status().message;
    ASSERT_TRUE(linepump) << linepump.status().message;
    DrivFlex* d = abrir(rekord, ruta, "BIMESTRE.STD");

    // The columns as the driver answers them whole.
    struct Col {
        std::string nombre, texto;
        std::vector<double> v;
        int decimales = 0;
    };
    std::vector<Col> cols;
    {
        TValorMultiple r = preguntar(d, 600, {0});
        r.Posicionar(0);
        std::vector<int32_t> pares(static_cast<size_t>(r.DameNumero()));
        std::memcpy(pares.data(), r.DamePuntero(), pares.size() * 4);
        for (size_t j = 0; j + 1 < pares.size(); j += 2) {
            const int p = pares[j], q = pares[j + 1];
            Col c;
            TValorMultiple n = preguntar(d, 603, {0, p, q});
            n.Posicionar(0);
            c.nombre = static_cast<const char*>(n.DamePuntero());
            // A variable's heading carries the unit the driver gives it.
            if (p >= 0 && q >= 0) {
                TValorMultiple u = preguntar(d, 10003, {p, q});
                u.Posicionar(0);
                const std::string unidad(static_cast<const char*>(u.DamePuntero()));
                if (!unidad.empty() && unidad[0] != ' ' && unidad[0] != '?') c.nombre += " (" + unidad + ")";
            }
            TValorMultiple x = preguntar(d, 604, {p, q});
            ASSERT_EQ(x.ObtNumArrays(), 1) << c.nombre;
            x.Posicionar(0);
            if (x.DameTipo() == TIPO_TEXTO) {
                c.texto = static_cast<const char*>(x.DamePuntero());
            } else {
                c.v.resize(static_cast<size_t>(x.DameNumero()));
                std::memcpy(c.v.data(), x.DamePuntero(), c.v.size() * 8);
            }
            TValorMultiple k = preguntar(d, 10021, {p, q});
            k.Posicionar(0);
            c.decimales = static_cast<int>(k.DameDouble(0));
            TValorMultiple i = preguntar(d, 605, {p, q});
            i.Posicionar(0);
            ASSERT_EQ(i.DameTipo(), TIPO_TIEMPO) << c.nombre << ": one value per record";
            cols.push_back(std::move(c));
        }
    }
    ASSERT_GT(cols.size(), 40u);
    std::vector<TTiempo> t;
    {
        TValorMultiple r = preguntar(d, 10002, {});
        r.Posicionar(0);
        t.resize(static_cast<size_t>(r.DameNumero()));
        std::memcpy(static_cast<void*>(t.data()), r.DamePuntero(), t.size() * sizeof(TTiempo));
    }
    ASSERT_GT(t.size(), 8000u);

    struct Formato {
        int separacion, caracter, decimal, fecha, hora, unaColumna, orden;
        char s, sd;
    };
    const Formato formatos[] = {
        {1, 0, 0, '/', ':', 0, 0, ';', ','},  {0, 0, 1, '-', ':', 1, 2, ',', '.'},
        {2, 0, 0, '.', 'h', 0, 1, ';', ','},  {3, '\t', 1, '/', '.', 0, 3, '\t', '.'},
    };
    // What printf makes of them under the C locale, for each format.
    const std::string localeAntes = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    std::vector<std::string> esperados;
    for (const Formato& f : formatos) {
        const char entre = f.unaColumna ? ' ' : f.s;
        std::string esperado = std::string("Date") + entre + "Time";
        for (const Col& c : cols) (esperado += f.s) += c.nombre;
        esperado += "\r\n";
        char b[80];
        for (size_t i = 0; i < t.size(); ++i) {
            const TTiempo& x = t[i];
            const char fe = static_cast<char>(f.fecha);
            switch (f.orden) {
            case 1: std::snprintf(b, sizeof b, "%02d%c%02d%c%04d", x.Mes, fe, x.Dia, fe, x.Anyo); break;
            case 2: std::snprintf(b, sizeof b, "%04d%c%02d%c%02d", x.Anyo, fe, x.Mes, fe, x.Dia); break;
            case 3: std::snprintf(b, sizeof b, "%04d%c%02d%c%02d", x.Anyo, fe, x.Dia, fe, x.Mes); break;
            default: std::snprintf(b, sizeof b, "%02d%c%02d%c%04d", x.Dia, fe, x.Mes, fe, x.Anyo); break;
            }
            (esperado += b) += entre;
            const char h = static_cast<char>(f.hora);
            std::snprintf(b, sizeof b, "%02d%c%02d%c%02d", x.Hora, h, x.Minuto, h, x.Segundo);
            esperado += b;
            for (const Col& c : cols) {
                esperado += f.s;
                if (c.v.empty()) {
                    esperado += c.texto;
                    continue;
                }
                const double v = i < c.v.size() ? c.v[i] : -9999.9;
                if (v == -9999.9 || std::isnan(v) || std::fabs(v) >= 1.23456789e13) {
                    esperado += '?';
                    continue;
                }
                std::snprintf(b, sizeof b, "%.*f", c.decimales < 0 || c.decimales > 15 ? 0 : std::min(c.decimales, 9),
                              v);
                for (char* q = b; *q; ++q)
                    if (*q == '.') *q = f.sd;
                esperado += b;
            }
            esperado += "\r\n";
        }
        esperados.push_back(std::move(esperado));
    }

    const auto exportarClave = fx::settings::Key::create(fx::settings::Scope::User,
                                                        "Software\\Tessaly\\Fluxara\\EXPORTAR");
    // Each format under each process locale in turn.
    for (size_t k = 0; k < std::size(formatos); ++k) {
        const char* locale = k % 2 == 0 ? "C" : "de_DE.UTF-8";
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        {
            const Formato& f = formatos[k];
            SCOPED_TRACE(std::string(locale) + " separator " + std::to_string(f.s) + " decimal " + f.sd);
            exportarClave.writeDword("SEPARACION", f.separacion);
            exportarClave.writeDword("CARACTER", f.caracter);
            exportarClave.writeDword("DECIMAL", f.decimal);
            exportarClave.writeDword("SEPARACIONFECHA", f.fecha);
            exportarClave.writeDword("SEPARACIONHORA", f.hora);
            exportarClave.writeDword("UNACOLUMNA", f.unaColumna);
            exportarClave.writeDword("FORMATOFECHA", f.orden);
            const std::filesystem::path salida = dir / "salida";
            std::filesystem::create_directories(salida);
            exportar(linepump, d, salida);
            const std::string& esperado = esperados[k];
            const std::string texto = fxtest::readText(salida / "BIMESTRE_STD.TXT");
            ASSERT_GE(texto.size(), esperado.size());
            const std::string tabla = texto.substr(0, esperado.size());
            const size_t en = static_cast<size_t>(
                std::mismatch(tabla.begin(), tabla.end(), esperado.begin()).first - tabla.begin());
            EXPECT_TRUE(tabla == esperado) << "first difference at byte " << en << ": "
                                           << tabla.substr(en < 40 ? 0 : en - 40, 80) << " against "
                                           << esperado.substr(en < 40 ? 0 : en - 40, 80);
            // Read as a spreadsheet reads it: every row under the header's headings.
            std::string campos;
            ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                                      "/tests/views/export/csv_campos.py " + (salida / "BIMESTRE_STD.TXT").string() +
                                      " '" + f.s + "' " + std::to_string(t.size()),
                                  &campos),
                      0);
            EXPECT_EQ(campos, "ok\n");
        }
    }
    std::setlocale(LC_ALL, localeAntes.c_str());
    for (const char* v : {"SEPARACION", "CARACTER", "DECIMAL", "SEPARACIONFECHA", "SEPARACIONHORA", "UNACOLUMNA",
                          "FORMATOFECHA"})
        exportarClave.deleteValue(v);
    if (d->DecRef()) delete d;
}

namespace {

// The real driver behind a front that answers the commands the export sends, passing on what it does not change.
class Frente : public DrivFlexBasico {
public:
    explicit Frente(DrivFlex* d) : d_(d) {
        SetAlias(d->Alias().c_str());
        TipoObjeto = d->TipoObjeto;
        for (int c : {600, 601, 602, 603, 604, 605, 606, 10001, 10002, 10003, 10013, 10015, 10019, 10020, 10021, 10022}) {
            EntrarServicio(c, "", "", 1, 1);
            for (const char* n : {"a", "b", "c", "d"}) EntrarParametro(c, n, "", 0, 1);
        }
    }

protected:
    // Command `codigo` with the first n of c's parameters to the real driver.
    int reenviar(int codigo, Comando* c, int n, TValorMultiple* r) {
        Comando x(codigo);
        for (int i = 0; i < n; ++i) x.EntrarParam((*c)[i]);
        return d_->ProgCom(&x, r, 0, nullptr);
    }
    DrivFlex* d_;
};

// A front that drops the record ranges, as a driver of another format answers: every command goes on with its
// page and property alone.
class SinTramos : public Frente {
public:
    using Frente::Frente;
    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        const bool tramo = codigo == 604 || codigo == 605 || codigo == 10002;
        return reenviar(codigo, c,
                        codigo == 10020 ? 0 : tramo ? std::min(2, c->NumParametros()) : c->NumParametros(), r);
    }
};

// The real driver behind a front that answers a record range of every series with as many values a record as
// the whole series holds (the whole series' values of those records), as a driver whose series hold more values
// a record than its ranges name answers (the STD analysis's phases: 49 orders a record, ranges of 24).
class Relleno : public Frente {
public:
    explicit Relleno(DrivFlex* d) : Frente(d) {
        Comando x(10002);
        TValorMultiple r;
        d_->ProgCom(&x, &r, 0, nullptr);
        r.Posicionar(0);
        registros_ = r.DameNumero();
    }
    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        if (codigo != 604 || c->NumParametros() < 4) return reenviar(codigo, c, c->NumParametros(), r);
        // The whole series is read once: the analysis's series are worked out from every wave form at each read.
        const std::pair<double, double> clave{(*c)[0]->DameDouble(0), (*c)[1]->DameDouble(0)};
        auto hallada = enteras_.find(clave);
        if (hallada == enteras_.end()) {
            TValorMultiple entera;
            reenviar(codigo, c, 2, &entera);
            std::vector<double> leida;
            if (entera.ObtNumArrays() > 0) {
                entera.Posicionar(0);
                if (entera.DameTipo() == TIPO_DOBLE) {
                    leida.resize(static_cast<size_t>(entera.DameNumero()));
                    std::memcpy(leida.data(), entera.DamePuntero(), leida.size() * 8);
                }
            }
            hallada = enteras_.emplace(clave, std::move(leida)).first;
        }
        const std::vector<double>& v = hallada->second;
        const size_t n = static_cast<size_t>(std::max(registros_, 0));
        if (n == 0 || v.size() <= n || v.size() % n != 0) return reenviar(codigo, c, c->NumParametros(), r);
        const size_t por = v.size() / n;
        const size_t desde = std::min(n, static_cast<size_t>(std::max(0.0, (*c)[2]->DameDouble(0))));
        const size_t hasta = std::min(n, desde + static_cast<size_t>(std::max(0.0, (*c)[3]->DameDouble(0))));
        static const double vacio = 0;
        r->EntrarValor(hasta > desde ? v.data() + desde * por : &vacio, 8, static_cast<int>((hasta - desde) * por),
                       TIPO_DOBLE);
        return 0;
    }

private:
    int registros_ = 0;
    std::map<std::pair<double, double>, std::vector<double>> enteras_; // by page and property
};

// The texts of a recording with wave forms and 25 recorded harmonic orders of `registros` records, exported
// through the driver itself (or through the Relleno front) and through a front without record ranges; empty
// when it could not be made.
std::pair<std::string, std::string> exportaciones(int registros, bool relleno) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = registros;
    o.armonicos = 25;
    o.ondas = true;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "ARMONICOS.STD").string();
    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    fx::loader::Library linepump = fx::loader::Library::load("Linepump.qlx");
    if (!fx::stdgen::generar(o, ruta, resumen, error) || !rekord || !linepump) {
        ADD_FAILURE() << error << rekord.status().message << linepump.status().message;
        return {};
    }
    DrivFlex* d = abrir(rekord, ruta, "ARMONICOS.STD");
    std::filesystem::create_directories(dir / "piezas");
    std::filesystem::create_directories(dir / "entero");
    DrivFlex* primero = relleno ? new Relleno(d) : d;
    exportar(linepump, primero, dir / "piezas");
    if (primero != d && primero->DecRef()) delete primero;
    auto* frente = new SinTramos(d);
    exportar(linepump, frente, dir / "entero");
    if (frente->DecRef()) delete frente;
    if (d->DecRef()) delete d;
    return {fxtest::readText(dir / "piezas" / "ARMONICOS_STD.TXT"),
            fxtest::readText(dir / "entero" / "ARMONICOS_STD.TXT")};
}

} // namespace

// A recording with wave forms and 25 recorded harmonic orders, longer than the export reads at once: its whole
// text (general data, the three harmonics packs with a value range a record, from the recorded orders and from
// the analysis of the wave forms, the properties) is the same read a piece at a time as read whole through a
// front without record ranges.
TEST(LinepumpRekord, HarmonicsPacksInPiecesAreTheWholeSeriesBytes) {
    const auto [piezas, entero] = exportaciones(3000, false);
    EXPECT_GT(std::count(piezas.begin(), piezas.end(), '\n'), 4 * 2900);
    EXPECT_NE(piezas.find("_25"), std::string::npos) << "numbered harmonics columns";
    EXPECT_EQ(piezas.size(), entero.size());
    EXPECT_TRUE(piezas == entero);
}

// A driver whose values of a record range hold more values a record than its ranges name, over a recording long
// enough that the ranges point past the values of the first piece: the export reads that series whole and takes
// its values where the ranges point, the same bytes as through a front without record ranges.
TEST(LinepumpRekord, ValuesOfARangeThatDoNotLineUpWithTheRangesAreReadWhole) {
    const auto [relleno, entero] = exportaciones(8000, true);
    EXPECT_NE(relleno.find("_25"), std::string::npos) << "numbered harmonics columns";
    EXPECT_GT(std::count(relleno.begin(), relleno.end(), '\n'), 4 * 7900);
    EXPECT_EQ(relleno.size(), entero.size());
    EXPECT_TRUE(relleno == entero);
}
