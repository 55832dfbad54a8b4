#include "jba/JBAInputWindow.h"

#include "controls/ChoiceValue.h"
#include "jba/JBAInputWindowTables.h"
#include "panel/TWindow.h"

CJBAInputWindow::CJBAInputWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle, CFStringRef titleKey)
    : CPopupWindowInPanel(nibName, windowName, bundle), titleKey_(titleKey) {
  BuildControls(jbaInputWndControlTable);
}

CJBAInputWindow::~CJBAInputWindow() = default;

// The prompt adds no lines to the print summary.
OSStatus CJBAInputWindow::GetSummaryText(CFMutableArrayRef, CFMutableArrayRef) { return 0; }

OSStatus CJBAInputWindow::InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                             ppd_file_t* ppd) {
  if (OSStatus status = CPopupWindowInPanel::InitializeUserPane(context, parentPane, bundle, ppd); status != 0)
    return status;
  return InitializeUserPaneTitle();
}

OSStatus CJBAInputWindow::ReInitializeUserPane(WindowRef window) {
  CPopupWindowInPanel::ReInitializeUserPane(window);
  return InitializeUserPaneTitle();
}

OSStatus CJBAInputWindow::InitializeUserPaneTitle() {
  if (!titleKey_) return 0;
  CFRef<CFStringRef> title(CopyLocalizedControlText(GetBundle(), titleKey_));
  if (!title) return 0;
  return SetWindowTitleWithCFString(GetWindow() ? GetWindow()->GetWindowRef() : nullptr, title.get());
}

OSStatus CJBAInputWindow::Present() {
  ActivateWindow();
  // Blocks until the modal loop for this window is quit. Without a window the loop is skipped, and
  // the 0 returned at the end does not tell how the prompt was closed.
  if (TWindow* window = GetWindow()) RunAppModalLoopForWindow(window->GetWindowRef());
  DeactivateWindow();
  return 0;
}

OSStatus CJBAInputWindow::ActivateWindow() {
  LoadWindowIfPutAway();
  // Runs before the values go on screen, so data prepared by an override is what gets shown.
  InitializePaneCtrlData();
  SetCurrentValueToUI();
  InitializePaneConstrains();
  if (TWindow* window = GetWindow()) window->Show();
  return 0;
}

OSStatus CJBAInputWindow::SycValueFromUI() {
  Bind();
  for (CBaseControl* control : Controls())
    if (control && control->GetControlID()) control->GetValueFromUI();
  return 0;
}

OSStatus CJBAInputWindow::InitializePaneConstrains() { return 0; }

OSStatus CJBAInputWindow::InitializePaneCtrlData() { return 0; }

bool CJBAInputWindow::InvalidateControls() {
  Bind();
  for (CBaseControl* control : Controls())
    if (control && (!control->PreInvalidateData() || !control->InvalidateData())) return false;
  return true;
}
