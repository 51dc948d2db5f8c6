/*
 * Builds a sortable file list with multiple selection, its rows, its buttons and its proportional
 * column widths. A caller makes the list, fills it with DownFileRow items and later reads the
 * selected names back from column 0. Widths follow the viewport through an event filter that the
 * list owns as its child.
 */
#include "comms/devices/ui/DownFileList.h"

#include "comms/shell/CResourceSource.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class ColumnShares : public QObject {
public:
    ColumnShares(QTreeWidget* list, std::vector<int> percents)
        : QObject(list), list_(list), percents_(std::move(percents)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false below lets the viewport still handle its own resize.
        if (event->type() == QEvent::Resize) apply();
        return false;
    }
    void apply() {
        const int width = list_->viewport()->width();
        // Integer division rounds down: 33 percent of 250 pixels gives 82.
        for (size_t i = 0; i < percents_.size(); ++i)
            list_->header()->resizeSection(int(i), width * percents_[i] / 100);
    }

private:
    QTreeWidget* list_;
    std::vector<int> percents_;
};

} // namespace

DownFileRow::DownFileRow(const std::string& name, int64_t size, const QStringList& more) : size_(size) {
    setText(0, QString::fromStdString(name));
    setText(1, QString::number(size));
    for (int i = 0; i < more.size(); ++i) setText(2 + i, more[i]);
}

// Sizes compare as numbers, since as text "1000" would sort before "999". Any other column, the
// extra ones included, sorts by name, case-sensitively. The cast requires every row to be a
// DownFileRow.
bool DownFileRow::operator<(const QTreeWidgetItem& other) const {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == 1) return size_ < static_cast<const DownFileRow&>(other).size_;
    return text(0).toLatin1() < other.text(0).toLatin1();
}

QTreeWidget* MakeDownFileList(QWidget* parent, const QStringList& headers, QObject* filter) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName("1128");
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHeaderLabels(headers);
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    if (filter) list->installEventFilter(filter);
    return list;
}

// Names come in the displayed order, not the order of clicking, so firstOnly keeps the topmost
// selected row; no selection gives an empty vector.
std::vector<std::string> SelectedFileNames(const QTreeWidget& list, bool firstOnly) {
    std::vector<std::string> files;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->isSelected()) files.push_back(list.topLevelItem(i)->text(0).toStdString());
    if (firstOnly && files.size() > 1) files.resize(1);
    return files;
}

void KeepColumnShares(QTreeWidget* list, std::vector<int> percents) {
    list->header()->setStretchLastSection(false);
    auto* shares = new ColumnShares(list, std::move(percents));
    list->viewport()->installEventFilter(shares);
    shares->apply();
}

QPushButton* DownFileButton(const char* id, int caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromStdString(GetResourceSource()->LoadText(caption)), parent);
    b->setObjectName(id);
    b->setAutoDefault(false); // Enter belongs to the list
    return b;
}
