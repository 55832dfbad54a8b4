#include "panel/PopupWindowInPanel.h"

#include "controls/BaseControl.h"
#include "panel/TWindow.h"

namespace {

// Sends the button the hit a click sends; false when no event could be made.
bool PressButton(ControlRef button) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlHit, GetCurrentEventTime(), kEventAttributeNone, &event) !=
      noErr)
    return false;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof button, &button);
  SendEventToEventTarget(event, GetControlEventTarget(button));
  ReleaseEvent(event);
  return true;
}

// A close (a close box, or a button with the close command) would make a plain wrapper destroy
// itself while the child window still holds it. A child window's close is its Cancel: a window
// with a cancel button has it pressed, so the window ends as Cancel ends it; one without is put
// away through its owner, as the pane's own buttons do after the modal loop.
class ChildTWindow : public TWindow {
 public:
  ChildTWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle, CPopupWindowInPanel* owner)
      : TWindow(nibName, windowName, bundle), owner_(owner) {}
  void Close() override {
    ControlRef cancel = nullptr;
    if (GetWindowCancelButton(GetWindowRef(), &cancel) == noErr && cancel && PressButton(cancel)) return;
    owner_->DeactivateWindow();
  }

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

void CPopupWindowInPanel::LoadWindowIfPutAway() {
  if (window_) return;
  window_ = std::make_unique<ChildTWindow>(childNibName_.get(), childWindowName_.get(), GetBundle(), this);
  ReInitializeUserPane(window_->GetWindowRef());
  SetUIDataToIniData();
}

OSStatus CPopupWindowInPanel::ActivateWindow() {
  LoadWindowIfPutAway();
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
