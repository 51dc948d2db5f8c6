#pragma once
// The parameter pages of the KVR, MRXC and MRXD setups: a two-column parameter list ("1005") inside its border
// ("1063") with text lines below it that the host writes, the name column in proportion to the list's width,
// a double-click that edits a row, and the values read again when the page or its list gets the focus.

#include "comms/setup/MrxcParamRows.h"
#include "comms/setup/ui/CWSetup.h"

#include <initializer_list>
#include <vector>

class QGroupBox;
class QLabel;
class QTableWidget;

class CWSetupParamPage : public CWSetup {
    Q_OBJECT
public:
    // `lines`: the control ids of the text lines; `namePercent`: the name column's share of the width.
    CWSetupParamPage(const char* name, std::initializer_list<const char*> lines, int namePercent,
                     QWidget* parent = nullptr);
    ~CWSetupParamPage() override;
    // Remembers host and device, takes the host as parent and captions the border with text `borderText`.
    int CreatePage(QWidget* host, CCfgDevice* device, int borderText);
    using CWSetup::CreatePage;

public slots:
    virtual void OnDblClkList(int row) = 0;

protected:
    void showRows(const ParamRows& rows);
    // Once after the rows of a file or a received setup were built: which values were replaced by the
    // defaults and what they held (nothing when none was).
    void reportReplaced(const ParamRows& rows);
    QLabel* line(size_t i) const { return lines_[i]; }
    void resizeEvent(QResizeEvent* event) override;
    // Texts that depend on other pages (the KVR memory rows) are read again when the page or its list comes
    // into view.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void repaintRows();

private:
    void sizeColumns();
    const ParamRows* shown_ = nullptr;
    QGroupBox* border_;
    QTableWidget* list_;
    std::vector<QLabel*> lines_;
    int namePercent_;
};
