/*
 * Loads the driver library once per process, creates objects through its exported factory and
 * turns C++ values into commands and back. A test writes a fixture with fichero and Fichero, sends
 * its path with Objeto::cargar, and reads the arrays that enviar returns through dobles, enteros
 * or bytes. The registry helpers at the end work apart from any object.
 */
#include "tests/drivers/std/rekord/rekordtest.h"

#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace rekordtest {

namespace {

FabricaObjeto fabrica() {
    // The library is static too, so it stays loaded as long as the factory pointer is in use. If
    // loading throws, the next call tries again.
    static FabricaObjeto f = [] {
        // Has to come before the load, which is given only a bare file name.
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        static fx::loader::Library lib = fx::loader::Library::load("Rekord.qlx");
        if (!lib)
            throw std::runtime_error("Rekord.qlx does not load: " + lib.status().message);
        auto* e = lib.entry<std::remove_pointer_t<FabricaObjeto>>("_DameObjeto");
        if (!e)
            throw std::runtime_error("Rekord.qlx has no _DameObjeto");
        return e;
    }();
    return f;
}

template <class T>
std::vector<T> elementos(TValorMultiple& r, int i) {
    r.Posicionar(i);
    std::vector<T> v;
    const auto* p = static_cast<const uint8_t*>(r.DamePuntero());
    if (!p)
        return v;
    int tamanyo = 0, numero = 0;
    r.DameTamanyo(&tamanyo, &numero);
    // Negative sizes count as zero and the copy stops at the bytes really held. A partial last
    // element is dropped: 12 bytes read as doubles give one value.
    const size_t bytes = std::min(size_t(std::max(0, tamanyo)) * size_t(std::max(0, numero)), r.DameBytes());
    v.resize(bytes / sizeof(T));
    std::memcpy(v.data(), p, v.size() * sizeof(T));
    return v;
}

} // namespace

Objeto::Objeto() : d_(fabrica()(nullptr, nullptr, nullptr)) {
    if (!d_)
        throw std::runtime_error("_DameObjeto answered no object");
}

Objeto::~Objeto() {
    if (d_ && d_->DecRef())
        delete d_;
}

DrivFlex* Objeto::soltar() {
    DrivFlex* d = d_;
    d_ = nullptr;
    return d;
}

TValorMultiple Objeto::enviar(int codigo, const std::vector<Param>& params) const {
    Comando c(codigo);
    for (const auto& p : params) {
        if (const auto* i = std::get_if<int32_t>(&p)) {
            const TValor v(i, 4, 1, TIPO_ENTERO);
            c.EntrarParam(&v);
        } else {
            const auto& t = std::get<std::string>(p);
            // The count includes the terminating null: "abc" is sent as 4 elements of 1 byte.
            const TValor v(t.c_str(), 1, static_cast<int>(t.size() + 1), TIPO_TEXTO);
            c.EntrarParam(&v);
        }
    }
    TValorMultiple r;
    d_->ProgCom(&c, &r, 0, nullptr);
    return r;
}

int tipo(TValorMultiple& r, int i) {
    r.Posicionar(i);
    return r.DameTipo();
}

std::vector<double> dobles(TValorMultiple& r, int i) {
    return elementos<double>(r, i);
}

std::vector<int32_t> enteros(TValorMultiple& r, int i) {
    return elementos<int32_t>(r, i);
}

std::vector<uint8_t> bytes(TValorMultiple& r, int i) {
    return elementos<uint8_t>(r, i);
}

// dir_ is declared before ruta_, so the folder exists when the path is built from it.
Fichero::Fichero(const fxfix::StdFile& f, const std::string& nombre) : ruta_((dir_ / nombre).string()) {
    fxtest::writeFile(ruta_, fxfix::build(f));
}

void ajuste(const char* nombre, int32_t valor) {
    auto k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(k.writeDword(nombre, valor));
}

std::optional<int32_t> leerAjuste(const char* nombre) {
    auto k = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    return k ? k.readDword(nombre) : std::nullopt;
}

fxfix::StdFile fichero(std::vector<fxfix::HeaderValue> cabecera, std::vector<uint16_t> variables,
                       const std::vector<std::vector<fxfix::Value>>& registros) {
    fxfix::StdFile f;
    f.header = {{fxfix::desc(fxfix::U16, 300), 2000}};
    f.header.insert(f.header.end(), cabecera.begin(), cabecera.end());
    f.variables = {fxfix::desc(fxfix::U32, 313)};
    f.variables.insert(f.variables.end(), variables.begin(), variables.end());
    for (size_t i = 0; i < registros.size(); ++i) {
        // Six records an hour, 144 a day: record 150 falls on 2 March at 01:00.
        std::vector<fxfix::Value> valores = {
            fxfix::timeWord(2023, 3, 1 + int(i) / 144, int(i) / 6 % 24, int(i) % 6 * 10, 0)};
        valores.insert(valores.end(), registros[i].begin(), registros[i].end());
        f.records.emplace_back(std::move(valores));
    }
    return f;
}

} // namespace rekordtest
