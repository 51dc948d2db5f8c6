/*
 * Answers small questions for the chart windows from constant tables and plain arithmetic: lowest
 * height, step text, grouping buttons, interval arrows, unit equality, colours and line types. No
 * state is kept between calls, so they may be made in any order. An index or text that cannot be
 * used comes back as nullopt, except a desk colour, which is passed through.
 */
#include "views/shared/ReglasGrafica.h"

#include "platform/numbers.h"

namespace fx::graphs {

namespace {

constexpr int32_t rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

constexpr int32_t kSerie[16] = {rgb(0, 0, 0),       rgb(255, 0, 0),     rgb(0, 255, 0),     rgb(0, 0, 255),
                                rgb(128, 128, 128), rgb(192, 192, 192), rgb(255, 255, 255), rgb(255, 255, 0),
                                rgb(255, 0, 255),   rgb(0, 255, 255),   rgb(128, 0, 128),   rgb(0, 128, 0),
                                rgb(0, 128, 128),   rgb(128, 128, 0),   rgb(128, 0, 0),     rgb(0, 0, 128)};
// The series colours with a dark grey put in at 4, which shifts the rest by one: white is 6 in
// kSerie and 7 here, so an index of one table must not be used in the other.
constexpr int32_t kEscritorio[17] = {
    rgb(0, 0, 0),       rgb(255, 0, 0),     rgb(0, 255, 0),     rgb(0, 0, 255),   rgb(80, 80, 80),
    rgb(128, 128, 128), rgb(192, 192, 192), rgb(255, 255, 255), rgb(255, 255, 0), rgb(255, 0, 255),
    rgb(0, 255, 255),   rgb(128, 0, 128),   rgb(0, 128, 0),     rgb(0, 128, 128), rgb(128, 128, 0),
    rgb(128, 0, 0),     rgb(0, 0, 128)};
constexpr int32_t kLineas[7] = {0, 5, 6, 1, 2, 3, 4};

// The name of the next finer period (Group) and the next coarser one (Ungroup).
constexpr int kMonths = 50058, kWeeks = 50059, kDays = 50060, kHours = 50061;

} // namespace

int AlturaMinima(int ancho) {
    if (ancho < 200) return 150;
    if (ancho > 1000) return 320;
    // A straight line that meets both limits; multiplying before dividing keeps the slope in
    // integers: 600 gives 150 + 400 * 170 / 800 = 235.
    return 150 + (ancho - 200) * 170 / 800;
}

std::optional<int> PasoDeTexto(std::string_view texto) {
    for (const char c : texto)
        if (c < '0' || c > '9') return std::nullopt;
    // The limit counts characters, so "0010" is refused too and the largest result is 999.
    if (texto.size() > 3) return std::nullopt;
    return texto.empty() ? 0 : fx::numbers::leadingInt(texto);
}

// The two button actions step from the current level; another action is itself the new level and
// is not sent. Group at kDias gives kHoras, sent, with Group off and the Ungroup hint naming days.
Agrupacion CambiarAgrupacion(int accion, int nivel) {
    Agrupacion a;
    if (nivel == kSinNiveles) {
        a.nivel = kSinNiveles;
        return a;
    }
    a.group = a.ungroup = true;
    if (accion == kDesagruparBoton) {
        a.nivel = nivel == kMeses ? kSinAgrupar : nivel - 1;
        a.enviar = true;
    } else if (accion == kAgruparBoton) {
        a.nivel = nivel >= kSinAgrupar ? kMeses : nivel + 1;
        a.enviar = true;
    } else {
        a.nivel = accion;
    }
    // Buttons are judged by the new level, and the hints below by the buttons, so these steps keep
    // their order.
    if (a.nivel >= kSinAgrupar) a.ungroup = false;
    if (a.nivel == kHoras) a.group = false;
    if (a.group) {
        static constexpr int kFino[] = {kWeeks, kDays, kHours, 0, kMonths, kMonths};
        if (a.nivel >= 0 && a.nivel <= 5 && kFino[a.nivel] != 0) {
            a.hintGroup[0] = 50068;
            a.hintGroup[1] = kFino[a.nivel];
        }
    }
    if (a.ungroup) {
        if (a.nivel == kMeses) {
            a.hintUngroup[0] = 50062;
        } else if (a.nivel >= 1 && a.nivel <= 3) {
            static constexpr int kGrueso[] = {0, kMonths, kWeeks, kDays};
            a.hintUngroup[0] = 62020;
            a.hintUngroup[1] = kGrueso[a.nivel];
        }
    }
    return a;
}

Navegacion HabilitarIntervalos(int numIntervalos, int intervalo, int ultimoIntervalo) {
    Navegacion n;
    if (numIntervalos < 2) return Navegacion{false, false, false, false};
    if (intervalo == 0) n.previous = n.previousRudo = false;
    if (intervalo == ultimoIntervalo) n.next = n.nextRudo = false;
    return n;
}

bool MismaUnidad(std::string_view a, std::string_view b) {
    // Percent units match on their second character alone: "%V" equals "%Vn", while a bare "%"
    // equals only itself.
    if (a.size() > 1 && b.size() > 1 && a[0] == '%' && b[0] == '%' && a[1] == b[1]) return true;
    return a == b;
}

std::optional<int32_t> ColorSerie(int indice) {
    if (indice < 0 || indice > 15) return std::nullopt;
    return kSerie[indice];
}

int32_t ColorEscritorio(int indice) {
    return indice >= 0 && indice <= 16 ? kEscritorio[indice] : indice;
}

std::optional<int32_t> TipoLinea(int indice) {
    if (indice < 0 || indice > 6) return std::nullopt;
    return kLineas[indice];
}

} // namespace fx::graphs
