/*
 * Builds the list of font names once and finds the default entry in it, both by position, so that
 * an index means the same font for the whole run.
 */
#include "views/shared/forms/ListaFuentes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace fx::views {
namespace {

constexpr int kMaxFuentes = 2048;
constexpr size_t kMaxNombre = 50;

std::string cortar(const QString& nombre) {
    std::string s = nombre.toStdString();
    if (s.size() > kMaxNombre) {
        // s[n] is the first byte dropped: if a two-byte character fills bytes 49 and 50, s[50] is
        // a continuation byte and n steps back to 49.
        size_t n = kMaxNombre;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n; // never inside a UTF-8 sequence
        s.resize(n);
    }
    return s;
}

int buscar(const std::vector<std::string>& lista, const QString& nombre) {
    for (size_t i = 0; i < lista.size(); ++i)
        if (QString::fromStdString(lista[i]).toUpper() == nombre.toUpper())
            return static_cast<int>(i);
    return -1;
}

} // namespace

const std::vector<std::string>& ListaFuentes() {
    // Filled on the first call, which needs the GUI application to exist; fonts installed later do
    // not appear.
    static const std::vector<std::string> lista = [] {
        std::vector<std::string> l;
        for (const QString& f : QFontDatabase::families()) {
            if (static_cast<int>(l.size()) >= kMaxFuentes)
                break;
            l.push_back(cortar(f));
        }
        return l;
    }();
    return lista;
}

int FuenteDefecto(const std::vector<std::string>& lista) {
    for (const char* nombre : {"ARIAL", "TIMES NEW ROMAN"})
        if (const int i = buscar(lista, QString::fromLatin1(nombre)); i >= 0)
            return i;
    // The style hint lets Qt choose a sans-serif family when "Sans" itself is not found, and
    // QFontInfo tells which family that was.
    QFont sans(QStringLiteral("Sans"));
    sans.setStyleHint(QFont::SansSerif);
    const int i = buscar(lista, QFontInfo(sans).family());
    return i >= 0 ? i : 0;
}

} // namespace fx::views
