#pragma once
// A downloaded file opened as Fluxara opens it: by Rekord.qlx of the program folder (set by the caller), each
// variable of its first page read back through the driver's own answers. Fluxara's settings that the open
// writes go again.

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/loader.h"
#include "platform/settings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace dmtest {

struct OpenedVariable {
    std::string name;
    std::vector<double> values;
    std::vector<std::string> times; // "dd/mm/yy hh:mm:ss", one per value
};

struct OpenedRecording {
    std::string error; // why the plug-in could not be used; empty when it opened the file
    std::vector<OpenedVariable> variables;
};

namespace detail {

inline void ask(DrivFlex* d, int code, std::vector<int32_t> params, TValorMultiple& r) {
    Comando c(code);
    for (int32_t p : params) {
        const TValor v(&p, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
    }
    d->ProgCom(&c, &r, 0, nullptr);
}

template <class T> std::vector<T> elements(TValorMultiple& l) {
    l.Posicionar(0);
    int size = 0, count = 0;
    const void* p = l.DamePuntero(&size, &count);
    std::vector<T> v;
    if (!p || size != static_cast<int>(sizeof(T))) return v;
    v.resize(size_t(count));
    std::memcpy(v.data(), p, v.size() * sizeof(T));
    return v;
}

} // namespace detail

inline OpenedRecording openInFluxara(const std::string& path) {
    using fx::settings::Key;
    using fx::settings::Scope;
    struct Kept { // the program's settings as they were before the open
        bool key = bool(Key::open(Scope::User, "Software\\Tessaly\\Fluxara"));
        bool discard =
            key && Key::open(Scope::User, "Software\\Tessaly\\Fluxara").readDword("DESCARTARINCOMPLETOS");
        ~Kept() {
            if (!key) {
                if (const Key k = Key::open(Scope::User, "Software\\Tessaly")) k.deleteSubKey("Fluxara");
            } else if (!discard) {
                Key::open(Scope::User, "Software\\Tessaly\\Fluxara").deleteValue("DESCARTARINCOMPLETOS");
            }
        }
    } kept;
    OpenedRecording out;
    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    if (!rekord) return out.error = "Rekord.qlx: " + rekord.status().message, out;
    auto factory = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
    if (!factory) return out.error = "Rekord.qlx has no factory", out;
    DrivFlex* d = factory(nullptr, nullptr, nullptr);
    {
        const TValor t(path.c_str(), 1, static_cast<int>(path.size() + 1), TIPO_TEXTO);
        Comando c(10000);
        c.EntrarParam(&t);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
    }
    for (int p = 0; p < d->GetPropertyNumber(0); ++p) {
        OpenedVariable v;
        v.name = d->GetPropertyName(0, p);
        TValorMultiple values, times;
        detail::ask(d, 10001, {0, p}, values);
        detail::ask(d, 10002, {0, p}, times);
        v.values = detail::elements<double>(values);
        for (const TTiempo& t : detail::elements<TTiempo>(times)) {
            char b[64];
            std::snprintf(b, sizeof b, "%02d/%02d/%02d %02d:%02d:%02d", t.Dia, t.Mes, t.Anyo % 100, t.Hora, t.Minuto,
                          t.Segundo);
            v.times.push_back(b);
        }
        out.variables.push_back(std::move(v));
    }
    if (d->DecRef()) delete d;
    if (out.variables.empty()) out.error = path + ": no variable opened";
    return out;
}

} // namespace dmtest
