#pragma once
// The texts of the event settings dialogs: a part of the graphs plug-in's string table, which the plug-in
// joins into its one table; the dialogs take that table.

#include "platform/strings.h"

#include <span>

namespace fx::views::eventos {

std::span<const fx::strings::Entry> textosAjustesEventos();

// A settings file that cannot be written: the new settings hold for the window alone.
inline constexpr int kTextoNoGuardado = 62190;
inline constexpr int kTextoAviso = 400;

} // namespace fx::views::eventos
