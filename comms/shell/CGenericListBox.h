#pragma once
// The report list of Dialmark in owner-data mode: a table view whose model asks the row store for the visible
// texts and icons only, so that lists of thousands of files stay fast.

#include "comms/shell/CObjectListBoxData.h"

#include <QTableView>

#include <memory>

class QAbstractTableModel;

class CGenericListBox : public QTableView, public CListView {
    Q_OBJECT
public:
    explicit CGenericListBox(QWidget* parent = nullptr);
    ~CGenericListBox() override;

    // Detaches the previous store and attaches this one; `owned` stores are deleted with the list.
    virtual void SetData(CObjectListBoxDataBase* data, bool owned);
    CObjectListBoxDataBase* Data() const { return data_; }
    // Report view of the store's columns, its item count, and the columns fitted to the width.
    virtual void SetupColumns(bool fitOnResize);
    void FitColumns();
    // Icons by the rows' icon index.
    void SetImages(std::vector<QIcon> images);

    void SetVirtualItemCount(int count) override;
    void RedrawItems() override;
    std::vector<int> SelectedItems() const override;

    void keyboardSearch(const QString& search) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Model;
    std::unique_ptr<Model> model_;
    CObjectListBoxDataBase* data_ = nullptr;
    bool ownsData_ = false;
    bool fitOnResize_ = false;
};
