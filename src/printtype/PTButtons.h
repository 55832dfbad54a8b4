// The pane's push buttons: restore the defaults, and open the help page of the printer's
// resource set.
#pragma once

#include "controls/BaseButton.h"
#include "controls/TitledControl.h"

// A button titled from a localized-string key.
class CPTBaseButton : public CTitledControl<CBaseButton> {
 public:
  using CTitledControl::CTitledControl;
  // clang-format off
  ~CPTBaseButton() override;  // 32, 33
  // clang-format on
};

// Every control of the pane goes back to its default, on screen and as its stored value;
// preferences and ticket follow at the next Sync.
class CPTRestoreButton : public CPTBaseButton {
 public:
  using CPTBaseButton::CPTBaseButton;
  // clang-format off
  ~CPTRestoreButton() override;                                                               // 32, 33

  bool UIEventHandler() override;                                                             // 6
  // clang-format on
};

// Opens "SelectJobType_<tail>.htm" of the printer's resource set in the bundle's help book.
class CPrintTypeWndHelpBtn : public CPTBaseButton {
 public:
  using CPTBaseButton::CPTBaseButton;
  // clang-format off
  ~CPrintTypeWndHelpBtn() override;                                                           // 32, 33

  bool UIEventHandler() override;                                                             // 6
  using CPTBaseButton::InitializeCtrl;
  // Takes the page name from the PPD; the title is set only when the window is rebuilt.
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override;                                              // 28
  // clang-format on

  // Null until the control is initialised with a PPD that names a resource set.
  CFStringRef GetPageName() const { return pageName_.get(); }

 private:
  CFRef<CFStringRef> pageName_;
};
