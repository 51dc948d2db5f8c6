#pragma once
// The real variable pages for the tabs of the MRXD and MRXC setup dialogs, for whoever fills their
// `pageFactory` (the parameter page comes from elsewhere): MRXD tabs 1 (registers) and 2 (harmonics), MRXC pages
// kRegisters and kTariffs. The dialogs copy their pages into the record in tab order, so the register page
// rewrites the list before the other page appends to it. Null for any other tab.

#include <memory>

class CMrxdSetupPage;
class CMrxcSetupPage;
class QWidget;

CMrxdSetupPage* MakeMrxdVariablePage(int tab, QWidget* parent);
std::unique_ptr<CMrxcSetupPage> MakeMrxcVariablePage(int page, QWidget* parent);

// Puts the variable pages into the MRXD and MRXC setup dialogs' tabs and the KVR setup page, beside whatever pages
// are installed already (a tab another page fills keeps it). Once per program.
void InstallSetupVariablePages();
