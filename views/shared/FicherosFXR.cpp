/*
 * Parses, writes and applies two tables of comma-separated numbers, duration intervals and voltage
 * bands. LectorFXR takes one field at a time; the helpers entero, real and cuenta add the range
 * and delimiter rules and turn a breach into a negative value, which the Leer functions answer as
 * false. These fill the caller's vector as they go, so after a failure its size tells which row
 * was bad, and the error text uses that. The writers build the full text before GuardarTexto
 * stores it, and the Clasificar functions work on the parsed rows alone.
 */
#include "views/shared/FicherosFXR.h"

#include "platform/files.h"

#include <charconv>
#include <cmath>

namespace fx::views::fxr {

namespace {

constexpr size_t kCaracteres = 20; // a field that reaches this many is invalid
constexpr double kMultiplicadores[kUnidades] = {1, 1000, 60000, 3600000, 86400000};

// Text mode: CR LF is one line feed.
std::string sinRetornos(std::string_view bytes) {
    std::string s;
    s.reserve(bytes.size());
    // Only a CR right before a line feed goes; a lone one stays and makes LeerNumero refuse its
    // field.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            s.push_back(bytes[i]);
    return s;
}

// A field that must hold an integer of at least 0 (and at most `maximo`) and end as asked: the integer, else -1.
// fin: 0 ended by ",", 1 by the line feed, 2 either.
int32_t entero(LectorFXR& l, int fin, double maximo = INT32_MAX) {
    // Needs a starting value because LeerNumero leaves it alone when the field is invalid.
    bool finLinea = false;
    const double v = l.LeerNumero(finLinea);
    if (v < 0 || v > maximo || (fin == 0 && finLinea) || (fin == 1 && !finLinea))
        return -1;
    // The fraction is cut off after the range check: 2.7 reads as 2, but a unit of 4.5 is refused
    // against its maximum of 4.
    return static_cast<int32_t>(std::trunc(v));
}

double real(LectorFXR& l, int fin) {
    bool finLinea = false;
    const double v = l.LeerNumero(finLinea);
    // Callers pass 0 or 2 here; unlike entero, this has no test for a field that must end the
    // line.
    if (v < 0 || (fin == 0 && finLinea))
        return -1;
    return v;
}

// The count: above 0 and ended by ",".
int32_t cuenta(LectorFXR& l) {
    const int32_t n = entero(l, 0);
    return n > 0 && n <= kFilasMaximas ? n : -1;
}

std::string leerFichero(const char* nombre, bool& bien, std::string& ruta, std::string* error) {
    ruta = fx::files::readableFile(nombre);
    auto bytes = ruta.empty() ? std::nullopt : fx::files::readAll(ruta);
    bien = bytes.has_value();
    if (!bien && error) {
        // The reason is asked for only when there is a path; an empty reason, for either cause,
        // gives the message that there is no file.
        const std::string porque = ruta.empty() ? std::string() : fx::files::unreadableReason(ruta);
        *error = porque.empty() ? "There is no file " + std::string(nombre) + " in " + fx::files::dataFolder() +
                                      " nor in " + fx::files::programFolder() + "."
                                : "The file " + ruta + " cannot be read (" + porque + ").";
    }
    return bytes ? *bytes : std::string();
}

// Why a file that was read is not of the format: its count, or the first row that cannot be read.
std::string noEsDelFormato(const std::string& ruta, std::string_view bytes, size_t leidas) {
    // The count is read afresh to tell the two causes apart: if it is good, the failure lies in
    // the row after those read, so 3 rows read name row 4.
    LectorFXR l(bytes);
    const int32_t n = cuenta(l);
    const std::string motivo =
        n < 0 ? "it does not begin with a count of rows from 1 to " + std::to_string(kFilasMaximas)
              : "row " + std::to_string(leidas + 1) + " of its " + std::to_string(n) + " cannot be read";
    return "The file " + ruta + " cannot be used: " + motivo + ".";
}

void numero(std::string& s, int64_t v) { s += std::to_string(v); }

} // namespace

// The byte-order mark is cut off before any field is read, since its bytes are not digits and
// would make the count invalid.
LectorFXR::LectorFXR(std::string_view bytes)
    : bytes_(sinRetornos(bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes)) {}

double LectorFXR::LeerNumero(bool& finLinea) {
    std::string campo;
    while (pos_ < bytes_.size()) {
        const char c = bytes_[pos_++];
        if (c == ',' || c == '\n') {
            // Only an empty field at a line feed ends here; one before a comma goes on with `v` at
            // 0.
            if (campo.empty() && c == '\n') {
                finLinea = true;
                return -2;
            }
            double v = 0;
            if (!campo.empty()) {
                // from_chars reads "." as the decimal point in any locale, and `fin` is not looked
                // at, so "1.2.3" gives 1.2.
                const auto [fin, ec] = std::from_chars(campo.data(), campo.data() + campo.size(), v);
                if (ec != std::errc())
                    v = 0; // "." alone
            }
            // Refusing larger values here keeps the cast to int32_t in entero within range.
            if (v > INT32_MAX)
                return -1;
            finLinea = c == '\n';
            return v;
        }
        if ((c < '0' || c > '9') && c != '.')
            return -1;
        campo.push_back(c);
        if (campo.size() >= kCaracteres)
            return -1;
    }
    return -1; // the file ended inside the field
}

bool LeerIntervalos(std::string_view bytes, std::vector<Intervalo>& filas) {
    filas.clear();
    LectorFXR l(bytes);
    const int32_t n = cuenta(l);
    if (n < 0)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        Intervalo x;
        x.desde = entero(l, 0);
        // The chain reads the fields in file order and stops at the first bad one. The share may
        // end either way, because the rows follow each other on one line and only the last meets
        // the line feed.
        if (x.desde < 0 || (x.unidadDesde = entero(l, 0, kUnidades - 1)) < 0 || (x.hasta = entero(l, 0)) < 0 ||
            (x.unidadHasta = entero(l, 0, kUnidades - 1)) < 0 || (x.porcentaje = entero(l, 2)) < 0)
            return false;
        filas.push_back(x);
    }
    return true;
}

