/*
 * Shows the rows of an attached store in a table view without copying them. The view asks the
 * nested model for a cell, and the model fetches that cell's text, icon index or alignment from
 * the store at that moment, turning CP1252 text into UTF-8 for Qt. The model itself keeps just the
 * store pointer, a row count and the icons. That count is a snapshot, so a changed number of rows
 * must come in through SetVirtualItemCount, while RedrawItems repaints under the same count.
 */
#include "comms/shell/CGenericListBox.h"

#include "platform/strings.h"
#include "platform/ui/columns.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QIcon>
#include <QResizeEvent>

class CGenericListBox::Model : public QAbstractTableModel {
public:
    CObjectListBoxDataBase* store = nullptr;
    int count = 0;
    std::vector<QIcon> images;

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() || !store ? 0 : count; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() || !store ? 0 : static_cast<int>(store->Columns().size());
    }
    QVariant cellData(const QModelIndex& index, int role) const {
        if (role == Qt::DisplayRole)
            return QString::fromStdString(fx::strings::cp1252ToUtf8(store->GetItemText(index.row(), index.column())));
        if (role == Qt::DecorationRole && index.column() == 0) {
            const int image = store->GetItemImage(index.row());
            // An index outside the icon list, negative ones included, leaves the row without an
            // icon.
            if (image >= 0 && image < static_cast<int>(images.size()))
                return images[static_cast<size_t>(image)];
        }
        if (role == Qt::TextAlignmentRole) {
            const int format = store->Columns()[static_cast<size_t>(index.column())].format;
            // Format 1 is right-aligned, 2 centred, and every other value falls back to left.
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (format == 1 ? Qt::AlignRight : format == 2 ? Qt::AlignHCenter : Qt::AlignLeft));
        }
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override {
        return store && index.isValid() ? cellData(index, role) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (!store || o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(store->Columns().size()))
            return {};
        return QString::fromStdString(fx::strings::cp1252ToUtf8(store->Columns()[static_cast<size_t>(section)].title));
    }
    void reset(CObjectListBoxDataBase* d, int n) {
        beginResetModel();
        store = d;
        count = n;
        endResetModel();
    }
    // Keeps selection and scroll position, unlike a reset. With 3 rows and 2 columns the signal
    // spans (0,0) to (2,1); an empty list has no such corner cells, hence the guard.
    void redraw() {
        if (count > 0 && store && !store->Columns().empty())
            emit dataChanged(index(0, 0), index(count - 1, static_cast<int>(store->Columns().size()) - 1));
    }
};

CGenericListBox::CGenericListBox(QWidget* parent) : QTableView(parent), model_(std::make_unique<Model>()) {
    setModel(model_.get());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (data_)
            data_->ColumnClick(column);
    });
}

CGenericListBox::~CGenericListBox() {
    // The view must let go of the model first, because model_ is destroyed before the QTableView
    // base.
    setModel(nullptr);
    SetData(nullptr, false);
}

void CGenericListBox::SetData(CObjectListBoxDataBase* data, bool owned) {
    // Attaching the same store again changes its ownership alone; going on would delete an owned
    // store and then use it.
    if (data_ == data) {
        ownsData_ = owned;
        return;
    }
    if (data_) {
        data_->SetList(nullptr);
        if (ownsData_)
            delete data_;
    }
    data_ = data;
    ownsData_ = owned;
    if (data_)
        data_->SetList(this);
    model_->reset(data_, data_ ? data_->RowCount() : 0);
}

void CGenericListBox::SetupColumns(bool fitOnResize) {
    fitOnResize_ = fitOnResize;
    setFrameShape(QFrame::NoFrame);
    // The second reset makes the header and view pick up columns defined since SetData.
    model_->reset(data_, data_ ? data_->RowCount() : 0);
    FitColumns();
}

void CGenericListBox::FitColumns() {
    if (!data_)
        return;
    const auto widths = data_->FitColumnsToWidth(viewport()->width());
    for (size_t i = 0; i < widths.size(); ++i)
        setColumnWidth(static_cast<int>(i), std::max(0, widths[i]));
    // The shares are a floor: a heading or a row in sight is never cut (the list scrolls instead).
    fx::ui::widenColumnsToContents(this);
}

void CGenericListBox::SetImages(std::vector<QIcon> images) { model_->images = std::move(images); }

// The reset also clears the selection and the current row.
void CGenericListBox::SetVirtualItemCount(int count) { model_->reset(data_, count); }

void CGenericListBox::RedrawItems() { model_->redraw(); }

std::vector<int> CGenericListBox::SelectedItems() const {
    std::vector<int> items;
    if (selectionModel())
        for (const auto& index : selectionModel()->selectedRows())
            items.push_back(index.row());
    // Qt promises no order for selectedRows, so callers get ascending rows from here.
    std::sort(items.begin(), items.end());
    return items;
}

void CGenericListBox::keyboardSearch(const QString& search) {
    if (!data_)
        return;
    // Without a current row, row() is -1 and the search starts at row 0.
    const int start = std::max(0, currentIndex().row());
    const int item = data_->FindItem(start, fx::strings::utf8ToCp1252(search.toStdString()), kFindWrap);
    if (item >= 0)
        setCurrentIndex(model_->index(item, 0));
}

void CGenericListBox::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (fitOnResize_)
        FitColumns();
}
