#include "panel/PopupWindowInPanel.h"

#include "controls/BaseControl.h"
#include "panel/TWindow.h"

namespace {

// A close (a close box, or a button with the close command) would make a plain wrapper destroy
// itself while the child window still holds it. A child window's wrapper puts the window away
// through its owner instead, as the pane's own buttons do after the modal loop.
class ChildTWindow : public TWindow {
 public:
  ChildTWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle, CPopupWindowInPanel* owner)
      : TWindow(nibName, windowName, bundle), owner_(owner) {}
  void Close() override { owner_->DeactivateWindow(); }

 private:
  CPopupWindowInPanel* owner_;
};

}  // namespace

CPopupWindowInPanel::CPopupWindowInPanel(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle)
    : window_(std::make_unique<ChildTWindow>(nibName, windowName, bundle, this)),
      childWindowName_(windowName ? CFStringCreateCopy(windowName) : nullptr),
      childNibName_(nibName ? CFStringCreateCopy(nibName) : nullptr) {
  bundle_ = bundle;
}

// The subclass has deleted the controls by now, so only the window goes.
CPopupWindowInPanel::~CPopupWindowInPanel() { window_.reset(); }

void CPopupWindowInPanel::DisposeWindow() {
  if (!window_) return;
  window_.reset();
  // The screen controls went with the window; the values stay in the controls.
  for (CBaseControl* control : Controls())
    if (control) control->ForgetControlRef();
}

OSStatus CPopupWindowInPanel::Terminate(unsigned long, long) {
  DisposeWindow();
  return 0;
}

OSStatus CPopupWindowInPanel::InitializeUserPane(unsigned long, ControlRef parentPane, CFBundleRef bundle,
                                                 ppd_file_t* ppd) {
  InitializeUserPaneControl(window_ ? window_->GetWindowRef() : nullptr, parentPane, bundle, ppd);
  SetControlEventHandler();
  return 0;
}

OSStatus CPopupWindowInPanel::ReInitializeUserPane(WindowRef window) {
  ReInitializeUserPaneControl(window);
  SetControlEventHandler();
  return 0;
}

OSStatus CPopupWindowInPanel::ActivateWindow() {
  if (!window_) {
    window_ = std::make_unique<ChildTWindow>(childNibName_.get(), childWindowName_.get(), GetBundle(), this);
    ReInitializeUserPane(window_->GetWindowRef());
    SetUIDataToIniData();
  }
  SetCurrentValueToUI();
  window_->Show();
  return 0;
}

OSStatus CPopupWindowInPanel::DeactivateWindow() {
  if (!window_) return 0;
  window_->Hide();
  DisposeWindow();
  return 0;
}

OSStatus CPopupWindowInPanel::ReleaseWindow() {
  DisposeWindow();
  return 0;
}
