#include "views/shared/RutinasEstudio.h"

#include "framework/values/TTiempo.h"
#include "views/shared/LectorTexto.h"

#include <cmath>
#include <stdexcept>

namespace {

// Serial day of the Monday of the date's week.
long long lunesDe(int anyo, int mes, int dia) {
    const TTiempo t(anyo, mes, dia, 0, 0, 0, -1);
    return std::llround(t.ObtenerFechaHora()) - TTiempo::ObtenerDiaSemana(anyo, mes, dia);
}

} // namespace

int32_t SemanasEntreFechas(int anyoFin, int mesFin, int diaFin, int anyoInicio, int mesInicio, int diaInicio) {
    long long inicio = 0, fin = 0;
    try {
        inicio = lunesDe(anyoInicio, mesInicio, diaInicio);
        fin = lunesDe(anyoFin, mesFin, diaFin);
    } catch (const std::invalid_argument&) {
        return 1;
    }
    if (fin < inicio) return 1;
    return static_cast<int32_t>((fin - inicio) / 7 + 1);
}

int32_t SiguienteMarca(int inicio, const uint8_t* marcas, int numero, uint8_t valor) {
    if (!marcas) return numero;
    for (int i = inicio < 0 ? 0 : inicio + 1; i < numero; ++i)
        if (marcas[i] == valor) return i;
    return numero;
}

int32_t ContarMarcas(const uint8_t* marcas, int numero) {
    int32_t n = 0;
    for (int i = 0; marcas && i < numero; ++i)
        if (marcas[i] != 0) ++n;
    return n;
}

bool QuitarNombreFichero(std::string& ruta) {
    const size_t p = ruta.find_last_of("\\/");
    if (p == std::string::npos) return false;
    ruta.resize(p + 1);
    return true;
}

bool SaltarLineasTexto(LectorTexto& fichero, int n) {
    int leidas = 0;
    uint8_t b = 0;
    while (leidas < n && fichero.Leer(b))
        if (b == '\n') ++leidas;
    return leidas == n;
}

namespace {

// Stores bytes until a line end (or, with `coma`, a ','), which is read and not stored, or until n are stored,
// when the next byte is read and dropped. True, with the text terminated, when a line end or ',' ended it.
bool leerHasta(LectorTexto& fichero, char* buffer, int n, bool coma) {
    const auto fin = [coma](uint8_t b) { return b == '\n' || (coma && b == ','); };
    int guardados = 0;
    uint8_t b = 0;
    bool leido = fichero.Leer(b);
    while (leido && !fin(b) && guardados < n) {
        buffer[guardados++] = static_cast<char>(b);
        leido = fichero.Leer(b);
    }
    if (!leido || !fin(b)) return false;
    buffer[guardados] = '\0';
    return true;
}

} // namespace

bool LeerCampoTexto(LectorTexto& fichero, char* buffer, int n) {
    return leerHasta(fichero, buffer, n, true);
}

bool LeerLinea(LectorTexto& fichero, char* buffer, int n) {
    return leerHasta(fichero, buffer, n, false);
}
