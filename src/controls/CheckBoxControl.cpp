#include "controls/CheckBoxControl.h"

#include "controls/ChoiceValue.h"
#include "plugin/Resources.h"

CCheckBoxControl::CCheckBoxControl(const ControlID* controlID, const CheckBoxIniData* iniData,
                                   const ConstrainInfo* constrainInfo, const ControlAccessInfo* accessInfo)
    : CBaseControl(controlID, constrainInfo, accessInfo), iniData_(iniData) {
  dataSize_ = kChoiceValueSize;
}

CCheckBoxControl::~CCheckBoxControl() = default;

bool CCheckBoxControl::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                                      ppd_file_t* ppd) {
  if (!FindScreenControl(window)) return false;
  if (!InitializeTitle(window, paneControl, bundle, ppd)) return false;
  AllocateValueBuffers(kChoiceValueSize);
  return true;
}

bool CCheckBoxControl::ReInitializeCtrl(WindowRef window) {
  if (!FindScreenControl(window)) return false;
  return ReInitializeTitle(GetAppBundleRef());
}

bool CCheckBoxControl::InitializeTitle(WindowRef, ControlRef, CFBundleRef bundle, ppd_file_t*) {
  return ReInitializeTitle(bundle);
}

bool CCheckBoxControl::ReInitializeTitle(CFBundleRef bundle) {
  if (!iniData_) return true;
  if (!iniData_->titleKey) return false;
  CFRef<CFStringRef> title(CopyLocalizedControlText(bundle, iniData_->titleKey));
  if (title && controlRef_) SetControlTitleWithCFString(controlRef_, title.get());
  return true;
}

bool CCheckBoxControl::SetControlValueToUI() {
  if (!controlRef_ || !value_) return false;
  ShowScreenValue(controlRef_, ReadChoiceValue(value_.get()));
  return true;
}

bool CCheckBoxControl::SetExternalValueToUI(const void* block, std::int32_t) {
  if (!controlRef_ || !block) return false;
  ShowScreenValue(controlRef_, ReadChoiceValue(block));
  return IsControlActive(controlRef_);
}

bool CCheckBoxControl::SimulationUIEventHandler() {
  RunConstraintPasses();
  GetValueFromUI();
  return true;
}

void* CCheckBoxControl::GetValueFromUI() {
  if (!controlRef_ || !uiValue_) return nullptr;
  WriteChoiceValue(uiValue_.get(), ReadScreenValue(controlRef_));
  return uiValue_.get();
}

void* CCheckBoxControl::GetValueFromControl() { return value_.get(); }

bool CCheckBoxControl::SetValueFromUIToControl() {
  if (!value_ || !uiValue_ || !controlRef_) return false;
  WriteChoiceValue(value_.get(), ReadChoiceValue(uiValue_.get()));
  return true;
}

OSStatus CCheckBoxControl::DoControlUpdateConstrain() {
  if (!CanCompareValues() || ReadScreenValue(controlRef_) == ReadChoiceValue(uiValue_.get())) return 0;
  return CBaseControl::DoControlUpdateConstrain();
}

OSStatus CCheckBoxControl::DoControlHideConstrain() {
  if (!constrainInfo_ || !constrainInfo_->hideTable || !CanCompareValues()) return 0;
  const std::int32_t now = ReadScreenValue(controlRef_);
  const std::int32_t before = ReadChoiceValue(uiValue_.get());
  if (now == before) return 0;
  HideControlConstrains(TableEntry(constrainInfo_->hideTable, SwitchIndex(now)));
  ShowControlConstrains(TableEntry(constrainInfo_->hideTable, SwitchIndex(before)));
  return 0;
}

// The new state's list is applied before the old one's is released; the UI value follows later,
// from GetValueFromUI.
OSStatus CCheckBoxControl::DoControlConstrain() {
  if (!constrainInfo_ || !constrainInfo_->disableTable || !CanCompareValues()) return 0;
  const std::int32_t now = ReadScreenValue(controlRef_);
  const std::int32_t before = ReadChoiceValue(uiValue_.get());
  if (now == before) return 0;
  DisableControlConstrains(TableEntry(constrainInfo_->disableTable, SwitchIndex(now)));
  EnableControlConstrains(TableEntry(constrainInfo_->disableTable, SwitchIndex(before)));
  return 0;
}

const void* CCheckBoxControl::GetDefaultDataBlk() { return iniData_ ? &iniData_->defaultValue : nullptr; }
std::int32_t CCheckBoxControl::GetDefaultDataSize() { return iniData_ ? kChoiceValueSize : 0; }
const void* CCheckBoxControl::GetIniDataBlk() { return iniData_ ? &iniData_->iniValue : nullptr; }
std::int32_t CCheckBoxControl::GetIniDataSize() { return iniData_ ? kChoiceValueSize : 0; }

bool CCheckBoxControl::ConvertToTickectData(char* buffer) {
  if (!value_ || !buffer) return false;
  FormatChoiceValue(ReadChoiceValue(value_.get()), buffer);
  return true;
}

bool CCheckBoxControl::ConvertToPreferenceString(char* buffer) { return ConvertToTickectData(buffer); }

bool CCheckBoxControl::ConvertFromPreferenceString(const char* text) {
  if (!value_ || !text) return false;
  WriteChoiceValue(value_.get(), ParseChoiceValue(text));
  return true;
}
