#include "jba/JBAInfoWindow.h"

#include "controls/ChoiceValue.h"
#include "jba/JBAInfoWindowTables.h"
#include "jba/JBAInputWindow.h"
#include "jba/JBAListCtrl.h"
#include "jba/JBARadioButton.h"
#include "jba/JobAuthenticationPanel.h"
#include "panel/TWindow.h"

namespace {

// A null control or a control without a stored value matches no choice, so both getters below
// answer false then.
bool StoredChoiceIs(CBaseControl* control, std::int32_t value) {
  const void* stored = control ? control->GetValueFromControl() : nullptr;
  return stored && ReadChoiceValue(stored) == value;
}

}  // namespace

CJBAInfoWindow::CJBAInfoWindow(CFStringRef nibName, CFBundleRef bundle)
    : CJBAInfoWindow(nibName, bundle, jbaUserWindowTables) {}

CJBAInfoWindow::CJBAInfoWindow(CFStringRef nibName, CFBundleRef bundle, const JBASettingsWindowTables& tables)
    : CPopupWindowInPanel(nibName, tables.windowName, bundle), tables_(tables) {
  BuildControls(tables.table);
}

CJBAInfoWindow::~CJBAInfoWindow() = default;

OSStatus CJBAInfoWindow::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  const auto* pane = dynamic_cast<CJobAuthenticationPanel*>(GetParentPane());
  if (pane && pane->getAccountMode() == tables_.servedMode) CPopupWindowInPanel::GetSummaryText(titles, values);
  return 0;
}

CBaseControl* CJBAInfoWindow::GetPanelControl(const ControlID* id) {
  // The window's own controls win; the prompt is searched only when none matches.
  if (CBaseControl* found = CPopupWindowInPanel::GetPanelControl(id)) return found;
  auto* pane = dynamic_cast<CJobAuthenticationPanel*>(GetParentPane());
  CJBAInputWindow* prompt = pane ? pane->GetInputWindow() : nullptr;
  return prompt ? prompt->GetPanelControl(id) : nullptr;
}

OSStatus CJBAInfoWindow::InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                            ppd_file_t* ppd) {
  if (OSStatus status = CPopupWindowInPanel::InitializeUserPane(context, parentPane, bundle, ppd); status != 0)
    return status;
  return InitializeUserPaneTitle();
}

OSStatus CJBAInfoWindow::ReInitializeUserPane(WindowRef window) {
  CPopupWindowInPanel::ReInitializeUserPane(window);
  return InitializeUserPaneTitle();
}

OSStatus CJBAInfoWindow::InitializeUserPaneTitle() {
  if (!tables_.titleKey) return 0;
  CFRef<CFStringRef> title(CopyLocalizedControlText(GetBundle(), tables_.titleKey));
  if (!title) return 0;
  return SetWindowTitleWithCFString(GetWindow() ? GetWindow()->GetWindowRef() : nullptr, title.get());
}

OSStatus CJBAInfoWindow::SycValueFromUI() {
  Bind();
  for (CBaseControl* control : Controls())
    if (control && control->GetControlID()) control->GetValueFromUI();
  return 0;
}

OSStatus CJBAInfoWindow::InitializePaneConstrains() { return 0; }

OSStatus CJBAInfoWindow::ActivateWindow() {
  LoadWindowIfPutAway();
  // Values go in before the constraint step and before Show, so the window appears already filled
  // and, for the administrator window, already locked.
  SetCurrentValueToUI();
  InitializePaneConstrains();
  if (TWindow* window = GetWindow()) window->Show();
  return 0;
}

bool CJBAInfoWindow::getbUseLoginNameSelect() {
  Bind();
  return StoredChoiceIs(BuiltControl<CJBAWndListCtrl>(tables_.userIDList), 1);
}

bool CJBAInfoWindow::getbEnterUserDetails() {
  Bind();
  return StoredChoiceIs(BuiltControl<CJBAWndRadioButton>(tables_.jobInputRadio), 1);
}

bool CJBAInfoWindow::InvalidateControls() {
  Bind();
  for (CBaseControl* control : Controls())
    if (control && !control->InvalidateData()) return false;
  return true;
}

// --- Administrator window -----------------------------------------------------------------------

CJBAInfoAdminWindow::CJBAInfoAdminWindow(CFStringRef nibName, CFBundleRef bundle)
    : CJBAInfoWindow(nibName, bundle, jbaAdminWindowTables) {}

CJBAInfoAdminWindow::~CJBAInfoAdminWindow() = default;

OSStatus CJBAInfoAdminWindow::InitializePaneConstrains() {
  auto* pane = dynamic_cast<CJobAuthenticationPanel*>(GetParentPane());
  // The lock rules belong to the pane's mode popup, not to this window, so they are run again from
  // there on each activation.
  if (CJBAListCtrl* modePopup = pane ? pane->GetModePopup() : nullptr) modePopup->InitializeConstrains();
  return 0;
}
