/*
 * Turns the energy counters and maximum-demand records of an open file into DBF tables, one per
 * month. Requests go to the driver as numbered commands through enviar, and the small readers
 * above the public functions check the element size before copying an answer out. ExportarDBF runs
 * in two phases: it loads, scales and checks the series against one time axis, then walks that
 * axis and starts a new table when the month changes. Field layout and row values are built
 * separately, so both must keep the same column order. The functions at the end serve the choices
 * made before an export: which files qualify, which months they span and what the tables may be
 * called.
 */
#include "views/flat/ExportadorDBF.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/dbf/Tabla.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

namespace fx::flat {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kMaximaDemanda = 37287;
constexpr int kPaginaMaxima = 1525;
constexpr size_t kSlot = 51;
constexpr int kTipoSTD = 13;

// Each parameter goes in as its own value holding one 4-byte integer, in list order, so {pagina,
// propiedad} arrives as two parameters and not as one array of two.
void enviar(DrivFlex* d, int codigo, std::initializer_list<int32_t> parametros, TValorMultiple* r) {
    Comando c(codigo);
    for (int32_t p : parametros) {
        const TValor v(&p, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
    }
    d->ProgCom(&c, r, 0, nullptr);
}

// The first value of an answer: data, element size and count.
const void* primero(TValorMultiple& r, int* tam, int* num) {
    *tam = 0;
    *num = 0;
    // Without an array there is nothing to position on; the null pointer returned with zero size
    // and count is what the callers test.
    if (r.ObtNumArrays() < 1) return nullptr;
    r.Posicionar(0);
    return r.DamePuntero(tam, num);
}

std::vector<double> valores(DrivFlex* d, int pagina, int propiedad) {
    TValorMultiple r;
    enviar(d, 10001, {pagina, propiedad}, &r);
    int tam = 0;
    int num = 0;
    const void* p = primero(r, &tam, &num);
    std::vector<double> v;
    // An answer of another element size gives an empty series, which ExportarDBF later reports as
    // having fewer values than time stamps.
    if (p != nullptr && tam == 8 && num > 0) {
        v.resize(static_cast<size_t>(num));
        std::memcpy(v.data(), p, v.size() * 8);
    }
    return v;
}

std::vector<TiempoDBF> tiempos(DrivFlex* d, int pagina, int propiedad) {
    TValorMultiple r;
    enviar(d, 10002, {pagina, propiedad}, &r);
    int tam = 0;
    int num = 0;
    const void* p = primero(r, &tam, &num);
    std::vector<TiempoDBF> t;
    // The size test guards the byte copy below: elements are copied whole into TTiempo, so an
    // answer of another layout must be turned away here.
    if (p == nullptr || tam != static_cast<int>(sizeof(TTiempo))) return t;
    for (int i = 0; i < num; ++i) {
        TTiempo x;
        std::memcpy(static_cast<void*>(&x), static_cast<const char*>(p) + static_cast<size_t>(i) * sizeof(TTiempo),
                    sizeof(TTiempo));
        t.push_back({x.Anyo, x.Mes, x.Dia, x.Hora, x.Minuto, x.Segundo, x.Milisegundo});
    }
    return t;
}

// The string is built from the element count and not up to a terminator, because the
// maximum-demand records carry raw binary words in which zero bytes are normal. Callers that read
// a unit cut it at the first zero themselves, through c_str().
std::string texto(DrivFlex* d, int codigo, int pagina, int propiedad) {
    TValorMultiple r;
    enviar(d, codigo, {pagina, propiedad}, &r);
    int tam = 0;
    int num = 0;
    const auto* p = static_cast<const char*>(primero(r, &tam, &num));
    if (p == nullptr || tam != 1 || num <= 0) return {};
    return std::string(p, static_cast<size_t>(num));
}

// Gives the multiplier to kilo-units, so a value of 500 in Wh becomes 500 * 0.001 = 0.5 kWh. The
// lookup is case-sensitive, and has to be: "MWh" gives 1000 while "mWh" gives 1e-6. A unit missing
// from the chosen table gives nullopt, so "kWh" is refused for a power variable.
std::optional<double> factorUnidad(const std::string& unidad, bool potencia) {
    static const std::map<std::string, double> kEnergia = {
        {"Wh", 0.001}, {"varh", 0.001}, {"kWh", 1},   {"kvarh", 1},   {"MWh", 1000},
        {"Mvarh", 1000}, {"mWh", 1e-6}, {"mvarh", 1e-6}, {"uWh", 1e-9}, {"uvarh", 1e-9}};
    static const std::map<std::string, double> kPotencia = {
        {"W", 0.001}, {"kW", 1}, {"MW", 1000}, {"mW", 1e-6}, {"uW", 1e-9}};
    const auto& tabla = potencia ? kPotencia : kEnergia;
    const auto it = tabla.find(unidad);
    if (it == tabla.end()) return std::nullopt;
    return it->second;
}

// Compares down to the second and leaves milliseconds out, so two stamps within one second count
// as equal and neither comes before the other.
bool antes(const TiempoDBF& a, const TiempoDBF& b) {
    return std::tie(a.anyo, a.mes, a.dia, a.hora, a.minuto, a.segundo) <
           std::tie(b.anyo, b.mes, b.dia, b.hora, b.minuto, b.segundo);
}

std::string dos(int v) {
    std::string s = fx::numbers::formatInt(v);
    return s.size() < 2 ? "0" + s : s;
}

// "%f" without the locale.
std::string textoValor(double v) { return fx::numbers::formatFixed(v, 6); }

bool cabe(double v) {
    const std::string t = textoValor(v);
    // The position of the point is the length of the integer part, sign included: "-12345.000000"
    // has it at 6 and fits, while thirteen digits put it at 13 and do not. A text without a point
    // gives npos, which is also refused.
    return t.find('.') <= 12;
}

} // namespace

std::string CampoDeCodigo(int32_t codigo) {
    if (codigo == kMaximaDemanda) return "cmax_dem_1";
    // The nine counter codes are the even offsets 0 to 16: the type cycles with each step of 2 and
    // the number rises with each 6. Code 37184 has offset 8, so the type is 4 % 3 = 1 and the
    // number 8 / 6 + 1 = 2, giving "ckvarlh_2".
    const int d = codigo - 37176;
    if (d < 0 || d > 16 || d % 2 != 0) return {};
    static const char* const kTipos[] = {"ckwh_", "ckvarlh_", "ckvarch_"};
    return std::string(kTipos[(d / 2) % 3]) + std::to_string(d / 6 + 1);
}

std::vector<VariableDBF> RecogerVariables(DrivFlex* driver) {
    std::vector<VariableDBF> v;
    for (int p = 0; p < driver->GetPagesNumber(); ++p) {
        if (driver->GetPageCat(p) != 3) continue;
        for (int k = 0; k < driver->GetPropertyNumber(p); ++k) {
            TValorMultiple r;
            enviar(driver, 10013, {p, k}, &r);
            int tam = 0;
            int num = 0;
            const void* d = primero(r, &tam, &num);
            // The code is the thirteenth 32-bit integer of the answer, at byte 12 * 4 = 48, so a
            // shorter answer cannot be read and its variable is left out.
            if (d == nullptr || tam != 4 || num < 13) continue;
            int32_t codigo = 0;
            std::memcpy(&codigo, static_cast<const char*>(d) + 48, 4);
            if (!CampoDeCodigo(codigo).empty()) v.push_back({p, k, codigo});
        }
    }
    return v;
}

// An empty identifier passes, and IdentificadorTabla then turns it into "XXXX". Bytes from 0x80
// up, as in UTF-8 letters, pass too; the cast to unsigned keeps them from comparing as negative
// and falling under the control-character test.
bool IdentificadorValido(const std::string& id) {
    for (const char c : id) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == '.' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

// Only short identifiers change: "AB" becomes "ABXX", while one longer than four characters is
// kept whole.
std::string IdentificadorTabla(const std::string& id) {
    std::string s = id;
    while (s.size() < 4) s += 'X';
    return s;
}

// Year 2024, month 3 and identifier "AB" give "2403ABXX.DBF" inside the folder. The century is
// dropped, so 1924 and 2024 would share a name.
std::string NombreTabla(const std::string& carpeta, int anyo, int mes, const std::string& id) {
    return (fs::path(carpeta) / (dos(anyo % 100) + dos(mes) + IdentificadorTabla(id) + ".DBF")).string();
}

// The result has one value per time stamp, with 0 where no maximum was placed. A maximum is held
// back until a different time word follows or the records end, so among successive readings with
// the same word the last value wins.
std::vector<double> SerieMaximaDemanda(const std::string& texto, const std::vector<TiempoDBF>& tiempos, int slot) {
    std::vector<double> serie(tiempos.size(), 0.0);
    struct Candidato {
        uint32_t palabra;
        int32_t valor;
    };
    std::optional<Candidato> pendiente;
    auto colocar = [&](const Candidato& c) {
        TTiempo t;
        t.DescomprimirFormatoZ(c.palabra, 1992);
        const TiempoDBF m{t.Anyo, t.Mes, t.Dia, t.Hora, t.Minuto, t.Segundo};
        // upper_bound finds the first stamp after the moment, and the value goes to the stamp
        // before that one. With stamps 10:00, 10:15 and 10:30, a maximum at 10:20 finds 10:30 and
        // lands on 10:15. A moment before the first stamp, or not before the last, has no such
        // interval and is dropped. The search needs the stamps in ascending order, which
        // ExportarDBF checks first.
        const auto it = std::upper_bound(tiempos.begin(), tiempos.end(), m, antes);
        if (it != tiempos.end() && it != tiempos.begin()) serie[static_cast<size_t>(it - tiempos.begin()) - 1] = c.valor;
    };
    for (size_t r = 0; r < tiempos.size() && (r + 1) * kSlot <= texto.size(); ++r) {
        const char* s = texto.data() + r * kSlot;
        size_t pos = 0;
        // The three rates lie one after another with varying length: an empty one is a single '|',
        // a filled one takes 12 bytes. If rate 0 is empty, rate 1 starts at byte 1 and rate 2 at
        // byte 13, so the earlier rates must be stepped over even when only a later one is wanted.
        for (int p = 0; p < 3 && pos < kSlot; ++p) {
            if (s[pos] == '|') {
                ++pos;
                continue;
            }
            if (pos + 12 > kSlot) break;
            // Within a filled block the time word is at bytes 0 to 3, the flag at byte 5 and the
            // value at bytes 6 to 9. A block whose flag is not '0' is passed over without
            // disturbing the pending maximum.
            if (p == slot && s[pos + 5] == '0') {
                Candidato c{};
                std::memcpy(&c.palabra, s + pos, 4); // little-endian on this platform, as in the file
                std::memcpy(&c.valor, s + pos + 6, 4);
                if (pendiente && pendiente->palabra != c.palabra) colocar(*pendiente);
                pendiente = c;
            }
            pos += 12;
        }
    }
    if (pendiente) colocar(*pendiente);
    return serie;
}

ResultadoDBF ExportarDBF(DrivFlex* driver, const std::string& carpeta, const std::string& identificador,
                         const std::function<bool(const std::string&)>& sobrescribir) {
    ResultadoDBF res;
    if (driver == nullptr) {
        res.error = "No file to export";
        return res;
    }
    if (!IdentificadorValido(identificador)) {
        res.error = "The identifier '" + identificador + "' may not hold '/', '\\' or '.'";
        return res;
    }
    const std::vector<VariableDBF> variables = RecogerVariables(driver);
    std::string maxima;
    // The same number is sent as page and property. Other kinds of file are not asked, and the
    // empty text then switches off the maximum-demand columns.
    if (driver->TipoObjeto == kTipoSTD) maxima = texto(driver, 10001, kPaginaMaxima, kPaginaMaxima);
    const bool hayMaxima = !maxima.empty();
    if (variables.empty() && !hayMaxima) {
        res.error = "The file has no energy counter to export";
        return res;
    }

    // Everything is read and checked before the first table is written.
    std::vector<std::string> campos;
    std::vector<std::vector<double>> series;
    bool hayCodigoMaxima = false;
    for (const VariableDBF& v : variables) {
        const std::string campo = CampoDeCodigo(v.codigo);
        const std::string nombre = driver->GetPropertyName(v.pagina, v.propiedad);
        // Two columns with one field name would be ambiguous in the table, so the second variable
        // with a code already seen ends the export.
        if (std::find(campos.begin(), campos.end(), campo) != campos.end()) {
            res.error = "The variable " + nombre + " gives the field " + campo + " a second time";
            return res;
        }
        const bool potencia = v.codigo == kMaximaDemanda;
        hayCodigoMaxima = hayCodigoMaxima || potencia;
        const std::string unidad = texto(driver, 10003, v.pagina, v.propiedad);
        const std::string u(unidad.c_str());
        const std::optional<double> f = factorUnidad(u, potencia);
        if (!f) {
            res.error = "The unit '" + u + "' of the variable " + nombre + " is not " +
                        (potencia ? "a power unit" : "an energy unit");
            return res;
        }
        std::vector<double> x = valores(driver, v.pagina, v.propiedad);
        for (double& y : x) y *= *f;
        campos.push_back(campo);
        series.push_back(std::move(x));
    }
    // The stamps of the first variable serve as the axis for all the columns; a file with
    // maximum-demand records alone asks for them with -1, -1.
    const std::vector<TiempoDBF> eje =
        variables.empty() ? tiempos(driver, -1, -1) : tiempos(driver, variables[0].pagina, variables[0].propiedad);
    const size_t n = eje.size();
    if (n == 0) {
        res.error = "The file has no time stamps to export";
        return res;
    }
    for (size_t j = 1; j < n; ++j)
        if (antes(eje[j], eje[j - 1])) {
            res.error = "The time stamps of the file are not in ascending order (record " + std::to_string(j + 1) + ")";
            return res;
        }
    for (size_t k = 0; k < series.size(); ++k) {
        const std::string nombre = driver->GetPropertyName(variables[k].pagina, variables[k].propiedad);
        // A longer series is accepted, and its values past the last time stamp are not written.
        if (series[k].size() < n) {
            res.error = "The variable " + nombre + " has fewer values than the file has time stamps";
            return res;
        }
        for (size_t j = 0; j < n; ++j)
            if (!cabe(series[k][j])) {
                res.error = "A value of the variable " + nombre + " does not fit a DBF field of 12 characters";
                return res;
            }
    }
    std::vector<std::vector<double>> maximas;
    if (hayMaxima) {
        // One 51-byte record is needed per time stamp, so 96 stamps need at least 4896 bytes.
        if (maxima.size() < n * kSlot) {
            res.error = "The maximum-demand records are fewer than the file's time stamps";
            return res;
        }
        for (int s = 0; s < 3; ++s) maximas.push_back(SerieMaximaDemanda(maxima, eje, s));
        for (const auto& m : maximas)
            for (double v : m)
                if (!cabe(v)) {
                    res.error = "A maximum demand does not fit a DBF field of 12 characters";
                    return res;
                }
    }

    std::vector<fx::dbf::Campo> disenyo = {{"data", 'D', 8, 0}, {"time", 'C', 8, 0}};
    for (const std::string& c : campos) disenyo.push_back({c, 'N', 12, 3});
    if (hayMaxima) {
        // A variable with the maximum-demand code has already supplied cmax_dem_1 through campos,
        // so the records then add only the second and third rates. The row loop below starts at
        // the same rate; change both together.
        if (!hayCodigoMaxima) disenyo.push_back({"cmax_dem_1", 'N', 12, 3});
        disenyo.push_back({"cmax_dem_2", 'N', 12, 3});
        disenyo.push_back({"cmax_dem_3", 'N', 12, 3});
    }

    fx::dbf::Tabla tabla;
    std::string nombreAbierta;
    int mesActual = -1;
    for (size_t j = 0; j < n; ++j) {
        const TiempoDBF& t = eje[j];
        // Year and month make one number that differs for each month: December 2023 gives 24288
        // and January 2024 gives 24289.
        const int mes = t.anyo * 12 + t.mes;
        if (mes != mesActual) {
            if (tabla.abierta()) {
                if (!tabla.cerrar()) {
                    res.error = tabla.error();
                    return res;
                }
                // A table is listed once it has closed without error, so on an early return
                // res.escritas names finished tables alone.
                res.escritas.push_back(nombreAbierta);
            }
            mesActual = mes;
            const std::string nombre = NombreTabla(carpeta, t.anyo, t.mes, identificador);
            if (fs::exists(nombre)) {
                // A refusal, or no callback, returns with completo false and error empty, which is
                // how the caller tells it from a failure. Months finished before it stay on disk
                // and in the list.
                if (!sobrescribir || !sobrescribir(nombre)) return res;
                std::error_code ec;
                // The error code keeps a failed removal from throwing; whether the table can be
                // made is decided by crear just below.
                fs::remove(nombre, ec);
            }
            if (!tabla.crear(nombre, disenyo)) {
                res.error = tabla.error();
                return res;
            }
            nombreAbierta = nombre;
        }
        // Both texts fill their 8-character fields: 5 March 2024 at 9:07:00 gives "20240305" and
        // "09:07:00".
        std::vector<std::string> r = {dos(t.anyo / 100) + dos(t.anyo % 100) + dos(t.mes) + dos(t.dia),
                                      dos(t.hora) + ":" + dos(t.minuto) + ":" + dos(t.segundo)};
        for (const auto& s : series) r.push_back(textoValor(s[j]));
        if (hayMaxima)
            for (int s = hayCodigoMaxima ? 1 : 0; s < 3; ++s) r.push_back(textoValor(maximas[static_cast<size_t>(s)][j]));
        if (!tabla.anyadir(r)) {
            res.error = tabla.error();
            return res;
        }
    }
    // The axis is not empty, so a table is open here; the loop closes a month only when the next
    // one begins, which leaves the last one to this call.
    if (!tabla.cerrar()) {
        res.error = tabla.error();
        return res;
    }
    res.escritas.push_back(nombreAbierta);
    res.completo = true;
    return res;
}

} // namespace fx::flat

namespace fx::flat {

int32_t DriverDeLista(DrivFlex* lista, int posicion) {
    TValorMultiple r;
    enviar(lista, 306, {posicion}, &r);
    if (r.ObtNumArrays() < 1) return 0;
    r.Posicionar(0);
    DrivFlex* d = fx::driverOf(r.ObtArray());
    if (d == nullptr) return 0;
    // The handle is read before the reference is dropped, since the object may be deleted by the
    // next line.
    const int32_t h = d->handle();
    if (d->DecRef()) delete d;
    return h;
}

bool EsDemandaEnW(DrivFlex* driver, int pagina, int propiedad) {
    TValorMultiple r;
    enviar(driver, 10013, {pagina, propiedad}, &r);
    int tam = 0;
    int num = 0;
    const void* d = primero(r, &tam, &num);
    if (d == nullptr || tam != 4 || num < 13) return false;
    int32_t codigo = 0;
    std::memcpy(&codigo, static_cast<const char*>(d) + 48, 4);
    if (codigo != kMaximaDemanda) return false;
    const std::string unidad = texto(driver, 10003, pagina, propiedad);
    return factorUnidad(std::string(unidad.c_str()), true).has_value();
}

bool FicheroExportable(DrivFlex* driver) {
    if (driver == nullptr) return false;
    // An energy counter qualifies on its code alone; its unit is not looked at until ExportarDBF
    // reads it. The maximum-demand text is requested only when no variable has qualified.
    for (const VariableDBF& v : RecogerVariables(driver))
        if (v.codigo != kMaximaDemanda || EsDemandaEnW(driver, v.pagina, v.propiedad)) return true;
    return driver->TipoObjeto == kTipoSTD && !texto(driver, 10001, kPaginaMaxima, kPaginaMaxima).empty();
}

MesesDBF ContarMeses(DrivFlex* driver) {
    MesesDBF m;
    const std::vector<TiempoDBF> t = tiempos(driver, 0, 0);
    if (t.empty()) return m;
    m.primero = t.front();
    m.ultimo = t.back();
    // Counts calendar months whatever the day: 30 November 2023 to 1 February 2024 gives 4. A last
    // stamp in an earlier month than the first gives 0.
    for (int y = m.primero.anyo, mes = m.primero.mes; y < m.ultimo.anyo || (y == m.ultimo.anyo && mes <= m.ultimo.mes);) {
        ++m.meses;
        if (++mes > 12) {
            mes = 1;
            ++y;
        }
    }
    return m;
}

// Names each month of the span, including months without a record, for which ExportarDBF creates
// no table.
std::vector<std::string> NombresTablas(const MesesDBF& m, const std::string& carpeta, const std::string& identificador) {
    std::vector<std::string> n;
    int y = m.primero.anyo;
    int mes = m.primero.mes;
    for (int k = 0; k < m.meses; ++k) {
        n.push_back(NombreTabla(carpeta, y, mes, identificador));
        if (++mes > 12) {
            mes = 1;
            ++y;
        }
    }
    return n;
}

std::string IdentificadorPorDefecto(const std::string& nombre) {
    // Without a point find gives npos and the limit of 4 applies. "MEDIDA.STD" gives "MEDI" and
    // "AB.STD" gives "00AB"; the zeros go in front here, unlike the "X" that IdentificadorTabla
    // appends.
    std::string s = nombre.substr(0, std::min<size_t>(nombre.find('.'), 4));
    while (s.size() < 4) s.insert(s.begin(), '0');
    return s;
}

} // namespace fx::flat
