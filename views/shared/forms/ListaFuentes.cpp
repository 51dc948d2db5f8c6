#include "views/shared/forms/ListaFuentes.h"

#include "platform/strings.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace fx::views {

std::vector<std::string> ListaFuentes() {
    constexpr int kMaximo = 2048;
    constexpr size_t kLargo = 50;
    std::vector<std::string> lista;
    for (const QString& f : QFontDatabase::families()) {
        if (static_cast<int>(lista.size()) == kMaximo) break;
        lista.emplace_back(fx::strings::utf8Prefix(f.toStdString(), kLargo));
    }
    return lista;
}

int FuentePorDefecto(const std::vector<std::string>& fuentes) {
    auto buscar = [&](const QString& nombre) {
        for (size_t i = 0; i < fuentes.size(); ++i)
            if (QString::fromStdString(fuentes[i]).toUpper() == nombre) return static_cast<int>(i);
        return -1;
    };
    for (const char* n : {"ARIAL", "TIMES NEW ROMAN"})
        if (const int i = buscar(QLatin1String(n)); i >= 0) return i;
    const QString sans = QFontInfo(QFont(QStringLiteral("Sans"))).family().toUpper();
    const int i = buscar(sans);
    return i >= 0 ? i : 0;
}

} // namespace fx::views
