#pragma once
// The windows of one view plug-in by data kind: each window family registers the constructor of every kind it
// shows, with the texts its windows and their dialogs read; the plug-in's per-view object asks for the one of
// its series' kind. The plug-in says what a kind that no family registered gets: no window, or the window of
// a generic kind. Each plug-in keeps its one registry in a function-local static of a source file of its own,
// so that static registrations from other files find it built and two plug-ins in one process never share it.

#include "platform/strings.h"

#include <initializer_list>
#include <map>
#include <span>

namespace fx::views {

using TextosFamilia = std::initializer_list<std::span<const fx::strings::Entry>>;

// A registry whose unknown kinds get no window.
inline constexpr int kSinGenerico = -1;

template <class Crear> class RegistroVistas {
public:
    using RegistrarTextos = void (*)(std::span<const fx::strings::Entry>);

    // `textos`: puts a family's texts in the plug-in's table (null: its families bring none). `generico`: the
    // kind whose window shows a kind without one, or kSinGenerico.
    RegistroVistas(RegistrarTextos textos, int generico) : textos_(textos), generico_(generico) {}

    // The family's texts first, then the kind. A later registration of a kind replaces the earlier one (tests
    // put fakes in place of the real windows); null removes the kind.
    void registrar(int tipo, Crear crear, TextosFamilia textos = {}) {
        if (textos_ != nullptr)
            for (std::span<const fx::strings::Entry> t : textos)
                textos_(t);
        if (crear)
            porTipo_[tipo] = crear;
        else
            porTipo_.erase(tipo);
    }

    // The kind's constructor; else the generic kind's; null when neither is registered.
    Crear deTipo(int tipo) const {
        auto it = porTipo_.find(tipo);
        if (it == porTipo_.end() && generico_ != kSinGenerico) it = porTipo_.find(generico_);
        return it == porTipo_.end() ? nullptr : it->second;
    }

private:
    RegistrarTextos textos_;
    int generico_;
    std::map<int, Crear> porTipo_;
};

} // namespace fx::views
