/*
 * Keeps a popup menu and a stored 1-based item number in step. Setup looks up the screen control,
 * fills its menu and then allocates the value buffers. From there a choice goes from the screen to
 * uiValue_ and on to value_, which is also what the ticket and preference text are made from. The
 * constraint passes are shared choice helpers, given ItemIndex to turn an item number into a list
 * position.
 */
#include "controls/ListControl.h"

#include "controls/ChoiceValue.h"

CListControl::CListControl(const ControlID* controlID, const ListPopupIniData* iniData,
                           const ConstrainInfo* constrainInfo, const ControlAccessInfo* accessInfo)
    : CBaseControl(controlID, constrainInfo, accessInfo), iniData_(iniData) {
  dataSize_ = kChoiceValueSize;
}

CListControl::~CListControl() = default;

bool CListControl::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle, ppd_file_t* ppd) {
  if (!FindScreenControl(window)) return false;
  // Comes after the lookup because filling the menu fails while controlRef_ is null.
  if (!InitializeMenu(window, paneControl, bundle, ppd)) return false;
  AllocateValueBuffers(kChoiceValueSize);
  return true;
}

// Allocates no buffers, unlike first setup, and takes the bundle from GetBundle() because the
// caller passes none.
bool CListControl::ReInitializeCtrl(WindowRef window) {
  if (!FindScreenControl(window)) return false;
  return InitializeMenu(GetBundle());
}

bool CListControl::InitializeMenu(WindowRef, ControlRef, CFBundleRef bundle, ppd_file_t*) {
  return InitializeMenu(bundle);
}

bool CListControl::InitializeMenu(CFBundleRef bundle) {
  // Without a record the menu and the control's range stay as they are, and setup still succeeds.
  if (!iniData_) return true;
  if (!controlRef_) return false;
  MenuRef menu = GetControlPopupMenuHandle(controlRef_);
  std::int16_t items = 0;
  if (menu && iniData_->menuKeys) {
    // Old items go first; otherwise a second initialization would append the same texts again and
    // the range would cover both copies.
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    for (const CFStringRef* key = iniData_->menuKeys; *key; ++key) {
      CFRef<CFStringRef> text(CopyLocalizedControlText(bundle, *key));
      // A key without a localized text is shown as it is, so the item is still added and the ones
      // after it keep their numbers.
      AppendMenuItemTextWithCFString(menu, text ? text.get() : *key, 0, 0, nullptr);
    }
    items = std::int16_t(CountMenuItems(menu));
  }
  // Three keys in an emptied menu give the range 1 to 3. Without a menu or keys, items is still 0
  // and so is the maximum.
  SetControlMinimum(controlRef_, 1);
  SetControlMaximum(controlRef_, items);
  return true;
}

bool CListControl::SetControlValueToUI() { return ShowChoiceBlock(controlRef_, value_.get()); }

bool CListControl::SetExternalValueToUI(const void* block, std::int32_t) { return ShowChoiceBlock(controlRef_, block); }

void* CListControl::GetValueFromUI() { return ReadChoiceFromScreen(controlRef_, uiValue_.get()); }

void* CListControl::GetValueFromControl() { return value_.get(); }

bool CListControl::SetValueFromUIToControl() { return StoreChoiceFromUI(controlRef_, uiValue_.get(), value_.get()); }

std::int32_t CListControl::GetCurrentControlArrayNumber() {
  if (!controlRef_) return -1;
  return ItemIndex(ReadScreenValue(controlRef_));
}

OSStatus CListControl::DoControlUpdateConstrain() { return ChoiceUpdatePass(); }

OSStatus CListControl::DoControlHideConstrain() { return ChoiceHidePass(ItemIndex); }

// The old item's list is released before the new item's is applied.
OSStatus CListControl::DoControlConstrain() { return ChoiceDisablePass(ItemIndex, DisableOrder::kReleaseFirst); }

const void* CListControl::GetDefaultDataBlk() { return iniData_ ? &iniData_->defaultValue : nullptr; }
std::int32_t CListControl::GetDefaultDataSize() { return iniData_ ? kChoiceValueSize : 0; }
const void* CListControl::GetIniDataBlk() { return iniData_ ? &iniData_->iniValue : nullptr; }
std::int32_t CListControl::GetIniDataSize() { return iniData_ ? kChoiceValueSize : 0; }

bool CListControl::ConvertToTickectData(char* buffer) { return FormatChoiceBlock(value_.get(), buffer); }

bool CListControl::ConvertToPreferenceString(char* buffer) { return ConvertToTickectData(buffer); }

// A remembered item the menu does not have (a job type 99 from an older file) takes the default.
bool CListControl::ConvertFromPreferenceString(const char* text) {
  // The record's keys are counted in preference to asking the screen control, so the limit is
  // known even before a control is found. Four keys admit 1 to 4; with neither source the range 1
  // to 0 admits nothing.
  std::int32_t items = 0;
  if (iniData_ && iniData_->menuKeys)
    while (iniData_->menuKeys[items]) ++items;
  else if (controlRef_)
    items = GetControlMaximum(controlRef_);
  return ParseRememberedChoice(value_.get(), text, 1, items);
}
