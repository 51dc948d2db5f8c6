/*
 * Builds the two-column list and text lines shared by the parameter pages and keeps the cells in
 * step with the rows of the derived page. showRows rebuilds the table and remembers where the rows
 * are; later focus and show events read the texts again from there. Double-clicks go to the
 * derived page's OnDblClkList, which edits the row and shows the rows again.
 */
#include "comms/setup/ui/CWSetupParamPage.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

CWSetupParamPage::CWSetupParamPage(const char* name, std::initializer_list<const char*> lines, int namePercent,
                                   QWidget* parent)
    : CWSetup(parent), namePercent_(namePercent) {
    setObjectName(QString::fromLatin1(name));
    border_ = setupui::named<QGroupBox>(this, 1063);
    list_ = setupui::named<QTableWidget>(border_, 1005);
    list_->setColumnCount(2);
    // "Name" and "Value" (201 is the File menu's text in the language modules).
    list_->setHorizontalHeaderLabels({dmui::text(1757), dmui::text(256)});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; a double-click opens the row's own editor instead.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->setWordWrap(false);
    // The value column takes the remaining width, so sizeColumns sets the name column only.
    list_->horizontalHeader()->setStretchLastSection(true);
    auto* inner = new QVBoxLayout(border_);
    inner->addWidget(list_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(border_, 1);
    for (const char* id : lines) {
        lines_.push_back(dmui::label(this, id, {}));
        outer->addWidget(lines_.back());
    }
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnDblClkList(row); });
    // Focus events of the list do not reach the page's own handlers, hence the filter.
    list_->installEventFilter(this);
}

CWSetupParamPage::~CWSetupParamPage() = default;

int CWSetupParamPage::CreatePage(QWidget* host, CCfgDevice* device, int borderText) {
    CWSetup::CreatePage(host, device);
    // Qt hides a widget when its parent is set, so the page must be shown again afterwards.
    setParent(host);
    border_->setTitle(dmui::text(borderText));
    return 1;
}

void CWSetupParamPage::showRows(const ParamRows& rows) {
    // Only the address is kept, so the rows must outlive their display or be replaced by another
    // call.
    shown_ = &rows;
    list_->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (int column = 0; column < 2; ++column)
            list_->setItem(static_cast<int>(i), column,
                           new QTableWidgetItem(setupui::shownText(rows[i]->GetText(column))));
    sizeColumns();
}

void CWSetupParamPage::sizeColumns() {
    // The page's width less the border's frame, before the layout ran.
    list_->setColumnWidth(0, std::max(list_->viewport()->width(), width() - 40) * namePercent_ / 100);
}

void CWSetupParamPage::repaintRows() {
    // Nothing was shown yet, or the rows changed in number since; showRows has to rebuild the
    // table then.
    if (!shown_ || list_->rowCount() != static_cast<int>(shown_->size()))
        return;
    for (size_t i = 0; i < shown_->size(); ++i)
        for (int column = 0; column < 2; ++column)
            if (QTableWidgetItem* item = list_->item(static_cast<int>(i), column))
                item->setText(setupui::shownText((*shown_)[i]->GetText(column)));
}

void CWSetupParamPage::showEvent(QShowEvent* event) {
    CWSetup::showEvent(event);
    repaintRows();
}

bool CWSetupParamPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::FocusIn)
        repaintRows();
    // The event is only observed, so the list still handles its focus itself.
    return CWSetup::eventFilter(watched, event);
}

void CWSetupParamPage::resizeEvent(QResizeEvent* event) {
    CWSetup::resizeEvent(event);
    sizeColumns();
}

void CWSetupParamPage::reportReplaced(const ParamRows& rows) {
    const std::string report = ReplacedRowsReport(rows);
    if (!report.empty())
        setupui::box(GetResourceSource()->LoadText(5104) + "\n\n" + report, fx::messages::Kind::Warning);
}
