// The print-type pane: how the printer holds the job (none, secure, sample) with the user ID,
// password and document name such jobs need. Nothing is written unless its fields pass their
// checks.
#pragma once

#include <memory>

#include "panel/BasePrintPanel.h"

class CGroupBoxCtrl;
class CInstallableControl;
class CPTListCtrl;
class CPTRestoreButton;
class CPTStaticTextEditControl;
class CPTTextEditCtrlExt;
class CPTTextEditCtrlExt1;
class CPTUITextEditCtrl;
class CPTVerStringSText;
class CPrintTypeWndHelpBtn;

class CPrintTypePanel : public CBasePrintPanel {
 public:
  // Creates the fifteen controls from the pane's tables; their order is the order of every pass.
  CPrintTypePanel();
  ~CPrintTypePanel() override;

  CFArrayRef GetPrinterSupporttedListRef() override;
  // Print goes on only with acceptable fields.
  bool OnClickPrintCommand() override;
  // Reads the screen into every control, then checks the controls in order; the first field that
  // fails shows its message and takes the focus.
  bool ValidateUserPane() override;
  virtual OSStatus SycValueFromUI();  // 31

 private:
  std::unique_ptr<CPTVerStringSText> versionText_;
  std::unique_ptr<CPTStaticTextEditControl> printTypeLabel_;
  std::unique_ptr<CPTStaticTextEditControl> documentNameListLabel_;
  std::unique_ptr<CPTListCtrl> printTypeList_;
  std::unique_ptr<CPTUITextEditCtrl> userName_;
  std::unique_ptr<CPTListCtrl> documentNameList_;
  std::unique_ptr<CPTTextEditCtrlExt1> documentName_;
  std::unique_ptr<CPTTextEditCtrlExt> password_;
  std::unique_ptr<CPTRestoreButton> restoreButton_;
  std::unique_ptr<CGroupBoxCtrl> groupBox_;
  std::unique_ptr<CPTStaticTextEditControl> userNameLabel_;
  std::unique_ptr<CPTStaticTextEditControl> passwordLabel_;
  std::unique_ptr<CPTStaticTextEditControl> documentNameLabel_;
  std::unique_ptr<CPrintTypeWndHelpBtn> helpButton_;
  std::unique_ptr<CInstallableControl> hardDisk_;
};
