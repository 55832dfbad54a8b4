// The job-accounting push buttons: the pane's details and help buttons, and the OK, Cancel,
// restore and help buttons of its settings windows and its print-time prompt.
#pragma once

#include "controls/BaseButton.h"
#include "controls/TitledControl.h"

// A button titled from a localized-string key.
class CJBABaseButton : public CTitledControl<CBaseButton> {
 public:
  using CTitledControl::CTitledControl;
  ~CJBABaseButton() override;  // 32, 33
};

// Opens the settings window of the current account mode and runs it until OK or Cancel.
class CJBAInfoWndButton : public CJBABaseButton {
 public:
  using CJBABaseButton::CJBABaseButton;
  ~CJBAInfoWndButton() override;   // 32, 33
  bool UIEventHandler() override;  // 6
};

// Settings window: checks every field in window order and takes the screen's values.
class CJBAWndOKButton : public CJBABaseButton {
 public:
  using CJBABaseButton::CJBABaseButton;
  ~CJBAWndOKButton() override;     // 32, 33
  bool UIEventHandler() override;  // 6
};

// Settings window: takes nothing, and shows the stored values again before the window goes, so
// what is disabled and hidden follows what is stored.
class CJBAWndCancelButton : public CJBABaseButton {
 public:
  using CJBABaseButton::CJBABaseButton;
  ~CJBAWndCancelButton() override;  // 32, 33
  bool UIEventHandler() override;   // 6
};

// Settings window: every control shows its default; nothing is stored until OK.
class CJBAWndRestoreButton : public CJBABaseButton {
 public:
  using CJBABaseButton::CJBABaseButton;
  ~CJBAWndRestoreButton() override;  // 32, 33
  bool UIEventHandler() override;    // 6
};

// Opens its page of the printer's resource set in the bundle's help book.
class CJBAWndHelpButton : public CJBABaseButton {
 public:
  // Keeps its own copy of page (may be null), one of "JBA.htm", "DetailedUS.htm", "EnterUD.htm".
  CJBAWndHelpButton(const ControlID* controlID, CFStringRef titleKey, CFStringRef page);
  ~CJBAWndHelpButton() override;  // 32, 33

  bool UIEventHandler() override;  // 6
  using CJBABaseButton::InitializeCtrl;
  // Turns the page into the resource set's ("JBA_" + tail + ".htm", ...); without the PPD
  // attribute the page and the definition's title stay.
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override;  // 28

  CFStringRef GetPageName() const { return page_.get(); }

 private:
  CFRef<CFStringRef> page_;
};

// Prompt: checks both fields, then lets printing go on with the screen's values.
class CJBAInputWndOKButton : public CJBABaseButton {
 public:
  using CJBABaseButton::CJBABaseButton;
  ~CJBAInputWndOKButton() override;  // 32, 33
  bool UIEventHandler() override;    // 6
};

// Prompt: printing does not go on; the values on screen are not taken.
class CJBAInputWndCancelButton : public CJBABaseButton {
 public:
  using CJBABaseButton::CJBABaseButton;
  ~CJBAInputWndCancelButton() override;  // 32, 33
  bool UIEventHandler() override;        // 6
};
