#include "printtype/PrintTypePanel.h"

#include "controls/InstallableControl.h"
#include "panel/Identity.h"
#include "printtype/PTButtons.h"
#include "printtype/PTLabels.h"
#include "printtype/PTListCtrl.h"
#include "printtype/PTTextEditCtrl.h"
#include "printtype/PrintTypeTables.h"

namespace {

template <class Control>
Control* Add(CBasePrintPanel& panel, std::unique_ptr<Control>& member, Control* control) {
  member.reset(control);
  panel.RunTimeAddNewControl(control);
  return control;
}

}  // namespace

CPrintTypePanel::CPrintTypePanel() {
  containerID_ = {FourCC("joup"), 1};
  nibName_ = GetPDENibFileName();
  windowName_ = CFSTR("Window");
  extraHeight_ = 270;

  Add(*this, versionText_,
      new CPTVerStringSText(&versionstringSTextCtrlID, nullptr, nullptr, nullptr, nullptr, nullptr));
  Add(*this, printTypeLabel_,
      new CPTStaticTextEditControl(&printtypeTextCtrlID, nullptr, nullptr, nullptr, nullptr,
                                   CFSTR("Print Type List")));
  Add(*this, documentNameListLabel_,
      new CPTStaticTextEditControl(&restoredocunameTextCtrlID, nullptr, nullptr, nullptr, nullptr,
                                   CFSTR("Retrieve Document Name List")));
  Add(*this, printTypeList_,
      new CPTListCtrl(&printTypeListCtrlID, &printTypeListIniData, printTypeConstrainInfoPtr,
                      &printTypeListAccessInfo, printTypeValidateArray, CFSTR("PDE Menu Summary"),
                      CFSTR("Print Type List")));
  Add(*this, userName_,
      new CPTUITextEditCtrl(&printTypeUserNameCtrlID, &printTypeUserNameIniData, nullptr,
                            &printTypeUserNameFilterData, &printTypeUserNameAccessInfo, CFSTR("User ID")));
  Add(*this, documentNameList_,
      new CPTListCtrl(&documentNameListCtrlID, &documentNameListIniData, documentNameListConstrainInfoPtr,
                      &documentNameListAccessInfo, documentNameListValidateArray, CFSTR("Retrieve Document Name"),
                      CFSTR("Retrieve Document Name List")));
  Add(*this, documentName_,
      new CPTTextEditCtrlExt1(&documentNameCtrlID, &documentNameIniData, nullptr, &documentNameFilterData,
                              &documentNameAccessInfo, CFSTR("Document Name")));
  Add(*this, password_,
      new CPTTextEditCtrlExt(&printTypePasswordCtrlID, &printTypePasswordIniData, nullptr,
                             &printTypePasswordFilterData, &printTypePasswordAccessInfo, CFSTR("Password")));
  Add(*this, restoreButton_, new CPTRestoreButton(&restoreButtonCtrlID, CFSTR("Restore Button Title")));
  Add(*this, groupBox_, new CGroupBoxCtrl(&printTypeGroupBoxID, CFSTR("Print Type Group Control Title")));
  Add(*this, userNameLabel_,
      new CPTStaticTextEditControl(&printTypeUserNameTextCtrlID, nullptr, nullptr, nullptr, nullptr,
                                   CFSTR("Print Type User Name Text")));
  Add(*this, passwordLabel_,
      new CPTStaticTextEditControl(&printTypePasswordTextCtrlID, nullptr, nullptr, nullptr, nullptr,
                                   CFSTR("Password Text")));
  Add(*this, documentNameLabel_,
      new CPTStaticTextEditControl(&documentNameTextCtrlID, nullptr, nullptr, nullptr, nullptr,
                                   CFSTR("Document Name Text")));
  Add(*this, helpButton_, new CPrintTypeWndHelpBtn(&helpButtonCtrlID, CFSTR("Help Button Title")));

  hardDisk_.reset(new CInstallableControl(kPPDHardDiskKey, hardDiskOptionConstrainInfoPtr));
  RunTimeAddNewInstallableControl(hardDisk_.get());
}

// The members delete the controls; the base class's lists only refer to them.
CPrintTypePanel::~CPrintTypePanel() = default;

CFArrayRef CPrintTypePanel::GetPrinterSupporttedListRef() { return nullptr; }

bool CPrintTypePanel::OnClickPrintCommand() { return ValidateUserPane(); }

bool CPrintTypePanel::ValidateUserPane() {
  SycValueFromUI();
  for (CBaseControl* control : Controls()) {
    if (!control) continue;
    if (!control->PreInvalidateData() || !control->InvalidateData()) return false;
  }
  return true;
}

OSStatus CPrintTypePanel::SycValueFromUI() {
  for (CBaseControl* control : Controls())
    if (control && control->GetControlID()) control->GetValueFromUI();
  return 0;
}
