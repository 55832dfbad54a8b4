// The job-accounting pane: the account mode, and the settings windows that say whether the
// account details are given in advance or asked for when the user presses Print.
#pragma once

#include "panel/BasePrintPanel.h"

class CJobAuthenticationPanel : public CBasePrintPanel {
 public:
  // What the last press of Print decided.
  enum PrintDecision : std::int32_t { kPrintGoesOn = 2001, kPrintStops = 2002 };

  CJobAuthenticationPanel();
  ~CJobAuthenticationPanel() override;

  CFArrayRef GetPrinterSupporttedListRef() override;
  // Asks for the account details first when the settings of the current mode want them now.
  bool OnClickPrintCommand() override;

  // The 0-based item of the account-mode popup; -1 without one.
  std::int32_t getAccountMode() const;
  // Whether the print-time prompt is due.
  bool getbInputWndVisible() const;

 private:
  std::int32_t printDecision_ = kPrintStops;
};
