// The constraint engine: a control's value acts on the controls its tables name, only through
// their counted requests and their Update(), so that several controls (and the PPD's installable
// option) can act on one control without knowing of each other. The value-comparing passes of
// the choice kinds are theirs; the list walks and the base update pass are here.
#include "controls/BaseControl.h"
#include "controls/ChoiceValue.h"
#include "panel/BasePrintPanel.h"
#include "panel/Resources.h"

CFBundleRef CBaseControl::GetBundle() const { return ownerPanel_ ? ownerPanel_->GetBundle() : GetAppBundleRef(); }

CBaseControl* CBaseControl::FindPanelControl(const ControlID* id) const {
  if (!ownerPanel_ || !id) return nullptr;
  return ownerPanel_->GetPanelControl(id);
}

ConstraintList CBaseControl::TableEntry(ConstraintTable table, std::int32_t index) {
  if (!table || index < 0) return nullptr;
  return table[index];
}

OSStatus CBaseControl::EnableControlConstrains(ConstraintList list) {
  for (; list && *list; ++list)
    if (CBaseControl* control = FindPanelControl(*list)) control->Enable();
  return 0;
}

OSStatus CBaseControl::DisableControlConstrains(ConstraintList list) {
  for (; list && *list; ++list)
    if (CBaseControl* control = FindPanelControl(*list)) control->Disable();
  return 0;
}

OSStatus CBaseControl::ShowControlConstrains(ConstraintList list) {
  for (; list && *list; ++list)
    if (CBaseControl* control = FindPanelControl(*list)) control->Show();
  return 0;
}

OSStatus CBaseControl::HideControlConstrains(ConstraintList list) {
  for (; list && *list; ++list)
    if (CBaseControl* control = FindPanelControl(*list)) control->Hide();
  return 0;
}

OSStatus CBaseControl::DisableControlConstrains() {
  if (!constrainInfo_) return 0;
  return DisableControlConstrains(TableEntry(constrainInfo_->disableTable, GetCurrentControlArrayNumber()));
}

OSStatus CBaseControl::EnableControlConstrains() {
  if (!constrainInfo_) return 0;
  return EnableControlConstrains(TableEntry(constrainInfo_->disableTable, GetCurrentControlArrayNumber()));
}

OSStatus CBaseControl::HideControlConstrains() {
  if (!constrainInfo_) return 0;
  return HideControlConstrains(TableEntry(constrainInfo_->hideTable, GetCurrentControlArrayNumber()));
}

OSStatus CBaseControl::ShowControlConstrains() {
  if (!constrainInfo_) return 0;
  return ShowControlConstrains(TableEntry(constrainInfo_->hideTable, GetCurrentControlArrayNumber()));
}

// The base pass compares nothing: kinds without a value of their own (text fields) refresh the
// controls they name on every event.
OSStatus CBaseControl::DoControlUpdateConstrain() {
  if (!constrainInfo_) return 0;
  for (ConstraintList list = TableEntry(constrainInfo_->updateTable, GetCurrentControlArrayNumber()); list && *list;
       ++list)
    if (CBaseControl* control = FindPanelControl(*list)) control->Update();
  return 0;
}

OSStatus CBaseControl::ChoiceUpdatePass() {
  if (!CompareChoice(controlRef_, uiValue_.get()).changed) return 0;
  return CBaseControl::DoControlUpdateConstrain();
}

OSStatus CBaseControl::ChoiceHidePass(std::int32_t (*index)(std::int32_t)) {
  if (!constrainInfo_ || !constrainInfo_->hideTable) return 0;
  const ChoiceChange change = CompareChoice(controlRef_, uiValue_.get());
  if (!change.changed) return 0;
  HideControlConstrains(TableEntry(constrainInfo_->hideTable, index(change.now)));
  ShowControlConstrains(TableEntry(constrainInfo_->hideTable, index(change.before)));
  return 0;
}

OSStatus CBaseControl::ChoiceDisablePass(std::int32_t (*index)(std::int32_t), DisableOrder order) {
  if (!constrainInfo_ || !constrainInfo_->disableTable) return 0;
  const ChoiceChange change = CompareChoice(controlRef_, uiValue_.get());
  if (!change.changed) return 0;
  const ConstraintList before = TableEntry(constrainInfo_->disableTable, index(change.before));
  const ConstraintList now = TableEntry(constrainInfo_->disableTable, index(change.now));
  if (order == DisableOrder::kReleaseFirst) {
    EnableControlConstrains(before);
    WriteChoiceValue(uiValue_.get(), change.now);
    DisableControlConstrains(now);
  } else {
    DisableControlConstrains(now);
    EnableControlConstrains(before);
  }
  return 0;
}
