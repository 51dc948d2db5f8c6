#pragma once
// Column widths that show what they hold.

class QTableView;
class QTreeView;

namespace fx::ui {

// Widens each shown column that is narrower than its heading or than the text of the rows in sight; never
// narrows one, so a wider width (a user's, a layout rule's) stays.
void widenColumnsToContents(QTableView* view);
void widenColumnsToContents(QTreeView* view);

} // namespace fx::ui
