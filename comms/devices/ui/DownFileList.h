#pragma once
// What the download dialogs' file lists share: rows of a device file's name and size (and further texts) that
// sort by name in byte order and by size as numbers, the list itself, its selection and the dialogs' buttons.

#include <QStringList>
#include <QTreeWidgetItem>

#include <cstdint>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;
class QWidget;

class DownFileRow : public QTreeWidgetItem {
public:
    DownFileRow(const std::string& name, int64_t size, const QStringList& more = {});
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    int64_t size_;
};

// The list "1128": several rows selectable, sorted by name, the owner's event filter installed.
QTreeWidget* MakeDownFileList(QWidget* parent, const QStringList& headers, QObject* filter);
// The names of the selected rows in list order; only the first with `firstOnly`.
std::vector<std::string> SelectedFileNames(const QTreeWidget& list, bool firstOnly);
// Keeps the columns at these shares of the list's visible width [%] on every resize (the list's own widths
// follow its size, as the device file lists always did); a column past the shares keeps its width.
void KeepColumnShares(QTreeWidget* list, std::vector<int> percents);
// A button that leaves Enter to the list.
QPushButton* DownFileButton(const char* id, int caption, QWidget* parent);
