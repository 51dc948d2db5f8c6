/*
 * Puts the variable grids of the MRXD, MRXC and KVR setups on pages. Each page owns a logic object
 * that holds the grid, and the view in the border only displays it; set-up calls go to the logic
 * and then reload the view. As the grid belongs to the derived page and the view to the base, the
 * view must be dropped before the logic is destroyed.
 */
#include "comms/setup/ui/CWSetupVarPages.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/ui/MyCugView.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/FormatText.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace {

void showMaximum(int maximum) { setupui::box(FormatText(5001, {int64_t(maximum)})); }

} // namespace

// --- the grid in its border

CWSetupVarGrid::CWSetupVarGrid(MyCug& grid, int captionText, QWidget* parent) : CWSetup(parent) {
    border_ = setupui::named<QGroupBox>(this, 1064);
    border_->setTitle(dmui::text(captionText));
    view_ = new MyCugView(grid, border_);
    view_->setObjectName(QStringLiteral("1179"));
    auto* inner = new QVBoxLayout(border_);
    inner->addWidget(view_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(border_);
    grid.onMaximum = showMaximum;
    // Without a proxy the page itself receives the focus, so focusInEvent can run its steps before
    // passing the focus to the grid view.
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::StrongFocus);
}

CWSetupVarGrid::~CWSetupVarGrid() = default;

void CWSetupVarGrid::reloadView() {
    if (view_)
        view_->reload();
}

void CWSetupVarGrid::dropView() {
    // The view is a child of the border and is deleted with it; clearing both pointers lets later
    // reloads and focus events skip it.
    delete border_;
    border_ = nullptr;
    view_ = nullptr;
}

void CWSetupVarGrid::focusInEvent(QFocusEvent* event) {
    CWSetup::focusInEvent(event);
    // The page's own step runs before the count is asked for, so the count can reflect what it
    // changed.
    onFocus();
    if (ShowVariableCount)
        ShowVariableCount();
    if (view_)
        view_->setFocus();
}

// --- MRXD and MRXC

CWSetupMrxVar::CWSetupMrxVar(MrxVarPage::Kind kind, QWidget* parent)
    : CWSetupMrxVar(std::make_unique<MrxVarPage>(kind), parent) {}

// The base is initialised before the member, so `page` is still filled when its grid is taken.
// Moving the pointer afterwards does not move the grid.
CWSetupMrxVar::CWSetupMrxVar(std::unique_ptr<MrxVarPage> page, QWidget* parent)
    : CWSetupVarGrid(page->grid(), page->captionText(), parent), page_(std::move(page)) {
    // The device maximum is read once, here; the callback ignores its own argument.
    page_->onListFull = [maximum = page_->deviceMaximum()](int) { showMaximum(maximum); };
}

// Members are destroyed before the base class, so the view has to go in this body while the grid
// still exists.
CWSetupMrxVar::~CWSetupMrxVar() { dropView(); }

int CWSetupMrxVar::CreatePage(QWidget* host, CCfgDevice* device) {
    CWSetup::CreatePage(host, device);
    setParent(host);
    return 1;
}

int CWSetupMrxVar::Finish() {
    page_->Finish();
    reloadView();
    return 1;
}

bool CWSetupMrxVar::SetSetup(const CReadSetupMRXD* setup) {
    // A null setup gives false, but the view is reloaded all the same.
    const bool ok = setup && page_->SetSetup(*setup);
    reloadView();
    return ok;
}

bool CWSetupMrxVar::SetSetup(const CReadSetupMRXC* setup) {
    const bool ok = setup && page_->SetSetup(*setup);
    reloadView();
    return ok;
}

bool CWSetupMrxVar::GetSetup(CReadSetupMRXD* setup) { return setup && page_->GetSetup(*setup); }
bool CWSetupMrxVar::GetSetup(CReadSetupMRXC* setup) { return setup && page_->GetSetup(*setup); }

// --- KVR pages

template <class Logic>
CWSetupKvrVar<Logic>::CWSetupKvrVar(std::unique_ptr<Logic> page, QWidget* parent)
    : CWSetupVarGrid(page->grid(), page->captionText(), parent), page_(std::move(page)) {
    m_bClosesLinkOnDestroy = false;
    // Unlike the MRXD and MRXC pages, the limit is read from the shared context at each message,
    // so a later change of it is shown.
    page_->onListFull = [](int) { showMaximum(KvrSetupContext().g_maxVariables); };
}

template <class Logic>
int CWSetupKvrVar<Logic>::Create(QWidget* host, CCfgDevice* device, const KvrHardwareInfo& hardware) {
    CWSetup::CreatePage(host, device);
    // Without a device record a default identity is passed on instead of the given one.
    page_->SetHardware(device ? hardware : KvrHardwareInfo{});
    setParent(host);
    return 1;
}

template <class Logic>
bool CWSetupKvrVar<Logic>::SetSetup(CReadSetupKVR* setup) {
    const bool ok = setup && page_->SetSetup(*setup);
    reloadView();
    return ok;
}

// The template's members are defined in this source file, so the two logic types used by the pages
// are instantiated here for other files to link.
template class CWSetupKvrVar<KvrVarRegisters>;
template class CWSetupKvrVar<KvrVarHarmonic>;

CWSetupKVRVarRegisters::CWSetupKVRVarRegisters(QWidget* parent)
    : CWSetupKvrVar(std::make_unique<KvrVarRegisters>(), parent) {}

// The shared flag is read at each focus, so a change made on another page takes effect when this
// one is entered.
void CWSetupKVRVarRegisters::onFocus() { page().OnFocus(KvrSetupContext().g_code324On); }

CWSetupKVRVarHarmonic::CWSetupKVRVarHarmonic(QWidget* parent)
    : CWSetupKVRVarHarmonic(KvrVarHarmonic::Kind::Current, parent) {}

CWSetupKVRVarHarmonic::CWSetupKVRVarHarmonic(KvrVarHarmonic::Kind kind, QWidget* parent)
    : CWSetupKvrVar(std::make_unique<KvrVarHarmonic>(kind), parent) {}
