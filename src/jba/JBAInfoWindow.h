// The two account settings windows, child windows of the job-accounting pane shown modally over
// the print dialog: the user's own ("Authentication", account mode 1, kept in the current user's
// preferences) and the administrator's for all users ("AuthenticationAdmin", account mode 0),
// whose value controls are locked for a user who is not an administrator. They are twins: one
// description made twice (JBAInfoWindowTables.h).
#pragma once

#include "panel/PopupWindowInPanel.h"

struct JBASettingsWindowTables;

class CJBAInfoWindow : public CPopupWindowInPanel {
 public:
  // The user window.
  CJBAInfoWindow(CFStringRef nibName, CFBundleRef bundle);
  ~CJBAInfoWindow() override;

  // Only in the account mode the window serves.
  OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;  // 2
  // This window's controls, then the pane's print-time prompt.
  CBaseControl* GetPanelControl(const ControlID* id) override;  // 20
  // Binds the controls, then sets the window title; a failed binding is the result.
  OSStatus InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                              ppd_file_t* ppd) override;     // 25
  OSStatus ReInitializeUserPane(WindowRef window) override;  // 31

  // Every control refreshes its UI value from the screen.
  virtual OSStatus SycValueFromUI();  // 32
  // The user window: nothing. The administrator window: the lock of the pane's mode popup.
  virtual OSStatus InitializePaneConstrains();  // 33

  // Loads the window when it was put away, shows the stored values (and the lock), then the
  // window.
  OSStatus ActivateWindow();
  // The title key's text as the window title; the toolkit's status, 0 without a key or a text.
  OSStatus InitializeUserPaneTitle();
  // From the stored values: the user-ID popup on the login name; details entered at print.
  bool getbUseLoginNameSelect();
  bool getbEnterUserDetails();
  // Each control checks its text in window order; false at the first that refuses (it has shown
  // its message and holds the focus).
  bool InvalidateControls();

 protected:
  CJBAInfoWindow(CFStringRef nibName, CFBundleRef bundle, const JBASettingsWindowTables& tables);

 private:
  const JBASettingsWindowTables& tables_;
};

class CJBAInfoAdminWindow : public CJBAInfoWindow {
 public:
  CJBAInfoAdminWindow(CFStringRef nibName, CFBundleRef bundle);
  ~CJBAInfoAdminWindow() override;

  // For a user who is not an administrator, while all users share these settings, every value
  // control and the restore button are disabled; OK, Cancel and help stay.
  OSStatus InitializePaneConstrains() override;  // 33
};
