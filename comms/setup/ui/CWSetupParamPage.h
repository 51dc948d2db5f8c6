#pragma once
// The two-column parameter list of the setup parameter pages ("1005" inside its border "1063"): filled from the
// rows, the name column in proportion to the list's width.

#include "comms/setup/MrxcParamRows.h"

class QGroupBox;
class QTableWidget;
class QWidget;

namespace setupui {

// The list inside `border`, with the name and value captions (texts 201, 256).
QTableWidget* makeParamList(QGroupBox* border);
void fillParamList(QTableWidget* list, const ParamRows& rows);
// The name column takes `percent` of the list's width (the page's less the border's frame, before any layout).
void sizeParamList(QTableWidget* list, const QWidget& page, int percent);

} // namespace setupui
