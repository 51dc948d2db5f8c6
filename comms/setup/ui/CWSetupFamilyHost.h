#pragma once
// The family setup dialogs of the MRXC and MRXD meters as the third tab of the device setup dialog: a page that
// holds the family's dialog as a widget, each on its real parameter page.

#include "comms/setup/ui/CWSetup.h"

#include <functional>

class CWSetupFamilyHost : public CWSetup {
    Q_OBJECT
public:
    using Make = std::function<QWidget*(CCfgDevice& device, QWidget* parent)>;
    explicit CWSetupFamilyHost(Make make, QWidget* parent = nullptr);
    int CreatePage(QWidget* host, CCfgDevice* device) override;
    QWidget* Dialog() const { return dialog_; }

private:
    Make make_;
    QWidget* dialog_ = nullptr;
};

// The hosts of the MRXC (text 6004) and MRXD (6002) families.
CWSetupFamilyHost* CreateMrxcSetupHost();
CWSetupFamilyHost* CreateMrxdSetupHost();
