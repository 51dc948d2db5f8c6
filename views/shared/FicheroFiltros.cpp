/*
 * Reads and rewrites a text file of three-line records in one forward walk, with the reader's
 * position as the state its functions share. The searches and walks start on a name line, and a
 * match in BuscarFiltro leaves the two value lines next, ready for LeerLineaFiltro. Saving and
 * deleting use the same walk, which builds the whole new text in memory and reports damage through
 * the error string.
 */
#include "views/shared/FicheroFiltros.h"

#include "platform/files.h"
#include "platform/numbers.h"
#include "views/shared/LectorTexto.h"
#include "views/shared/RutinasEstudio.h"

#include <optional>

namespace {

constexpr const char* kLineaFin = "\r\n";
constexpr const char* kFicheroDanyado = "Bad harmonics filters file";

bool saltarLinea(LectorTexto& f) {
    return SaltarLineasTexto(f, 1);
}

// The file walked record by record into `nuevo`: each record named `nombre` becomes `registro` (or nothing when
// it is null); a missing file gives an empty walk.
bool reescribir(LectorTexto* viejo, const std::string& nombre, const std::string* registro, std::string& nuevo,
                std::string& error) {
    // Still false at the end of the walk, it makes a save append its record; with a null `viejo`
    // the loop is skipped and the text is that record alone.
    bool encontrado = false;
    while (viejo && !viejo->AlFinal()) {
        char linea[kMaxNombreFiltro + 1];
        if (!LeerLinea(*viejo, linea, kMaxNombreFiltro)) {
            error = kFicheroDanyado;
            return false;
        }
        if (nombre == linea) {
            // The name line is already read, so the two value lines must be passed for the next
            // round to start on a name.
            if (!SaltarLineasTexto(*viejo, 2)) {
                error = kFicheroDanyado;
                return false;
            }
            if (registro) nuevo += *registro;
            encontrado = true;
        } else {
            // `linea` comes without its line end; CopiarRestoFiltro writes that first.
            nuevo += linea;
            if (!CopiarRestoFiltro(*viejo, nuevo)) {
                error = kFicheroDanyado;
                return false;
            }
        }
    }
    if (registro && !encontrado) nuevo += *registro;
    return true;
}

} // namespace

double LeerValor(LectorTexto& f, bool& finLinea) {
    std::string texto;
    uint8_t c = 0;
    // The bound lets a 20th character in, so that the check after the loop can tell a value that
    // is too long from one of 19 that its delimiter ended.
    while (texto.size() <= kMaxValorFiltro) {
        if (!f.Leer(c)) return -1;
        if (c == '\n') {
            finLinea = true;
            if (texto.empty()) return -2;
            break;
        }
        if (c == ',') {
            finLinea = false;
            break;
        }
        if ((c < '0' || c > '9') && c != '.') return -1;
        texto += static_cast<char>(c);
    }
    if (texto.size() > kMaxValorFiltro) return -1;
    return fx::numbers::leadingDouble(texto);
}

bool CopiarRestoFiltro(LectorTexto& entrada, std::string& salida) {
    salida += kLineaFin;
    return CopiarLineasTexto(entrada, salida, 2);
}

bool LeerLineaFiltro(LectorTexto& f, int maximo, bool thdConComa, LineaFiltro& linea) {
    linea = LineaFiltro();
    uint8_t tipo = 0, coma = 0;
    if (!f.Leer(tipo) || !f.Leer(coma)) return false;
    linea.tipo = static_cast<char>(tipo);
    bool fin = false;
    linea.thd = LeerValor(f, fin);
    if (linea.thd == -1 || linea.thd == -2 || (thdConComa && fin)) {
        linea.thd = -1;
        return false;
    }
    // With `maximo` 2, the line "1,5,3,4,6" gives THD/d 5 and harmonics 3 and 4; the loop then
    // stops with `fin` false and the 6 is left for the final skip.
    while (!fin && static_cast<int>(linea.armonicos.size()) < maximo) {
        const double v = LeerValor(f, fin);
        if (v == -1) {
            linea.thd = -1;
            return false;
        }
        // A comma right before the line end is no damage: the values so far stand, and `fin` is
        // already true.
        if (v == -2) break;
        linea.armonicos.push_back(v);
    }
    // When `fin` is true the line end has been consumed, and skipping again would swallow the next
    // line.
    return fin || saltarLinea(f);
}

Busqueda BuscarFiltro(LectorTexto& f, const std::string& nombre) {
    while (!f.AlFinal()) {
        char linea[kMaxNombreFiltro + 1];
        if (!LeerLinea(f, linea, kMaxNombreFiltro)) return Busqueda::Danyado;
        if (nombre == linea) return Busqueda::Encontrado;
        if (!SaltarLineasTexto(f, 2)) return Busqueda::Danyado;
    }
    return Busqueda::NoEsta;
}

std::vector<FiltroListado> LeerFiltros(const std::string& fichero, bool& completo, std::string* error) {
    std::vector<FiltroListado> filtros;
    std::string porque;
    std::optional<LectorTexto> f = LectorTexto::AbrirDatos(fichero, porque);
    completo = porque.empty();
    if (error) *error = porque;
    while (f && !f->AlFinal()) {
        char linea[kMaxNombreFiltro + 1];
        uint8_t tipo = 0;
        // The kind is the first character of the voltage line, so the two skips pass the rest of
        // that line and the current line.
        if (!LeerLinea(*f, linea, kMaxNombreFiltro) || !f->Leer(tipo) || !SaltarLineasTexto(*f, 2)) {
            completo = false;
            break;
        }
        filtros.push_back({linea, static_cast<char>(tipo)});
    }
    return filtros;
}

bool ExisteFiltro(const std::string& fichero, const std::string& nombre) {
    std::optional<LectorTexto> f = LectorTexto::Abrir(fx::files::readableFile(fichero));
    // A file that is damaged before the name is reached answers false, just like one without the
    // name.
    return f && BuscarFiltro(*f, nombre) == Busqueda::Encontrado;
}

std::string RegistroFiltro(const std::string& nombre, const std::string& lineaVn, const std::string& lineaIn) {
    return nombre + kLineaFin + lineaVn + kLineaFin + lineaIn + kLineaFin;
}

bool GuardarFiltro(const std::string& fichero, const std::string& nombre, const std::string& registro,
                   std::string& error) {
    return ReescribirTexto(
        fichero,
        [&](LectorTexto* viejo, std::string& nuevo, std::string& e) {
            return reescribir(viejo, nombre, &registro, nuevo, e);
        },
        error);
}

bool EliminarFiltro(const std::string& fichero, const std::string& nombre, std::string& error) {
    return ReescribirTexto(
        fichero,
        [&](LectorTexto* viejo, std::string& nuevo, std::string& e) {
            // The null record makes the walk drop each match; it also succeeds when nothing
            // matches.
            return reescribir(viejo, nombre, nullptr, nuevo, e);
        },
        error);
}
