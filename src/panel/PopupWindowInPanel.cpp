#include "panel/PopupWindowInPanel.h"

#include "controls/BaseControl.h"
#include "panel/TWindow.h"
#include "plugin/Resources.h"

CPopupWindowInPanel::CPopupWindowInPanel(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle)
    : window_(std::make_unique<TWindow>(nibName, windowName, bundle)),
      childWindowName_(windowName ? CFStringCreateCopy(windowName) : nullptr),
      childNibName_(nibName ? CFStringCreateCopy(nibName) : nullptr) {}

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
    window_ = std::make_unique<TWindow>(childNibName_.get(), childWindowName_.get(), GetAppBundleRef());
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
