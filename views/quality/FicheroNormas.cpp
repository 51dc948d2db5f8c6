/*
 * Reads and rewrites a text file of seven-line records, which are found by counting lines. Reading
 * by position skips whole records; searching by name reads the first two lines of a record and
 * skips the other five. Saving and deleting hand ReescribirTexto a function that builds the new
 * content from the old, record after record, and refuses the change by returning false. A record
 * must keep its seven lines, or those after it are read out of step.
 */
#include "views/quality/FicheroNormas.h"

#include "platform/files.h"
#include "views/shared/LectorTexto.h"
#include "views/shared/RutinasEstudio.h"

#include <optional>

namespace {

constexpr const char* kLineaFin = "\r\n";
constexpr int kMaxLineaValores = 1024;

// The text up to the first ',' (a line's field 0).
std::string campo0(const char* linea) {
    const std::string s(linea);
    return s.substr(0, s.find(','));
}

std::string unir(const std::vector<std::string>& campos) {
    std::string s;
    for (size_t i = 0; i < campos.size(); ++i)
        s += (i ? "," : "") + campos[i];
    return s;
}

// Reverse of unir: splits the next line at its commas and keeps empty fields, so a,,b gives three
// fields and an empty line gives one. Fails when the line cannot be read or a field is longer than
// kMaxCampoNorma; the number of fields is not checked here.
bool campos(LectorTexto& f, std::vector<std::string>& out) {
    std::string linea(kMaxLineaValores + 1, '\0');
    if (!LeerLinea(f, linea.data(), kMaxLineaValores)) return false;
    // Cuts the buffer at its terminator; the zero characters after it would otherwise end up in
    // the last field.
    linea.resize(std::char_traits<char>::length(linea.c_str()));
    out.clear();
    size_t desde = 0;
    for (;;) {
        const size_t coma = linea.find(',', desde);
        out.push_back(linea.substr(desde, coma == std::string::npos ? std::string::npos : coma - desde));
        if (out.back().size() > kMaxCampoNorma) return false;
        if (coma == std::string::npos) return true;
        desde = coma + 1;
    }
}

// Lines 1 and 2 of the next record: the lock flag's text and the name.
bool cabecera(LectorTexto& f, std::string& bloqueo, std::string& nombre) {
    char l1[kMaxCampoNorma + 1], l2[kMaxCampoNorma + 1];
    if (!LeerLinea(f, l1, kMaxCampoNorma) || !LeerLinea(f, l2, kMaxCampoNorma)) return false;
    bloqueo = campo0(l1);
    nombre = campo0(l2);
    return true;
}

} // namespace

// Fields go out unescaped, in the order LeerNorma reads them, so they must hold no comma or line
// end: a description a,b comes back as a.
std::string RegistroNorma(const Norma& n) {
    std::string s;
    for (const std::string& l : {n.bloqueo, n.nombre, n.descripcion, unir(n.tension), unir(n.flicker),
                                 unir(n.armonicos), unir(n.desequilibrio)})
        s += l + kLineaFin;
    return s;
}

bool LeerNorma(int indice, Norma& n) {
    std::optional<LectorTexto> f = LectorTexto::Abrir(fx::files::readableFile(kFicheroNormas));
    if (!f || indice < 0 || !SaltarLineasTexto(*f, kLineasNorma * indice)) return false;
    Norma r;
    char l1[kMaxCampoNorma + 1], l2[kMaxCampoNorma + 1], l3[kMaxDescripcion + 1];
    if (!LeerLinea(*f, l1, kMaxCampoNorma) || !LeerLinea(*f, l2, kMaxCampoNorma) ||
        !LeerLinea(*f, l3, kMaxDescripcion))
        return false;
    r.bloqueo = campo0(l1);
    r.nombre = campo0(l2);
    r.descripcion = campo0(l3);
    if (!campos(*f, r.tension) || !campos(*f, r.flicker) || !campos(*f, r.armonicos) ||
        !campos(*f, r.desequilibrio))
        return false;
    // n is assigned only after all seven lines were read, so a failed call leaves the caller's
    // record as it was.
    n = std::move(r);
    return true;
}

bool ExisteNorma(const std::string& nombre) {
    std::optional<LectorTexto> f = LectorTexto::Abrir(fx::files::readableFile(kFicheroNormas));
    while (f && !f->AlFinal()) {
        std::string bloqueo, n;
        if (!cabecera(*f, bloqueo, n)) return false;
        if (n == nombre) return true;
        if (!SaltarLineasTexto(*f, kLineasNorma - 2)) return false;
    }
    return false;
}

bool GuardarNorma(const std::string& nombre, const std::string& registro, std::string& error) {
    return ReescribirTexto(
        kFicheroNormas,
        [&](LectorTexto* viejo, std::string& nuevo, std::string& e) {
            bool escrito = false;
            while (viejo && !viejo->AlFinal()) {
                std::string bloqueo, n;
                if (!cabecera(*viejo, bloqueo, n)) return e = kNormasDanyadas, false;
                if (n == nombre) {
                    // registro brings all seven lines, so the five that remain of the old record
                    // are passed over to reach the next header.
                    if (!SaltarLineasTexto(*viejo, kLineasNorma - 2)) return e = kNormasDanyadas, false;
                    nuevo += registro;
                    escrito = true;
                } else {
                    // cabecera kept just the text before the first comma, so these two lines are
                    // put together again while the other five are copied.
                    nuevo += bloqueo + kLineaFin + n + kLineaFin;
                    if (!CopiarLineasTexto(*viejo, nuevo, kLineasNorma - 2)) return e = kNormasDanyadas, false;
                }
            }
            if (!escrito) nuevo += registro;
            return true;
        },
        error);
}

Borrado BorrarNorma(int indice, std::string& error) {
    // Carries the outcome out of the function below, as ReescribirTexto itself returns only
    // success or failure.
    Borrado r = Borrado::NoExiste;
    const bool ok = ReescribirTexto(
        kFicheroNormas,
        [&](LectorTexto* viejo, std::string& nuevo, std::string&) {
            for (int i = 0; viejo && !viejo->AlFinal(); ++i) {
                if (i != indice) {
                    CopiarLineasTexto(*viejo, nuevo, kLineasNorma);
                    continue;
                }
                std::string resto;
                CopiarLineasTexto(*viejo, resto, kLineasNorma);
                if (!resto.empty() && resto[0] == '0') {
                    r = Borrado::Bloqueada;
                    return false;
                }
                r = Borrado::Borrada;
            }
            // An index that matched no record, negative or past the end, refuses the rewrite.
            return r == Borrado::Borrada;
        },
        error);
    if (ok) return Borrado::Borrada;
    // Borrada at this point means that the record was found and left out but the rewrite then
    // failed; otherwise r already tells the reason.
    return r == Borrado::Borrada ? Borrado::Fallo : r;
}
