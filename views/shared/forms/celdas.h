#pragma once
// The number texts of the filter dialogs' boxes and cells.

#include <QString>

namespace fx::views {

// EsNumero with decimals over the typed text: digits with at most one ',' or '.'; an empty text passes.
bool esNumerico(const QString& texto);

// The first ',' turned into '.', as the file stores the number.
QString conPunto(QString texto);

} // namespace fx::views
