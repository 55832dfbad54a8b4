// The print-time prompt: a child window of the job-accounting pane, shown modally when Print is
// pressed and the settings of the current account mode want the details entered now. OK checks
// the user ID and password and lets printing go on with them; Cancel keeps the dialog open. What
// OK took is remembered for the next prompt for the printer.
#pragma once

#include "panel/PopupWindowInPanel.h"

class CJBAInputWindow : public CPopupWindowInPanel {
 public:
  // titleKey is a constant that outlives the window.
  CJBAInputWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle, CFStringRef titleKey);
  ~CJBAInputWindow() override;

  // The prompt reports nothing, whatever it holds.
  OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;  // 2
  // Binds the controls, then sets the window title; a failed binding is the result.
  OSStatus InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                              ppd_file_t* ppd) override;     // 25
  OSStatus ReInitializeUserPane(WindowRef window) override;  // 31

  // Shows the prompt and runs it until OK or Cancel ends it, then puts it away.
  virtual OSStatus Present();  // 32
  // Every control refreshes its UI value from the screen.
  virtual OSStatus SycValueFromUI();            // 33
  virtual OSStatus InitializePaneConstrains();  // 34
  virtual OSStatus InitializePaneCtrlData();    // 35

  // Loads the window when it was put away, shows the stored values, then the window.
  OSStatus ActivateWindow();
  // The title key's text as the window title; the toolkit's status, 0 without a key or a text.
  OSStatus InitializeUserPaneTitle();
  // Each control checks its text (first whether it is there, then the whole of it) in window
  // order; false at the first that refuses.
  bool InvalidateControls();

 private:
  CFStringRef titleKey_;
};
