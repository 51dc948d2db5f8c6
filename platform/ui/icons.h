#pragma once
// Pictures of tool buttons, menu items and windows. A picture is asked for by its name in the desktop's icon
// theme ("document-open", "go-next", ...): the theme's own when it has one, else a drawing of ours, so that a
// button is never blank, also where no theme is installed.

#include <QIcon>

#include <string_view>
#include <vector>

namespace fx::ui {

// The theme's picture `name`, else our drawing of it; a name we do not draw gives a framed initial.
QIcon icon(std::string_view name);
// The names we draw.
std::vector<std::string_view> drawnNames();

enum class Program { Fluxara, Dialmark };
// The program's own picture (the installed theme's "fluxara" or "dialmark" first).
QIcon programIcon(Program program);

} // namespace fx::ui
