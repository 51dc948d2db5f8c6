#include "main/recientes.h"

#include "main/registro.h"
#include "platform/settings.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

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
    if (pendiente_) {
        ruta = (*pendiente_)[static_cast<size_t>(n - 1)];
        return true;
    }
    auto v = clave().readString(nombre(n));
    if (!v)
        return false;
    ruta = *v;
    return true;
}

bool TLastOpenFiles::Escribir(int n, const std::string& ruta) {
    if (n < 1 || n > entradas_)
        return false;
    if (pendiente_)
        (*pendiente_)[static_cast<size_t>(n - 1)] = ruta;
    else
        clave().writeString(nombre(n), ruta);
    return true;
}

std::vector<std::string> TLastOpenFiles::leidas() const {
    if (pendiente_)
        return *pendiente_;
    auto k = clave();
    std::vector<std::string> lista;
    for (int n = 1; n <= entradas_; ++n)
        lista.push_back(k.readString(nombre(n)).value_or(""));
    return lista;
}

// The whole new list in one write: a full list shifts every entry, and each write syncs the disk. `antes`: the
// entries the file holds now.
void TLastOpenFiles::escribir(const std::vector<std::string>& lista, int antes) {
    std::vector<std::pair<std::string, std::string>> valores;
    for (size_t i = 0; i < lista.size(); ++i)
        valores.emplace_back(nombre(static_cast<int>(i) + 1), lista[i]);
    std::vector<std::string> borradas;
    for (int n = static_cast<int>(lista.size()) + 1; n <= antes; ++n)
        borradas.push_back(nombre(n));
    clave().writeStrings(valores, borradas);
}

bool TLastOpenFiles::Anadir(const std::string& ruta) {
    // A relative entry would open another file, or none, when the program starts elsewhere.
    if (ruta.empty() || ruta.front() != '/')
        return false;
    // Every stored entry is searched, also those above a MAXFILES lowered by hand; a maximum below 1 keeps one.
    const int maximo = std::max(maximo_, 1);
    if (aplazadas_ > 0 && !pendiente_) {
        guardadas_ = entradas_;
        pendiente_ = leidas();
    }
    std::vector<std::string> lista = leidas();
    const auto vieja = std::find(lista.begin(), lista.end(), ruta);
    const bool nueva = vieja == lista.end();
    if (nueva) {
        // Full: the oldest go, so that the list ends at the maximum.
        const auto sobran = static_cast<std::ptrdiff_t>(lista.size()) - maximo + 1;
        if (sobran > 0)
            lista.erase(lista.begin(), lista.begin() + sobran);
    } else {
        lista.erase(vieja);
    }
    lista.push_back(ruta);
    if (pendiente_)
        *pendiente_ = lista;
    else
        escribir(lista, entradas_);
    entradas_ = static_cast<int>(lista.size());
    return nueva;
}

void TLastOpenFiles::Aplazar() { ++aplazadas_; }

void TLastOpenFiles::Guardar() {
    if (aplazadas_ == 0 || --aplazadas_ > 0 || !pendiente_)
        return;
    const std::vector<std::string> lista = std::move(*pendiente_);
    pendiente_.reset();
    escribir(lista, guardadas_);
}

} // namespace fx::fluxara
