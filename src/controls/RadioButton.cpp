/*
 * Runs on/off buttons whose exclusivity rests on one shared number, the group's current index. A
 * selection first moves that index, then runs the constraint passes, during which partners compare
 * their own position with it and switch themselves off, and finally reads the screen back into the
 * UI values. Moving the index later would let the old button take itself for the current one.
 * Stored and external values that are on move the index too.
 */
#include "controls/RadioButton.h"

#include "controls/ChoiceValue.h"

CRadioButton::CRadioButton(const ControlID* controlID, const RadioButtonIniData* iniData,
                           const ConstrainInfo* constrainInfo, const ControlAccessInfo* accessInfo)
    : CBaseControl(controlID, constrainInfo, accessInfo), iniData_(iniData) {
  dataSize_ = kChoiceValueSize;
}

CRadioButton::~CRadioButton() = default;

bool CRadioButton::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle, ppd_file_t* ppd) {
  if (!FindScreenControl(window)) return false;
  if (!InitializeTitle(window, paneControl, bundle, ppd)) return false;
  AllocateValueBuffers(kChoiceValueSize);
  return true;
}

bool CRadioButton::ReInitializeCtrl(WindowRef window) {
  if (!FindScreenControl(window)) return false;
  return InitializeTitle(GetBundle());
}

bool CRadioButton::InitializeTitle(WindowRef, ControlRef, CFBundleRef bundle, ppd_file_t*) {
  return InitializeTitle(bundle);
}

bool CRadioButton::InitializeTitle(CFBundleRef bundle) {
  // A button without a record passes; with one, a missing title key is the sole result that fails
  // setup.
  return !iniData_ || ShowLocalizedTitle(bundle, iniData_->titleKey, controlRef_) != TitleShown::kNoKey;
}

std::int32_t CRadioButton::GetCtrlDataSize() { return kChoiceValueSize; }

std::int32_t CRadioButton::GetRadioIndex() {
  if (!group_ || !controlID_) return -1;
  for (std::int32_t i = 0; i < group_->GetCount(); ++i) {
    const CRadioButton* button = group_->GetRadioButton(i);
    // Compares the IDs by value, so two buttons in a group with equal IDs would both answer the
    // position of the first.
    if (button && button->GetControlID() && *button->GetControlID() == *controlID_) return i;
  }
  return -1;
}

void CRadioButton::SetGrpcurRadio() {
  if (!group_) return;
  const std::int32_t index = GetRadioIndex();
  if (index >= 0) group_->SetcurRadio(index);
}

bool CRadioButton::SetControlValueToUI() {
  if (!controlRef_ || !value_) return false;
  const std::int32_t value = ReadChoiceValue(value_.get());
  // A stored 0 leaves the index alone, so loading a group's buttons in any order ends with the
  // index on the one that is on.
  if (value > 0) SetGrpcurRadio();
  ShowScreenValue(controlRef_, value);
  return true;
}

bool CRadioButton::SetExternalValueToUI(const void* block, std::int32_t) {
  if (!controlRef_ || !block) return false;
  const std::int32_t value = ReadChoiceValue(block);
  ShowScreenValue(controlRef_, value);
  if (value >= 1) SetGrpcurRadio();
  // The result tells whether the control is active, not whether the value was shown.
  return IsControlActive(controlRef_);
}

bool CRadioButton::UIEventHandler() {
  SetGrpcurRadio();
  RunConstraintPasses();
  // The passes may have turned partners off, so the whole group is read back, not just this
  // button.
  if (group_)
    group_->GetValueFromUI();
  else
    GetValueFromUI();
  return true;
}

bool CRadioButton::SimulationUIEventHandler() {
  // Position 0 becomes current here, which need not be this button.
  if (group_ && group_->GetcurRadio() < 0) group_->SetcurRadio(0);
  RunConstraintPasses();
  GetValueFromUI();
  return true;
}

OSStatus CRadioButton::Update() {
  if (!controlRef_) return 0;
  // Without a group both this and GetRadioIndex() are -1, so the test below finds them equal and a
  // lone button is not turned off.
  const std::int32_t current = group_ ? group_->GetcurRadio() : -1;
  // With button 0 on and button 2 just selected, the index is 2: button 0 differs from it and goes
  // off, while button 2 matches and stays on.
  if (ReadScreenValue(controlRef_) >= 1 && current != GetRadioIndex()) {
    ShowScreenValue(controlRef_, 0);
    // Runs after the screen shows 0, so the passes work on the off state. A further Update() on
    // this button then fails the "on" test, which keeps partners that name each other from
    // looping.
    SimulationUIEventHandler();
  }
  return 0;
}

void* CRadioButton::GetValueFromUI() { return ReadChoiceFromScreen(controlRef_, uiValue_.get()); }

void* CRadioButton::GetValueFromControl() { return value_.get(); }

bool CRadioButton::SetValueFromUIToControl() { return StoreChoiceFromUI(controlRef_, uiValue_.get(), value_.get()); }

OSStatus CRadioButton::DoControlUpdateConstrain() { return ChoiceUpdatePass(); }

OSStatus CRadioButton::DoControlHideConstrain() { return ChoiceHidePass(SwitchIndex); }

// Asks for the opposite order to the popup list: the new state's list is applied before the old
// one is released.
OSStatus CRadioButton::DoControlConstrain() { return ChoiceDisablePass(SwitchIndex, DisableOrder::kApplyFirst); }

const void* CRadioButton::GetDefaultDataBlk() { return iniData_ ? &iniData_->defaultValue : nullptr; }
std::int32_t CRadioButton::GetDefaultDataSize() { return iniData_ ? kChoiceValueSize : 0; }
const void* CRadioButton::GetIniDataBlk() { return iniData_ ? &iniData_->iniValue : nullptr; }
std::int32_t CRadioButton::GetIniDataSize() { return iniData_ ? kChoiceValueSize : 0; }

bool CRadioButton::ConvertToTickectData(char* buffer) { return FormatChoiceBlock(value_.get(), buffer); }

bool CRadioButton::ConvertToPreferenceString(char* buffer) { return ConvertToTickectData(buffer); }

// Only "0" and "1" are remembered values; anything else takes the default.
bool CRadioButton::ConvertFromPreferenceString(const char* text) {
  return ParseRememberedChoice(value_.get(), text, 0, 1);
}

// --- CRadioGroup ------------------------------------------------------------------------------

CRadioGroup::CRadioGroup() : CBaseControl(nullptr) {}

// The pane may delete the buttons first, so they are not touched here.
CRadioGroup::~CRadioGroup() = default;

// Positions follow the order of adding, from 0. A null button gets -1 and uses up no position.
std::int32_t CRadioGroup::RunTimeAddNewControl(CRadioButton* button) {
  if (!button) return -1;
  button->SetGroup(this);
  buttons_.push_back(button);
  // Grows in step with buttons_, which is why a check against count_ is enough before indexing the
  // vector.
  return count_++;
}

std::int32_t CRadioGroup::GetcurRadio() { return current_; }

void CRadioGroup::SetcurRadio(std::int32_t index) {
  // In a group of three, 0 to 2 are taken; 3 or -1 leaves the current button as it was.
  if (index >= 0 && index < count_) current_ = index;
}

CRadioButton* CRadioGroup::GetRadioButton(std::int32_t index) const {
  if (index < 0 || index >= count_) return nullptr;
  return buttons_[std::size_t(index)];
}

void* CRadioGroup::GetValueFromUI() {
  for (CRadioButton* button : buttons_)
    if (button) button->GetValueFromUI();
  return nullptr;
}
