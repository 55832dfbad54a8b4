// The job-accounting pane: the account mode, and the settings windows that say whether the
// account details are given in advance or asked for when the user presses Print.
#pragma once

#include <memory>

#include "panel/BasePrintPanel.h"

class CJBAInfoAdminWindow;
class CJBAInfoWindow;
class CJBAInputWindow;
class CJBAListCtrl;

class CJobAuthenticationPanel : public CBasePrintPanel {
 public:
  // What the last press of Print decided.
  enum PrintDecision : std::int32_t { kPrintGoesOn = 2001, kPrintStops = 2002 };

  // Creates the pane's controls from its table (JBAPanelTables.cpp), then the three child windows.
  CJobAuthenticationPanel();
  ~CJobAuthenticationPanel() override;

  CFArrayRef GetPrinterSupporttedListRef() override;
  // Asks for the account details first when the settings of the current mode want them now;
  // only the prompt's OK lets printing go on then.
  bool OnClickPrintCommand() override;
  // Leaves every child window to bind the first time its controls are needed: the dialog opens
  // without loading the settings windows and the prompt, which most prints never show. Each binds
  // whatever an earlier one answered: a window left unbound would have no values and write
  // nothing to the ticket.
  OSStatus InitilaizeChildWindow(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                 ppd_file_t* ppd) override;

  // The 0-based item of the account-mode popup; -1 without one.
  std::int32_t getAccountMode() const;
  // Whether the print-time prompt is due: the details-at-print choice of the current mode's
  // settings window.
  bool getbInputWndVisible() const;

  // The prompt's OK and Cancel decide here.
  void SetPrintDecision(PrintDecision decision) { printDecision_ = decision; }
  CJBAListCtrl* GetModePopup() const;
  CJBAInfoWindow* GetInfoWindow() const { return userWindow_.get(); }
  CJBAInfoAdminWindow* GetInfoAdminWindow() const { return adminWindow_.get(); }
  CJBAInputWindow* GetInputWindow() const { return inputWindow_.get(); }

 private:
  std::unique_ptr<CJBAInfoWindow> userWindow_;
  std::unique_ptr<CJBAInfoAdminWindow> adminWindow_;
  std::unique_ptr<CJBAInputWindow> inputWindow_;
  PrintDecision printDecision_ = kPrintStops;
};
