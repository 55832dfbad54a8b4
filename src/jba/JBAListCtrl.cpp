#include "jba/JBAListCtrl.h"

#include "controls/ChoiceValue.h"
#include "controls/TextEditControl.h"
#include "jba/JBAInfoWindow.h"
#include "jba/JBAOwners.h"
#include "jba/UserGroups.h"
#include "panel/BasePrintPanel.h"
#include "system/UserDatabase.h"

// Walks the list rather than indexing it, so a number past the end meets the terminator first:
// with two keys, item 2 gives the second key and item 3 gives null.
CFStringRef MenuKeyAt(const CFStringRef* menuKeys, std::int32_t item) {
  if (!menuKeys || item < 1) return nullptr;
  for (std::int32_t i = 1; menuKeys[i - 1]; ++i)
    if (i == item) return menuKeys[i - 1];
  return nullptr;
}

namespace {

// Title and value as localized texts of their keys, both or neither.
void AppendSummaryLine(CFBundleRef bundle, CFMutableArrayRef titles, CFMutableArrayRef values, CFStringRef titleKey,
                       CFStringRef valueKey) {
  CFRef<CFStringRef> title(CopyLocalizedControlText(bundle, titleKey));
  CFRef<CFStringRef> value(CopyLocalizedControlText(bundle, valueKey));
  if (!title || !value) return;
  // Titles and values are paired by position, so an entry in only one array would shift the pairs
  // after it.
  CFArrayAppendValue(titles, title.get());
  CFArrayAppendValue(values, value.get());
}

// A non-administrator is told why the control is locked, and which group makes an administrator.
void SayAdministratorsOnly(CFBundleRef bundle, ControlRef control) {
  if (!control) return;
  CFStringRef key = CFSTR("Administrators Only Help Tag");
  CFRef<CFStringRef> format(CFBundleCopyLocalizedString(bundle, key, key, nullptr));
  std::string text = format ? CFStringGetUTF8(format.get()) : std::string();
  if (const std::size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, SystemAdministratorsGroup());
  CFRef<CFStringRef> reason(CFStringCreateWithUTF8(text));
  SetControlHelpTag(control, reason.get());
}

}  // namespace

// --- Account mode -------------------------------------------------------------------------------

CJBAListCtrl::CJBAListCtrl(const ControlID* controlID, const ListPopupIniData* iniData,
                           const ConstrainInfo* constrainInfo, const ControlAccessInfo* accessInfo,
                           const ControlID* const* lockList)
    : CListControl(controlID, iniData, constrainInfo, accessInfo), lockList_(lockList) {}

CJBAListCtrl::~CJBAListCtrl() = default;

// Turns the shown item into the mode, item 2 becoming mode 1. A reading of 0 or less is no item
// and leaves the last mode standing.
void CJBAListCtrl::FollowShownItem() {
  if (!controlRef_) return;
  const std::int32_t item = ReadScreenValue(controlRef_);
  if (item > 0) accountMode_ = item - 1;
}

// Not the counted Disable: no other control may make the popup usable again.
void CJBAListCtrl::LockForNonAdministrator() {
  if (!controlRef_ || !reachable_ || IsUserAdmin()) return;
  DeactivateControl(controlRef_);
  SayAdministratorsOnly(GetBundle(), controlRef_);
}

bool CJBAListCtrl::UIEventHandler() {
  bool result = true;
  if (controlRef_ && uiValue_ && ReadScreenValue(controlRef_) != ReadChoiceValue(uiValue_.get())) {
    // The mode is set before the base handler runs, so whatever that handler sets off already sees
    // the new mode.
    FollowShownItem();
    result = CBaseControl::UIEventHandler();
  }
  // Comes last and runs even without a change, so the popup ends up inactive for such a user
  // whatever the base handler did to it.
  LockForNonAdministrator();
  return result;
}

bool CJBAListCtrl::SimulationUIEventHandler() {
  // No comparison with the UI value here: the mode follows the screen even where the two already
  // agree.
  FollowShownItem();
  CBaseControl::SimulationUIEventHandler();
  LockForNonAdministrator();
  return true;
}

