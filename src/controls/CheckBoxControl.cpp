#include "controls/CheckBoxControl.h"

#include "controls/ChoiceValue.h"

CCheckBoxControl::CCheckBoxControl(const ControlID* controlID, const CheckBoxIniData* iniData,
                                   const ConstrainInfo* constrainInfo, const ControlAccessInfo* accessInfo)
    : CBaseControl(controlID, constrainInfo, accessInfo), iniData_(iniData) {
  dataSize_ = kChoiceValueSize;
}

CCheckBoxControl::~CCheckBoxControl() = default;

bool CCheckBoxControl::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle, ppd_file_t* ppd) {
  if (!FindScreenControl(window)) return false;
  if (!InitializeTitle(window, paneControl, bundle, ppd)) return false;
  AllocateValueBuffers(kChoiceValueSize);
  return true;
}

bool CCheckBoxControl::ReInitializeCtrl(WindowRef window) {
  // Only the binding and title are renewed; the value buffers are not reallocated, so the values
  // survive.
  if (!FindScreenControl(window)) return false;
  return ReInitializeTitle(GetBundle());
}

bool CCheckBoxControl::InitializeTitle(WindowRef, ControlRef, CFBundleRef bundle, ppd_file_t*) {
  return ReInitializeTitle(bundle);
}

bool CCheckBoxControl::ReInitializeTitle(CFBundleRef bundle) {
  // Having no record counts as success; with one, only a missing key fails.
  return !iniData_ || ShowLocalizedTitle(bundle, iniData_->titleKey, controlRef_) != TitleShown::kNoKey;
}

bool CCheckBoxControl::SetControlValueToUI() { return ShowChoiceBlock(controlRef_, value_.get()); }

bool CCheckBoxControl::SetExternalValueToUI(const void* block, std::int32_t) {
  return ShowChoiceBlock(controlRef_, block) && IsControlActive(controlRef_);
}

bool CCheckBoxControl::SimulationUIEventHandler() {
  // The passes need the old UI value to see a change, so the screen is read after them.
  RunConstraintPasses();
  GetValueFromUI();
  return true;
}

void* CCheckBoxControl::GetValueFromUI() { return ReadChoiceFromScreen(controlRef_, uiValue_.get()); }

void* CCheckBoxControl::GetValueFromControl() { return value_.get(); }

bool CCheckBoxControl::SetValueFromUIToControl() {
  return StoreChoiceFromUI(controlRef_, uiValue_.get(), value_.get());
}

OSStatus CCheckBoxControl::DoControlUpdateConstrain() { return ChoiceUpdatePass(); }

OSStatus CCheckBoxControl::DoControlHideConstrain() { return ChoiceHidePass(SwitchIndex); }

// Applying first keeps a control named in both lists disabled throughout: its count goes 1, 2, 1.
// Releasing first would take it through 0 and briefly activate it.
OSStatus CCheckBoxControl::DoControlConstrain() { return ChoiceDisablePass(SwitchIndex, DisableOrder::kApplyFirst); }

const void* CCheckBoxControl::GetDefaultDataBlk() { return iniData_ ? &iniData_->defaultValue : nullptr; }
std::int32_t CCheckBoxControl::GetDefaultDataSize() { return iniData_ ? kChoiceValueSize : 0; }
const void* CCheckBoxControl::GetIniDataBlk() { return iniData_ ? &iniData_->iniValue : nullptr; }
std::int32_t CCheckBoxControl::GetIniDataSize() { return iniData_ ? kChoiceValueSize : 0; }

bool CCheckBoxControl::ConvertToTickectData(char* buffer) { return FormatChoiceBlock(value_.get(), buffer); }

// Preferences hold the same text as the ticket.
bool CCheckBoxControl::ConvertToPreferenceString(char* buffer) { return ConvertToTickectData(buffer); }

// Only "0" and "1" are remembered values; anything else takes the default.
bool CCheckBoxControl::ConvertFromPreferenceString(const char* text) {
  return ParseRememberedChoice(value_.get(), text, 0, 1);
}
