#pragma once
// The Tervana recorder's ten campaign texts: read from the recorder (or its local copy), edited slot by slot
// through the campaign dialog, and sent back.

#include "portables/link/campaigns.h"

#include <QDialog>

class QLineEdit;

namespace fieldkit {

class TDevTervana;

class TCampaignsDlg : public QDialog {
    Q_OBJECT
public:
    // The device stays the owner's.
    TCampaignsDlg(QWidget* owner, TDevTervana* device);
    ~TCampaignsDlg() override;

    bool LoadCampaigns();
    const CampaignTexts& Texts() const { return texts_; }

public slots:
    void BGrabarClick();
    void BSalirClick();
    // The button of `slot` (B0Click to B9Click).
    void BClick(int slot);

private:
    void showSlot(int slot);

    TDevTervana* device_;
    CampaignTexts texts_;
    QLineEdit* edits_[kCampaignSlots];
};

} // namespace fieldkit