bool LeerUmbrales(std::string_view bytes, std::vector<Banda>& bandas) {
    bandas.clear();
    LectorFXR l(bytes);
    const int32_t n = cuenta(l);
    if (n < 0)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const double inferior = real(l, 0);
        // After a bad lower bound the upper one is not read, and the same test below refuses the
        // row.
        const double superior = inferior < 0 ? -1 : real(l, 2);
        if (superior < 0)
            return false;
        // The file holds hundredths of a percent: 9000 becomes 90 %.
        bandas.push_back({inferior * 0.01, superior * 0.01});
    }
    return true;
}

bool LeerIntervalos(std::vector<Intervalo>& filas, std::string* error) {
    bool bien = false;
    std::string ruta;
    const std::string bytes = leerFichero(kIntervalos, bien, ruta, error);
    // Cleared before the check on `bien`, so that an unreadable file leaves none of the caller's
    // old rows.
    filas.clear();
    if (!bien) return false;
    if (LeerIntervalos(bytes, filas)) return true;
    if (error) *error = noEsDelFormato(ruta, bytes, filas.size());
    return false;
}

bool LeerUmbrales(std::vector<Banda>& bandas, std::string* error) {
    bool bien = false;
    std::string ruta;
    const std::string bytes = leerFichero(kUmbrales, bien, ruta, error);
    bandas.clear();
    if (!bien) return false;
    if (LeerUmbrales(bytes, bandas)) return true;
    if (error) *error = noEsDelFormato(ruta, bytes, bandas.size());
    return false;
}

std::string AvisoLeidas(const std::string& error, size_t leidas, bool intervalos) {
    return error + "\nThe " + std::to_string(leidas) + (intervalos ? " interval(s)" : " band(s)") +
           " read before it are shown; OK writes only these into the file.";
}

