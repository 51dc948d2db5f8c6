#include "comms/devices/ui/DownFileList.h"

#include "comms/shell/CResourceSource.h"

#include <QPushButton>
#include <QTreeWidget>

DownFileRow::DownFileRow(const std::string& name, int64_t size, const QStringList& more) : size_(size) {
    setText(0, QString::fromStdString(name));
    setText(1, QString::number(size));
    for (int i = 0; i < more.size(); ++i) setText(2 + i, more[i]);
}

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

std::vector<std::string> SelectedFileNames(const QTreeWidget& list, bool firstOnly) {
    std::vector<std::string> files;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->isSelected()) files.push_back(list.topLevelItem(i)->text(0).toStdString());
    if (firstOnly && files.size() > 1) files.resize(1);
    return files;
}

QPushButton* DownFileButton(const char* id, int caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromStdString(GetResourceSource()->LoadText(caption)), parent);
    b->setObjectName(id);
    b->setAutoDefault(false); // Enter belongs to the list
    return b;
}
