// The print-type pane: how the printer holds the job (none, secure, sample) with the user ID,
// password and document name such jobs need. Nothing is written unless its fields pass their
// checks.
#pragma once

#include "panel/BasePrintPanel.h"

class CPrintTypePanel : public CBasePrintPanel {
 public:
  // Creates the pane's controls from its table (PrintTypeTables.cpp).
  CPrintTypePanel();
  ~CPrintTypePanel() override;

  CFArrayRef GetPrinterSupporttedListRef() override;
  // Print goes on only with acceptable fields.
  bool OnClickPrintCommand() override;
  // Reads the screen into every control, then checks the controls in order; the first field that
  // fails shows its message and takes the focus.
  bool ValidateUserPane() override;
  virtual OSStatus SycValueFromUI();  // 31
};
