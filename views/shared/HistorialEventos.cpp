/*
 * Turns a settings record and an event list into what the history table and export show.
 * LeerConfiguracion builds the record from a caller's words, or from the recording's definition
 * and the registry; AplicarAjustes then puts it on the list, and EventosVisibles picks the indices
 * to show through EventoVisible. The text functions and the Registro functions only read the
 * record. The view word is the shared key: its low bits choose kinds and phases, and bit 0x80
 * switches filtering, categories and columns to the three-phase rules.
 */
#include "views/shared/HistorialEventos.h"

#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/PropiedadesEventos.h"

#include <cmath>
#include <cstdio>

namespace fx::views::historial {

namespace {

constexpr const char* kSubclave = "PROPIEDADESTH";

// One decimal and '.', whatever the locale.
std::string decimal1(double v) {
    // NaN and infinity must leave here, since the digit below is cast to int.
    if (!std::isfinite(v)) return "?";
    char b[64];
    // Rounding to whole tenths first lets the carry reach the integer part: 9.96 gives 100 and
    // prints "10.0". The sign is judged after rounding, so -0.04 prints "0.0" without a minus.
    const double r = std::round(std::fabs(v) * 10);
    const bool negativo = v < 0 && r > 0;
    std::snprintf(b, sizeof b, "%s%.0f.%d", negativo ? "-" : "", std::floor(r / 10), static_cast<int>(std::fmod(r, 10)));
    return b;
}

} // namespace

std::vector<int32_t> Palabras(const AjustesEH& a) {
    return {a.nivelS, a.nivelH, a.nivelI, a.compactar, a.histeresis, a.vista};
}

// Reads six words unchecked, so r must point to at least kPalabrasAjustes of them, in the order
// Palabras writes.
AjustesEH DePalabras(const int32_t* r) { return {r[0], r[1], r[2], r[3], r[4], r[5]}; }

AjustesEH LeerConfiguracion(const std::vector<int32_t>& primera, const std::vector<int32_t>& def) {
    // A definition too short for an element gives level 0.
    auto elemento = [&def](size_t i) { return i < def.size() ? def[i] : 0; };
    AjustesEH a;
    const bool llamador = primera.size() >= static_cast<size_t>(eventos::registro::kPalabras);
    int32_t trifasico = 0;
    if (llamador) {
        a.nivelS = primera[5];
        a.nivelH = primera[6];
        a.nivelI = primera[7];
        a.compactar = primera[8];
        a.histeresis = primera[9];
        trifasico = primera[10] != 0 ? kVerTrifasicos : 0;
    } else {
        a.nivelS = elemento(8);
        a.nivelH = elemento(7);
        a.nivelI = elemento(6);
    }
    namespace st = fx::settings;
    const st::Key producto = st::Key::create(st::Scope::User, eventos::kClaveProducto);
    const st::Key propia = producto ? producto.create(kSubclave) : st::Key();
    const auto valor = eventos::LeerOEscribir;
    if (!llamador) {
        valor(producto, "COMPACTAR", a.compactar);
        valor(producto, "HISTERESIS", a.histeresis);
    }
    // 127 sets the seven low bits, so every kind and phase shows by default.
    int32_t ver = 127;
    valor(propia, "VER", ver);
    // With a caller's record, its word 10 alone decides the three-phase bit and a stored 0x80 is
    // masked off; otherwise the stored word is taken whole.
    a.vista = llamador ? (ver & 0x7F) | trifasico : ver;
    return a;
}

// Levels are tenths of a percent, so 1100, 900 and 100 mean about 110, 90 and 10. An extreme of
// 120 then needs kVerS, 95 kVerFiltrados, 50 kVerH and 5 kVerI. In the three-phase view the lowest
// band goes by Tipo instead, and a Tipo other than 'I' or 'H' passes.
bool EventoVisible(const AjustesEH& a, const CEvento& e, bool trifasico) {
    const double s = a.nivelS * 0.1, h = a.nivelH * 0.1, i = a.nivelI * 0.1, v = e.ValorExtremo;
    const auto ver = [&a](int32_t bit) { return (a.vista & bit) != 0; };
    if (v >= s && !ver(kVerS)) return false;
    if (v > i && v <= h && !ver(kVerH)) return false;
    if (v > h && v < s && !ver(kVerFiltrados)) return false;
    if (v <= i) {
        if (trifasico) {
            if (e.Tipo == 'I' && !ver(kVerI)) return false;
            if (e.Tipo == 'H' && !ver(kVerH)) return false;
        } else if (!ver(kVerI)) {
            return false;
        }
    }
    // Single-phase events with a phase outside 1-3 have no bit to hide them and are shown.
    return trifasico || e.Fase < 1 || e.Fase > 3 || ver(verFase(e.Fase));
}

// Uses the same bands as EventoVisible, so change both together; the band between sag and
// overvoltage levels gives Otro.
Categoria CategoriaEvento(const AjustesEH& a, const CEvento& e, bool trifasico) {
    const double s = a.nivelS * 0.1, h = a.nivelH * 0.1, i = a.nivelI * 0.1, v = e.ValorExtremo;
    if (v >= s) return Categoria::Sobretension;
    if (v <= i) {
        if (!trifasico || e.Tipo == 'I') return Categoria::Interrupcion;
        if (e.Tipo == 'H') return Categoria::Hueco;
        return Categoria::Otro;
    }
    return v <= h ? Categoria::Hueco : Categoria::Otro;
}

std::vector<int> FasesMostradas(const AjustesEH& a) {
    std::vector<int> f;
    if (Trifasico(a)) return f;
    for (int p = 1; p <= 3; ++p)
        if (a.vista & verFase(p)) f.push_back(p);
    return f;
}

// Hidden phases close up the columns: with phases 1 and 3 shown, phase 3 is in column 1.
int ColumnaFase(const AjustesEH& a, int fase) {
    const std::vector<int> f = FasesMostradas(a);
    for (size_t k = 0; k < f.size(); ++k)
        if (f[k] == fase) return static_cast<int>(k);
    return -1;
}

// Zero parts are dropped from one second up: 3600 gives "1 h". Below one second only milliseconds
// are written, so 0, negative and non-finite input give "0.0 ms".
std::string TextoDuracion(double x, const fx::strings::Table& t) {
    if (!std::isfinite(x) || x < 0) x = 0;
    const double entero = std::floor(x);
    const double ms = (x - entero) * 1000;
    const int64_t total = static_cast<int64_t>(entero);
    const int64_t h = total / 3600, min = (total % 3600) / 60, s = total % 60;
    const std::string tms = t.text(50560), ts = t.text(50574), tmin = t.text(50575), th = t.text(50576);
    const std::string dms = decimal1(ms) + " " + tms;
    if (x < 1) return dms;
    if (x < 60) return std::to_string(s) + " " + ts + (ms > 0 ? " " + dms : "");
    std::string r;
    if (x < 3600) {
        r = std::to_string(min) + " " + tmin;
    } else {
        r = std::to_string(h) + " " + th;
        if (min > 0) r += " " + std::to_string(min) + " " + tmin;
    }
    if (s > 0) r += " " + std::to_string(s) + " " + ts;
    if (ms > 0) r += " " + dms;
    return r;
}

std::string TextoDuracion(const CEvento& e, const fx::strings::Table& t) {
    return (e.Completo ? "" : ">") + TextoDuracion(e.Duracion * 0.001, t);
}

std::string TextoValores(const CEvento& e, char decimal) {
    auto p = [decimal](double v) {
        std::string s = decimal1(v);
        for (char& c : s)
            if (c == '.' || c == ',') c = decimal;
        return s + "%";
    };
    return p(e.ValorExtremo) + " (Vm " + p(e.ValorMedio) + ", Va " + p(e.ValorPrevio) + ")";
}

std::string TextoCompactacion(const AjustesEH& a, const fx::strings::Table& t) {
    const std::string niveles = t.text(62101) + " (" + decimal1(a.nivelS * 0.1) + "%, " + decimal1(a.nivelH * 0.1) +
                                "%, " + decimal1(a.nivelI * 0.1) + "%)";
    if (a.compactar == 0) return t.text(62142) + ", " + niveles;
    return t.text(62141) + " (" + std::to_string(a.histeresis) + " " + t.text(50560) + "), " + niveles;
}

std::string TextoDatos(const AjustesEH& a, const fx::strings::Table& t) {
    std::string r = t.text(62143) + ": ";
    const int32_t bits[4] = {kVerS, kVerH, kVerI, kVerFiltrados};
    for (int k = 0; k < 4; ++k)
        if (a.vista & bits[k]) r += t.text(62157 + k) + ", ";
    // Drops the last ", "; with no bit set it drops the ": " of the heading, also two characters.
    r.resize(r.size() - 2);
    return r;
}

std::vector<int32_t> RegistroGrafica(std::vector<int32_t> w, int nivel, int pagina, const AjustesEH& a) {
    // Cut or padded to three words, so the level is always word 3.
    w.resize(3, 0);
    w.insert(w.end(), {nivel, pagina, a.nivelS, a.nivelH, a.nivelI, a.histeresis, a.vista, a.compactar});
    return w;
}

// Words 5-10 lie where LeerConfiguracion reads a caller's record, unlike those of RegistroGrafica,
// which end in hysteresis, view and compaction.
std::vector<int32_t> RegistroExportacion(std::vector<int32_t> w, int nivel, int pagina, const AjustesEH& a) {
    w.resize(3, 0);
    w.insert(w.end(), {nivel, pagina, a.nivelS, a.nivelH, a.nivelI, a.compactar, a.histeresis,
                       a.vista > 127 ? 1 : 0});
    return w;
}

std::vector<int32_t> RegistroEvento(int32_t pagina, int32_t propiedad, int32_t driver, int evento,
                                    const AjustesEH& a) {
    return {pagina,   propiedad, driver,      0,         evento, a.nivelS, a.nivelH, a.nivelI, a.compactar,
            a.histeresis, a.vista > 127 ? 1 : 0};
}

// Hysteresis goes in before compaction, which uses it, and the three-phase events are calculated
// after the list is compacted or expanded.
void AplicarAjustes(CListaEventos& lista, const AjustesEH& a) {
    lista.SetHisteresis(a.histeresis);
    if (a.compactar != 0) lista.Compactar();
    else lista.Descompactar();
    if (Trifasico(a)) lista.CalcularTrifasicos();
    lista.Trifasico = Trifasico(a);
}

// Call AplicarAjustes first: the rules follow the list's own Trifasico flag, not the record's bit.
// Both time limits are inclusive, and events that cannot be read are skipped.
std::vector<int> EventosVisibles(const CListaEventos& lista, const AjustesEH& a, bool acotar, const TTiempo& desde,
                                 const TTiempo& hasta) {
    std::vector<int> r;
    const int n = static_cast<int>(lista.DameNumeroEventos());
    CEvento e;
    for (int i = 0; i < n; ++i) {
        if (!lista.DameEvento(i, e, false)) continue;
        if (acotar && (e.Inicio < desde || hasta < e.Inicio)) continue;
        if (EventoVisible(a, e, lista.Trifasico)) r.push_back(i);
    }
    return r;
}

} // namespace fx::views::historial