// One row from 0 to 20 ms with a share of 50 gives "1,0,0,20,0,50" and the line end.
std::string TextoIntervalos(const std::vector<Intervalo>& filas) {
    std::string s;
    numero(s, int64_t(filas.size()));
    s += ',';
    for (size_t i = 0; i < filas.size(); ++i) {
        const Intervalo& x = filas[i];
        for (const int32_t v : {x.desde, x.unidadDesde, x.hasta, x.unidadHasta}) {
            numero(s, v);
            s += ',';
        }
        numero(s, x.porcentaje);
        s += i + 1 < filas.size() ? "," : "\r\n";
    }
    return s;
}

std::string TextoUmbrales(const std::vector<std::pair<int32_t, int32_t>>& bandas) {
    std::string s;
    numero(s, int64_t(bandas.size()));
    if (bandas.empty())
        return s + ",";
    // Each number brings its own comma in front, so the count is written without one and the last
    // bound meets the line end directly.
    for (const auto& [inferior, superior] : bandas) {
        s += ',';
        numero(s, inferior);
        s += ',';
        numero(s, superior);
    }
    return s + "\r\n";
}

std::string TextoUmbralesGrafica(int32_t nivelS, int32_t nivelH, int32_t nivelI, bool verS, bool verH, bool verI) {
    // From the top down: each shown kind's level starts a band, which ends where the band above starts.
    std::vector<int64_t> limites{99990};
    // Tenths become hundredths of a percent. Levels 1100, 900 and 100, all shown, give the limits
    // 99990, 11000, 9000, 1000 and 0, and so the text
    // "4,11000,99990,9000,11000,1000,9000,0,1000,". A hidden kind adds no limit, and its range
    // falls to the band above.
    for (const auto& [nivel, ver] : {std::pair{nivelS, verS}, std::pair{nivelH, verH}, std::pair{nivelI, verI}})
        if (ver)
            limites.push_back(int64_t(nivel) * 10);
    limites.push_back(0);
    std::string s;
    // Each band lies between two neighbouring limits, so there is one band fewer than limits.
    numero(s, int64_t(limites.size() - 1));
    s += ',';
    for (size_t i = 1; i < limites.size(); ++i) {
        numero(s, limites[i]);
        s += ',';
        numero(s, limites[i - 1]);
        s += ',';
    }
    return s + "\r\n";
}

bool GuardarTexto(const char* fichero, const std::string& texto, std::string* error) {
    const std::string ruta = fx::files::dataFile(fichero);
    // An empty path means that there is no data folder to write to.
    if (ruta.empty()) {
        if (error)
            *error = "no data folder";
        return false;
    }
    return fx::files::writeAtomic(ruta, texto, 0644, error);
}

bool GuardarIntervalos(const std::vector<Intervalo>& filas, std::string* error) {
    return GuardarTexto(kIntervalos, TextoIntervalos(filas), error);
}

bool GuardarUmbrales(const std::vector<std::pair<int32_t, int32_t>>& bandas, std::string* error) {
    return GuardarTexto(kUmbrales, TextoUmbrales(bandas), error);
}

double ConvertirDuracion(double valor, int unidad, bool segundos) {
    if (unidad < 0 || unidad >= kUnidades)
        return 0;
    // 2 minutes give 2 × 60000 = 120000 ms, or 120 when seconds are asked for.
    return valor * kMultiplicadores[unidad] * (segundos ? 0.001 : 1);
}

int ClasificarDuracion(const std::vector<Intervalo>& filas, double duracion_ms) {
    for (size_t i = 0; i < filas.size(); ++i) {
        const Intervalo& x = filas[i];
        if (ConvertirDuracion(x.desde, x.unidadDesde, false) <= duracion_ms &&
            duracion_ms < ConvertirDuracion(x.hasta, x.unidadHasta, false))
            return int(i);
    }
    // Reached when no row holds the duration. One in a gap below the last row's lower bound still
    // gets -1.
    if (!filas.empty() && ConvertirDuracion(filas.back().desde, filas.back().unidadDesde, false) <= duracion_ms)
        return int(filas.size()) - 1;
    return -1;
}

int ClasificarValor(const std::vector<Banda>& bandas, double valor) {
    for (size_t i = 0; i < bandas.size(); ++i)
        if (bandas[i].inferior <= valor && valor < bandas[i].superior)
            return int(i);
    return -1;
}

} // namespace fx::views::fxr