OSStatus CJBAListCtrl::Open(unsigned long) {
  reachable_ = true;
  LockForNonAdministrator();
  return 0;
}

bool CJBAListCtrl::InitializeConstrains() {
  if (!lockList_ || IsUserAdmin()) return true;
  std::int32_t item = 0;
  if (controlRef_)
    item = ReadScreenValue(controlRef_);
  else if (value_)
    item = ReadChoiceValue(value_.get());
  if (item != 1) return true;
  DisableControlConstrains(lockList_);
  for (ConstraintList list = lockList_; *list; ++list)
    if (CBaseControl* control = FindPanelControl(*list)) SayAdministratorsOnly(GetBundle(), control->GetControlRef());
  return true;
}

// Reports the mode kept in accountMode_, not the stored value; the 1 added turns it back into an
// item number.
OSStatus CJBAListCtrl::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  if (!iniData_ || !iniData_->menuKeys || !titles || !values) return 0;
  // An account mode from a damaged preference names no item: no line rather than a guess.
  CFStringRef item = MenuKeyAt(iniData_->menuKeys, accountMode_ + 1);
  if (item) AppendSummaryLine(GetBundle(), titles, values, CFSTR("JBA Account Mode"), item);
  return 0;
}

// --- Login name or typed user ID ----------------------------------------------------------------

CJBAWndListCtrl::CJBAWndListCtrl(const ControlID* controlID, const ListPopupIniData* iniData,
                                 const ConstrainInfo* constrainInfo, const ControlAccessInfo* accessInfo,
                                 const ControlID* const* clearList)
    : CListControl(controlID, iniData, constrainInfo, accessInfo), clearList_(clearList) {}

CJBAWndListCtrl::~CJBAWndListCtrl() = default;

bool CJBAWndListCtrl::UIEventHandler() {
  if (!controlRef_ || !uiValue_ || ReadScreenValue(controlRef_) == ReadChoiceValue(uiValue_.get())) return true;
  // Takes the focus out of the edit fields first, so none is being edited while it is emptied.
  if (WindowRef window = GetControlOwner(controlRef_)) ClearKeyboardFocus(window);
  ClearUserIDPw();
  return CBaseControl::UIEventHandler();
}

// An ID that is not on the panel, or is not a text field, is skipped. The caller gets no word of a
// refusal and runs the constraint pass either way.
void CJBAWndListCtrl::ClearUserIDPw() {
  if (!clearList_ || !ownerPanel_) return;
  for (const ControlID* const* id = clearList_; *id; ++id) {
    auto* field = dynamic_cast<CTextEditControl*>(ownerPanel_->GetPanelControl(*id));
    if (field && !field->CorrectCtrlUI()) return;
  }
}

bool CJBAWndListCtrl::SimulationUIEventHandler() {
  CBaseControl::SimulationUIEventHandler();
  // If item 2 were shown while the UI value still said 1, a later pick of item 1 would pass for no
  // change and leave the fields filled.
  GetValueFromUI();
  return true;
}

bool CJBAWndListCtrl::ToGetSummaryText() {
  if (hideCount_ != 0 || !value_ || !iniData_ || !iniData_->menuKeys) return false;
  const std::int32_t mode = JBAAccountModeOf(*this);
  if (mode != 0 && mode != 1) return false;
  CJBAInfoWindow* window = JBASettingsWindowOf(*this);
  return !(window && window->getbEnterUserDetails());
}

OSStatus CJBAWndListCtrl::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  if (!ToGetSummaryText() || !titles || !values) return 0;
  // The stored choice is already 1-based, so nothing is added here.
  CFStringRef item = MenuKeyAt(iniData_->menuKeys, ReadChoiceValue(value_.get()));
  if (item) AppendSummaryLine(GetBundle(), titles, values, CFSTR("JBA Specify Name"), item);
  return 0;
}
