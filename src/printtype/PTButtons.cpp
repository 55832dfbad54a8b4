#include "printtype/PTButtons.h"

#include "help/HelpViewer.h"
#include "panel/BasePrintPanel.h"
#include "panel/Help.h"
#include "panel/Identity.h"
#include "panel/Resources.h"

// --- Titled button -----------------------------------------------------------------------------

CPTBaseButton::~CPTBaseButton() = default;

// --- Restore defaults --------------------------------------------------------------------------

CPTRestoreButton::~CPTRestoreButton() = default;

bool CPTRestoreButton::UIEventHandler() {
  if (ownerPanel_) {
    ownerPanel_->SetDefaultValueToUI();
    ownerPanel_->SetValueFromUIToControl();
  }
  return true;
}

// --- Help --------------------------------------------------------------------------------------

CPrintTypeWndHelpBtn::~CPrintTypeWndHelpBtn() = default;

bool CPrintTypeWndHelpBtn::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                                          ppd_file_t* ppd) {
  if (!CBaseControl::InitializeCtrl(window, paneControl, bundle, ppd)) return false;
  CFRef<CFStringRef> tail;
  if (!CopyResourceSetTail(ppd, kVQProductTypePrintType, tail.out())) return true;
  pageName_.reset(CopyPrintTypeHelpPageForResourceSet(tail.get()));
  return true;
}

bool CPrintTypeWndHelpBtn::UIEventHandler() {
  CFStringRef bookKey = CFSTR("Help Viewer Title for Job Accounting");
  // Only the job-accounting pane registers the help book; a dialog that loads this pane alone
  // registers it here on first use, so the button still opens its page.
  if (GotoHelpPage(pageName_.get(), nullptr, bookKey) == kAHNotFound && RegisterMyHelpBook() == 0)
    GotoHelpPage(pageName_.get(), nullptr, bookKey);
  return true;
}
