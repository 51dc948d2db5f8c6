/*
 * Grows each visible section of a table's or tree's header to the larger of its content and
 * heading size hints.
 */
#include "platform/ui/columns.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace fx::ui {
namespace {

void widen(QAbstractItemView* view, QHeaderView* header) {
    if (view->model() == nullptr) return;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        // With hints of 85 and 70, a column 60 wide becomes 85 and one 120 wide stays.
        const int needed = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (header->sectionSize(c) < needed) header->resizeSection(c, needed);
    }
}

} // namespace

void widenColumnsToContents(QTableView* view) { widen(view, view->horizontalHeader()); }
void widenColumnsToContents(QTreeView* view) { widen(view, view->header()); }

} // namespace fx::ui
