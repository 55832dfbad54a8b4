/*
 * Builds the pane from its static tables and lets Print go ahead only when a pass over the
 * controls finds no refused field.
 */
#include "printtype/PrintTypePanel.h"

#include "printtype/PrintTypeTables.h"

CPrintTypePanel::CPrintTypePanel() {
  Describe(printTypePaneDescription);
  BuildControls(printTypeControlTable);
}

CPrintTypePanel::~CPrintTypePanel() = default;

CFArrayRef CPrintTypePanel::GetPrinterSupporttedListRef() { return nullptr; }

bool CPrintTypePanel::OnClickPrintCommand() { return ValidateUserPane(); }

bool CPrintTypePanel::ValidateUserPane() {
  // Comes first so that the checks below judge what is on the screen now.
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
