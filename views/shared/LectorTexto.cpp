/*
 * Loads a text data file whole, serves it byte by byte, and rewrites such files in one go. The
 * constructor fixes the readable span from pos_ to fin_, and Leer only moves pos_ forward inside
 * it. AbrirDatos and ReescribirTexto both open through abrirSinPerder, which leaves error empty
 * for a missing file and fills it for an unreadable one. During a rewrite the callback builds the
 * new content in memory before writeAtomic is called.
 */
#include "views/shared/LectorTexto.h"

#include "platform/files.h"

#include <utility>

namespace {
constexpr char kCtrlZ = 26;
constexpr std::string_view kMarcaOrden = "\xEF\xBB\xBF"; // what Windows Notepad writes first
} // namespace

LectorTexto::LectorTexto(std::string bytes) : bytes_(std::move(bytes)) {
    const size_t z = bytes_.find(kCtrlZ);
    fin_ = z == std::string::npos ? bytes_.size() : z;
    // Before record 1's lock flag it would unlock the record.
    if (std::string_view(bytes_).substr(0, fin_).starts_with(kMarcaOrden)) pos_ = kMarcaOrden.size();
}

std::optional<LectorTexto> LectorTexto::Abrir(const std::string& ruta) {
    std::optional<std::string> b = fx::files::readAll(ruta);
    if (!b) return std::nullopt;
    return LectorTexto(std::move(*b));
}

namespace {
// A file that is there but cannot be read is not an empty one: what it holds must neither look absent nor be
// lost by the next save.
std::optional<LectorTexto> abrirSinPerder(const std::string& ruta, std::string& error) {
    std::optional<LectorTexto> f = LectorTexto::Abrir(ruta);
    if (!f && !ruta.empty())
        if (const std::string porque = fx::files::unreadableReason(ruta); !porque.empty())
            error = "The file " + ruta + " cannot be read (" + porque + "); it is left as it is.";
    return f;
}
} // namespace

std::optional<LectorTexto> LectorTexto::AbrirDatos(std::string_view nombre, std::string& error) {
    error.clear();
    return abrirSinPerder(fx::files::readableFile(nombre), error);
}

bool LectorTexto::Leer(uint8_t& b) {
    if (pos_ >= fin_) return false;
    // CR LF yields one LF, while a lone CR comes through as data, also when it is the last byte
    // before fin_.
    if (bytes_[pos_] == '\r' && pos_ + 1 < fin_ && bytes_[pos_ + 1] == '\n') ++pos_;
    b = static_cast<uint8_t>(bytes_[pos_++]);
    return true;
}

bool CopiarLineasTexto(LectorTexto& entrada, std::string& salida, int n) {
    int finales = 0;
    uint8_t b = 0;
    // The count is tested before the read, so the byte after the nth line end stays in entrada. A
    // last line without LF is copied but not counted, which makes the result false.
    while (finales < n && entrada.Leer(b)) {
        if (b == '\n') {
            salida += "\r\n";
            ++finales;
        } else {
            salida += static_cast<char>(b);
        }
    }
    return finales == n;
}

bool ReescribirTexto(std::string_view nombre,
                     const std::function<bool(LectorTexto* viejo, std::string& nuevo, std::string& error)>& construir,
                     std::string& error) {
    const std::string ruta = fx::files::dataFile(nombre);
    if (ruta.empty()) {
        error = "The data folder cannot be used";
        return false;
    }
    // An empty error is the sign that the old file may be replaced, so text left from an earlier
    // call would stop the rewrite.
    error.clear();
    std::optional<LectorTexto> viejo = abrirSinPerder(ruta, error);
    if (!error.empty()) return false;
    std::string nuevo;
    if (!construir(viejo ? &*viejo : nullptr, nuevo, error)) return false;
    return fx::files::writeAtomic(ruta, nuevo, 0644, &error);
}
