#pragma once
// The variables the Tervana recorder stores in each record: 46 check boxes, read from the recorder and written
// back to it.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;

namespace fieldkit {

class TDevTervana;

class TSelectVarTervanaDlg : public QDialog {
    Q_OBJECT
public:
    // The device stays the owner's.
    TSelectVarTervanaDlg(QWidget* owner, TDevTervana* device);
    ~TSelectVarTervanaDlg() override;

    void ReadSelection();
    // '1' for each ticked box, '0' for the others, in the recorder's order.
    std::string Selection() const;

public slots:
    void BAceptarClick();
    void BCancelarClick();

private:
    TDevTervana* device_;
    std::vector<QCheckBox*> boxes_;
};

} // namespace fieldkit
