/*
 * Stateless arithmetic and text routines, with no data kept between calls. The Plt walks a series
 * backwards from one record and answers a code besides the value. The day count turns both dates
 * into whole serial days, and an invalid date travels as an empty optional until it becomes -1.
 * The two number routines go opposite ways: double to bounded text, and decimal text to a scaled
 * integer.
 */
#include "views/shared/RutinasVista.h"

#include "framework/values/TTiempo.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace {

bool marcado(unsigned char marca, int fase) {
    if (marca & 0x01) return true;
    return fase >= 0 && fase <= 2 && (marca & (0x02 << fase)) != 0;
}

// Serial day of a date at midnight; nullopt for an invalid date.
std::optional<long long> serial(int anyo, int mes, int dia) {
    try {
        return std::llround(TTiempo(anyo, mes, dia, 0, 0, 0, -1).ObtenerFechaHora());
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

} // namespace

int CalcularPlt(int i, const double* pst, const TTiempo* tiempos, int n, const unsigned char* marcas,
                int descartar, int ventana, int fase, double* plt) {
    if (n < 1 || i < n - 1) return 0;
    TTiempo inicio = tiempos[i];
    inicio.RestarSegundos(ventana > 0 ? ventana : 0);

    double suma = 0.0;
    int m = 0;
    bool sinDato = false;
    // The k != i test keeps record i even with a window of 0. With ventana 7200 and a record each
    // 600 s, the one 7200 s back equals the start and stops the walk, leaving 12.
    for (int k = i; k >= 0; --k) {
        if (k != i && inicio >= tiempos[k]) break;
        // Tested before the no-data check, so a marked record answers 2 even when its value is
        // missing.
        if (descartar == 1 && marcas != nullptr && marcado(marcas[k], fase)) return 2;
        // A missing measurement cubed would swamp the window.
        if (pst[k] == kSinDato) {
            sinDato = true;
            continue;
        }
        suma += pst[k] * pst[k] * pst[k];
        ++m;
    }
    if (m == 0) return 3;
    *plt = std::cbrt(suma / m);
    return (m == n && !sinDato) ? 1 : 3;
}

int DiasEntreFechas(int anyoFin, int mesFin, int diaFin, int anyoInicio, int mesInicio, int diaInicio) {
    const auto fin = serial(anyoFin, mesFin, diaFin);
    const auto inicio = serial(anyoInicio, mesInicio, diaInicio);
    if (!fin || !inicio) return -1;
    const long long dias = *fin - *inicio;
    return dias < 0 ? -1 : static_cast<int>(dias);
}

std::string FormatearValor(double valor, int decimales) {
    constexpr double kLimite = 1.23456789e13;
    if (valor == kSinDato || std::isnan(valor) || valor >= kLimite || valor <= -kLimite) return "?";
    int d = decimales;
    if (d < 0 || d > 15)
        d = 0;
    else if (d > 9)
        d = 9;
    return fx::numbers::formatFixed(valor, d);
}

int32_t fx::views::valorEscalado(std::string_view texto, int potencia) {
    constexpr int64_t kMaximo = INT32_MAX;
    int64_t valor = 0;
    int decimales = -1; // digits taken after the separator; -1 before it
    // "12,5" with potencia 2 gives 125 here and 1250 after the padding loop; "1.239" stops taking
    // digits at 123.
    for (const char c : texto) {
        if ((c == ',' || c == '.') && decimales < 0) {
            decimales = 0;
            continue;
        }
        if (c < '0' || c > '9') break;
        if (decimales >= potencia) continue; // truncated
        valor = std::min(valor * 10 + (c - '0'), kMaximo);
        if (decimales >= 0) ++decimales;
    }
    for (int k = decimales < 0 ? 0 : decimales; k < potencia; ++k)
        valor = std::min(valor * 10, kMaximo);
    return static_cast<int32_t>(valor);
}
