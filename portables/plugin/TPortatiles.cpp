/*
 * Runs a whole device session from the constructor: it searches for a connected device, then opens
 * the modal window for the kind found, so construction ends only after that window has closed.
 * Buscar fills the line settings, and the matching Abrir step hands them to its window.
 * Separately, the alias and description setters shorten and compare a text before passing it to
 * ObjGen, and SetComandos can save both texts and put them back.
 */
#include "portables/plugin/TPortatiles.h"

#include "platform/messages.h"
#include "portables/link/Communication.h"
#include "portables/plugin/TTSearchForm.h"
#include "portables/plugin/TWClamp.h"
#include "portables/plugin/TWTervana.h"
#include "portables/plugin/TWXJ4.h"
#include "portables/plugin/textos.h"

#include <memory>

namespace fieldkit {
namespace {

// Cut to `max` bytes, never inside a UTF-8 sequence.
std::string cut(const char* text, size_t max) {
    std::string s = text ? text : "";
    if (s.size() <= max) return s;
    // s[n] is the first byte left out. With max 99 and a two-byte character at 98 and 99, s[99] is
    // a continuation byte, so n drops to 98 and the whole character goes.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

} // namespace

TPortatiles::TPortatiles() {
    ObjGen::SetAlias(nullptr);
    TCommPar found;
    switch (Buscar(found)) {
    case kXJ4:
        AbrirXJ4(found);
        break;
    case kClamp:
        AbrirPinza(found);
        break;
    case kTervana:
        AbrirTervana(found);
        break;
    case kNoDevice:
        fx::messages::show(texto(txt::kSinEquipos), texto(0), fx::messages::Kind::Error);
        break;
    default: // cancelled: nothing more
        break;
    }
}

TPortatiles::~TPortatiles() = default;

void TPortatiles::SetAlias(const char* texto) {
    const std::string nuevo = cut(texto, 99);
    if (nuevo != Alias()) ObjGen::SetAlias(nuevo.c_str());
}

void TPortatiles::SetDescripcion(const char* texto) {
    const std::string nuevo = cut(texto, 255);
    if (nuevo != Descripcion()) ObjGen::SetDescripcion(nuevo.c_str());
}

void TPortatiles::SalvarVariables() {
    aliasGuardado_ = Alias();
    descripcionGuardada_ = Descripcion();
}

void TPortatiles::RecuperarVariables() {
    ObjGen::SetAlias(aliasGuardado_.c_str());
    ObjGen::SetDescripcion(descripcionGuardada_.c_str());
}

// Code 0 saves and code 1 restores; any other code only writes 0 to `valor`, which may be null.
void TPortatiles::SetComandos(int codigo, int* valor) {
    if (codigo == 0) SalvarVariables();
    if (codigo == 1) RecuperarVariables();
    if (valor) *valor = codigo == 1 ? 1 : 0;
}

int TPortatiles::Buscar(TCommPar& found) {
    auto link = std::make_unique<TCommunication>();
    auto form = std::make_unique<TTSearchForm>();
    const int kind = link->Search(found, *form);
    form->hide();
    form.reset();
    link.reset();
    return kind;
}

void TPortatiles::AbrirXJ4(const TCommPar& settings) {
    std::unique_ptr<TWXJ4> window;
    {
        // The inner scope ends the busy state before exec(), so it covers building the window but
        // not its use.
        fx::messages::Busy busy;
        window = std::make_unique<TWXJ4>(nullptr, settings);
    }
    window->exec();
}

void TPortatiles::AbrirPinza(const TCommPar& settings) {
    std::unique_ptr<TWClamp> window;
    {
        fx::messages::Busy busy;
        window = std::make_unique<TWClamp>(nullptr, settings);
    }
    window->exec();
}

void TPortatiles::AbrirTervana(const TCommPar& settings) {
    std::unique_ptr<TWTervana> window;
    {
        fx::messages::Busy busy;
        window = std::make_unique<TWTervana>(nullptr, settings);
    }
    window->exec();
}

} // namespace fieldkit
