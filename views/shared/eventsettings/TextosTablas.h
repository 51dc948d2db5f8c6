#pragma once
// The texts of the event-table settings dialogs: a part of the tables plug-in's string table, which the
// plug-in joins into its one table; the dialogs take that table.

#include "platform/strings.h"

#include <span>

namespace fx::views::eventos {

std::span<const fx::strings::Entry> textosAjustesTablas();

// An interval or threshold file (%1, the reason %2) could not be written: nothing is stored, the dialog
// stays open.
inline constexpr int kNoEscritos = 62191;

} // namespace fx::views::eventos
