/*
 * Runs a popup whose change can be vetoed by other fields of the panel. A user's change goes
 * through UIEventHandler, which asks ValidateConstrains before the base class handles it. In the
 * other direction, SetControlValueToUI corrects the stored value of an inactive popup before the
 * base class takes over.
 */
#include "printtype/PTListCtrl.h"

#include "controls/ChoiceValue.h"
#include "events/EventLog.h"

CPTListCtrl::CPTListCtrl(const ControlID* controlID, const ListPopupIniData* iniData,
                         const ConstrainInfo* constrainInfo, const ControlAccessInfo* accessInfo,
                         const ControlID* const* validateArray, CFStringRef summaryTitleKey, CFStringRef listTitleKey)
    : CListControl(controlID, iniData, constrainInfo, accessInfo),
      validateArray_(validateArray),
      summaryTitleKey_(summaryTitleKey ? CFStringCreateCopy(summaryTitleKey) : nullptr),
      listTitleKey_(listTitleKey ? CFStringCreateCopy(listTitleKey) : nullptr) {}

CPTListCtrl::~CPTListCtrl() = default;

// The title step runs only after the base class has succeeded, here and in ReInitializeCtrl, and
// its result is the answer, so an override of InitializeTitle can fail either one.
bool CPTListCtrl::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle, ppd_file_t* ppd) {
  if (!CListControl::InitializeCtrl(window, paneControl, bundle, ppd)) return false;
  return InitializeTitle();
}

bool CPTListCtrl::ReInitializeCtrl(WindowRef window) {
  if (!CListControl::ReInitializeCtrl(window)) return false;
  return InitializeTitle();
}

// The label beside the popup is a control of its own.
bool CPTListCtrl::InitializeTitle() { return true; }

bool CPTListCtrl::SetControlValueToUI() {
  if (controlRef_ && value_ && !IsControlActive(controlRef_)) {
    // A remembered choice the locked popup cannot show (Secure Print without the hard disk) is
    // not printed silently as another: the host is told.
    if (const std::int32_t remembered = ReadChoiceValue(value_.get()); remembered != 1 && controlID_)
      RecordEvent(
          "warning",
          {{"control", FormatControlID(*controlID_)}, {"value", int(remembered)}, {"applied", 1}, {"why", "inactive"}});
    // Choice values start at 1, the first item. This comes before the base call, which would
    // otherwise work from the old choice.
    WriteChoiceValue(value_.get(), 1);
  }
  return CListControl::SetControlValueToUI();
}

bool CPTListCtrl::UIEventHandler() {
  if (controlRef_ && uiValue_) {
    const std::int32_t before = ReadChoiceValue(uiValue_.get());
    // The screen already has the new choice while uiValue_ still has the old one. With 2 stored
    // and 3 on screen, a refusal shows 2 again and the base handler never runs; an unchanged
    // choice skips the check.
    if (ReadScreenValue(controlRef_) != before && !ValidateConstrains()) {
      ShowScreenValue(controlRef_, before);
      return false;
    }
  }
  return CBaseControl::UIEventHandler();
}

bool CPTListCtrl::ValidateConstrains() {
  if (!validateArray_) return true;
  for (const ControlID* const* id = validateArray_; *id; ++id) {
    CBaseControl* field = FindPanelControl(*id);
    // A true result from InvalidateData means the field accepts its text. Fields not found on the
    // panel are passed over.
    if (field && !field->InvalidateData()) return false;
  }
  return true;
}

bool CPTListCtrl::ToGetSummaryText() { return disableCount_ == 0 && hideCount_ == 0; }

OSStatus CPTListCtrl::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  if (!iniData_ || !iniData_->menuKeys || !titles || !values || !summaryTitleKey_) return 0;
  const std::int32_t index = GetCurrentControlArrayNumber();
  if (index < 0) return 0;
  // A null ends the key list, so the walk stops there: with three keys and index 5, it returns at
  // i = 3 and never reads past the end.
  for (std::int32_t i = 0; i < index; ++i)
    if (!iniData_->menuKeys[i]) return 0;
  CFStringRef itemKey = iniData_->menuKeys[index];
  if (!itemKey) return 0;
  CFBundleRef bundle = GetBundle();
  CFRef<CFStringRef> title(CopyLocalizedControlText(bundle, summaryTitleKey_.get()));
  CFRef<CFStringRef> value(CopyLocalizedControlText(bundle, itemKey));
  // Both texts must exist before either is appended, which keeps titles and values paired.
  if (!title || !value) return 0;
  CFArrayAppendValue(titles, title.get());
  CFArrayAppendValue(values, value.get());
  return 0;
}
