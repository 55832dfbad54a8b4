// A panel whose controls live in a window of their own, loaded from the bundle's interface
// definition and shown modally over the pane that holds it as a child window. Values live in the
// controls, so they survive putting the window away; the window is loaded again when shown.
#pragma once

#include <memory>

#include "panel/BasePrintPanel.h"

class TWindow;

class CPopupWindowInPanel : public CBasePrintPanel {
 public:
  // Loads the window hidden.
  CPopupWindowInPanel(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle);
  ~CPopupWindowInPanel() override;

  // Puts the window away (without hiding it first).
  OSStatus Terminate(unsigned long context, long status) override;
  // Binds the controls to the child's own window; nothing is embedded in the pane.
  OSStatus InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                              ppd_file_t* ppd) override;
  // Binds the controls again to a window loaded anew.
  virtual OSStatus ReInitializeUserPane(WindowRef window);  // 31

  // Shows the window, loading it first when it was put away; initial data, then current values.
  OSStatus ActivateWindow();
  // Hides the window and puts it away.
  OSStatus DeactivateWindow();
  // Puts the window away; the Print button does this to every child window.
  OSStatus ReleaseWindow();

  TWindow* GetWindow() const { return window_.get(); }

 protected:
  // The first step of showing: a window that was put away is loaded again, its controls bound to
  // it and given their initial data.
  void LoadWindowIfPutAway();

 private:
  void DisposeWindow();

  std::unique_ptr<TWindow> window_;
  CFRef<CFStringRef> childWindowName_;
  CFRef<CFStringRef> childNibName_;
};
