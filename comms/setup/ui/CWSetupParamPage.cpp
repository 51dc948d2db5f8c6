#include "comms/setup/ui/ParamListView.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/DialmarkDialogs.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace setupui {

QTableWidget* makeParamList(QGroupBox* border) {
    auto* list = named<QTableWidget>(border, 1005);
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({dmui::text(201), dmui::text(256)});
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->setWordWrap(false);
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

void fillParamList(QTableWidget* list, const ParamRows& rows) {
    list->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (int column = 0; column < 2; ++column)
            list->setItem(static_cast<int>(i), column, new QTableWidgetItem(shownText(rows[i]->GetText(column))));
}

void sizeParamList(QTableWidget* list, const QWidget& page, int percent) {
    list->setColumnWidth(0, std::max(list->viewport()->width(), page.width() - 40) * percent / 100);
}

} // namespace setupui
