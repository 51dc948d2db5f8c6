#include "main/recientes.h"

#include "main/registro.h"
#include "platform/settings.h"

#include <algorithm>

namespace fx::fluxara {

namespace {
constexpr int kPasoMaximo = 10;

fx::settings::Key clave() {
    return fx::settings::Key::create(fx::settings::Scope::User, std::string(kClaveFluxara) + "\\LASTFILES");
}

std::string nombre(int n) { return "FILENAME" + std::to_string(n); }
} // namespace

TLastOpenFiles::TLastOpenFiles() {
    auto k = clave();
    while (k.readString(nombre(entradas_ + 1)))
        ++entradas_;
    if (auto m = k.readDword("MAXFILES")) {
        maximo_ = *m;
    } else {
        maximo_ = entradas_ == 0 ? kPasoMaximo : (entradas_ + kPasoMaximo - 1) / kPasoMaximo * kPasoMaximo;
        k.writeDword("MAXFILES", maximo_);
    }
}

bool TLastOpenFiles::Leer(int n, std::string& ruta) const {
    if (n < 1 || n > entradas_)
        return false;
    auto v = clave().readString(nombre(n));
    if (!v)
        return false;
    ruta = *v;
    return true;
}

bool TLastOpenFiles::Escribir(int n, const std::string& ruta) {
    if (n < 1 || n > entradas_)
        return false;
    clave().writeString(nombre(n), ruta);
    return true;
}

bool TLastOpenFiles::Anadir(const std::string& ruta) {
    // A relative entry would open another file, or none, when the program starts elsewhere.
    if (ruta.empty() || ruta.front() != '/')
        return false;
    // Every stored entry is searched, also those above a MAXFILES lowered by hand; a maximum below 1 keeps one.
    const int maximo = std::max(maximo_, 1);
    auto k = clave();
    int encontrada = 0;
    for (int n = 1; n <= entradas_ && !encontrada; ++n)
        if (k.readString(nombre(n)) == ruta)
            encontrada = n;
    const bool nueva = encontrada == 0;
    int desde = encontrada + 1; // the first entry that moves down by one
    if (nueva) {
        if (entradas_ < maximo) {
            ++entradas_;
            desde = entradas_ + 1;
        } else {
            // Full: the oldest go, so that the list ends at the maximum.
            const int sobran = entradas_ - maximo + 1;
            for (int n = 1 + sobran; n <= entradas_; ++n)
                k.writeString(nombre(n - sobran), k.readString(nombre(n)).value_or(""));
            for (int n = maximo + 1; n <= entradas_; ++n)
                k.deleteValue(nombre(n));
            entradas_ = maximo;
            desde = entradas_ + 1;
        }
    }
    for (int n = desde; n <= entradas_; ++n)
        k.writeString(nombre(n - 1), k.readString(nombre(n)).value_or(""));
    k.writeString(nombre(entradas_), ruta);
    return nueva;
}

} // namespace fx::fluxara
