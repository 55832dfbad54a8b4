/*
 * Puts a radio button's change behind a check of the listed fields and reports the button in the
 * summary. A click drops the keyboard focus, the fields are checked, and only then does the
 * inherited handler run; a refusal ends the sequence early. The summary goes by the stored value,
 * not the screen.
 */
#include "jba/JBARadioButton.h"

#include "controls/ChoiceValue.h"
#include "panel/BasePrintPanel.h"
#include "panel/Resources.h"

CJBAWndRadioButton::CJBAWndRadioButton(const ControlID* controlID, const RadioButtonIniData* iniData,
                                       const ConstrainInfo* constrainInfo, const ControlAccessInfo* accessInfo,
                                       const ControlID* const* validateList)
    : CRadioButton(controlID, iniData, constrainInfo, accessInfo), validateList_(validateList) {}

CJBAWndRadioButton::~CJBAWndRadioButton() = default;

bool CJBAWndRadioButton::UIEventHandler() {
  if (!controlRef_ || !uiValue_) return true;
  // The UI value still dates from before the click, so it serves both to spot a click that changed
  // nothing and to undo a refused change.
  const std::int32_t before = ReadChoiceValue(uiValue_.get());
  if (ReadScreenValue(controlRef_) == before) return true;
  if (WindowRef window = GetControlOwner(controlRef_)) ClearKeyboardFocus(window);
  if (!ValidateConstrains()) {
    ShowScreenValue(controlRef_, before);
    return false;
  }
  return CRadioButton::UIEventHandler();
}

bool CJBAWndRadioButton::ValidateConstrains() {
  if (!validateList_) return true;
  for (const ControlID* const* id = validateList_; *id; ++id) {
    CBaseControl* field = ownerPanel_ ? ownerPanel_->GetPanelControl(*id) : nullptr;
    // A field the owner panel does not have cannot refuse, and without an owner panel the check
    // passes.
    if (field && !field->InvalidateData()) return false;
  }
  return true;
}

bool CJBAWndRadioButton::ToGetSummaryText() {
  // The button must be on in its stored value, and a record without a summary key, such as the
  // prompt's, gives no line.
  return value_ && ReadChoiceValue(value_.get()) != 0 && iniData_ && iniData_->titleKey && iniData_->summaryKey;
}

OSStatus CJBAWndRadioButton::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  if (!ToGetSummaryText() || !titles || !values) return 0;
  CFBundleRef bundle = GetBundle();
  CFRef<CFStringRef> title(CopyLocalizedControlText(bundle, iniData_->summaryKey));
  CFRef<CFStringRef> value(CopyLocalizedControlText(bundle, iniData_->titleKey));
  if (!title || !value) return 0;
  CFArrayAppendValue(titles, title.get());
  CFArrayAppendValue(values, value.get());
  return 0;
}
