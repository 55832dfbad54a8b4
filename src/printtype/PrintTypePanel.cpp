#include "printtype/PrintTypePanel.h"

#include "controls/BaseControl.h"
#include "plugin/Identity.h"

CPrintTypePanel::CPrintTypePanel() {
  containerID_ = {FourCC("joup"), 1};
  nibName_ = GetPDENibFileName();
  windowName_ = CFSTR("Window");
  extraHeight_ = 270;
}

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
