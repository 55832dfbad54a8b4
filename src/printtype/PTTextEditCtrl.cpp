/*
 * Checks the texts of the pane's fields and supplies their summary lines. PreInvalidateData
 * refuses an empty text where a minimum length is set; InvalidateData refuses one of nothing but
 * spaces and leaves the other rules to CTextEditControl. Both let a disabled or hidden field pass,
 * and otherwise clear the keyboard focus before reading the text. A refusal made here goes through
 * ShowErrMsg, which puts the focus back in the field. The derived fields replace single steps of
 * this.
 */
#include "printtype/PTTextEditCtrl.h"

#include <string>

#include "controls/ChoiceValue.h"
#include "input/TextEncoding.h"
#include "input/TextRules.h"
#include "panel/AboutWindow.h"
#include "panel/BasePrintPanel.h"

namespace {

CFStringEncoding currentPDEEncoding;
const ControlRecordsInit printTypeTextEncodingInit(currentPDEEncoding, GetCurrentPDEEncoding);

}  // namespace

CPTTextEditCtrl::CPTTextEditCtrl(const ControlID* controlID, const TextEditIniData* iniData,
                                 const ConstrainInfo* constrainInfo, const TextEditFilterData* filterData,
                                 const ControlAccessInfo* accessInfo, CFStringRef titleKey)
    : CTextEditControl(controlID, iniData, constrainInfo, filterData, accessInfo),
      titleKey_(titleKey ? CFStringCreateCopy(titleKey) : nullptr) {}

CPTTextEditCtrl::~CPTTextEditCtrl() = default;

// Both are counts, and either one being nonzero takes the field out of the checks.
bool CPTTextEditCtrl::ToValidate() { return disableCount_ == 0 && hideCount_ == 0; }

bool CPTTextEditCtrl::ToGetSummaryText() { return true; }

bool CPTTextEditCtrl::CorrectCtrlUI() { return true; }

OSStatus CPTTextEditCtrl::Update() { return 0; }

// Clears the focus of the whole window, whichever control holds it, not just this field's.
void CPTTextEditCtrl::ClearFieldFocus() {
  if (!controlRef_) return;
  if (WindowRef window = GetControlOwner(controlRef_)) ClearKeyboardFocus(window);
}

// Without filter data or a key there is no message and no change of focus, but the calling check
// still refuses the text.
void CPTTextEditCtrl::ShowErrMsg(CFStringRef messageKey) {
  if (!filterData_ || !messageKey) return;
  AboutWindow::Present(GetBundle(), messageKey);
  if (controlRef_)
    if (WindowRef window = GetControlOwner(controlRef_)) SetKeyboardFocus(window, controlRef_, kControlEditTextPart);
}

bool CPTTextEditCtrl::PreInvalidateData() {
  if (!ToValidate()) return true;
  ClearFieldFocus();
  const char* text = static_cast<const char*>(GetValueFromUI());
  // A null text counts as empty. A minLength of 0, or no iniData_, lets an empty field through.
  if ((!text || !*text) && iniData_ && iniData_->minLength != 0) {
    ShowErrMsg();
    return false;
  }
  return true;
}

bool CPTTextEditCtrl::InvalidateData() {
  if (!ToValidate()) return true;
  ClearFieldFocus();
  const char* text = static_cast<const char*>(GetValueFromUI());
  // An empty text is not refused here, since PreInvalidateData decides on that.
  if (text && *text) {
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so a text of up to kTextValueSize
    // bytes fits with its terminator.
    UniChar units[kTextValueSize + 1] = {};
    // Three spaces convert and are refused; a text that fails to convert is left to the base class
    // check below.
    if (ConvertUTF8ToUnicode(text, units) && IsAllSpace(units)) {
      ShowErrMsg();
      return false;
    }
  }
  return CTextEditControl::InvalidateData();
}

OSStatus CPTTextEditCtrl::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  // ToGetSummaryText is virtual, so a derived field can withhold its line by answering false.
  if (!ToGetSummaryText() || !titles || !values || !titleKey_) return 0;
  CFRef<CFStringRef> value(CopySummaryValue(currentPDEEncoding));
  CFRef<CFStringRef> title(CopyLocalizedControlText(GetBundle(), titleKey_.get()));
  if (!title || !value) return 0;
  CFArrayAppendValue(titles, title.get());
  CFArrayAppendValue(values, value.get());
  return 0;
}

// --- Password ----------------------------------------------------------------------------------

CPTTextEditCtrlExt::~CPTTextEditCtrlExt() = default;

// The stored text goes on screen only while the panel is in kPanelStateSyncToUI. In other states,
// or with nothing stored, the screen stays as it is and the answer is still true.
bool CPTTextEditCtrlExt::SetControlValueToUI() {
  const char* stored = GetStoredText();
  if (!stored || !*stored || !ownerPanel_ || ownerPanel_->GetCallbackState() != kPanelStateSyncToUI) return true;
  return CTextEditControl::SetControlValueToUI();
}

// Calls CTextEditControl directly, so the test for all spaces is skipped and the focus is not
// cleared here.
bool CPTTextEditCtrlExt::InvalidateData() {
  if (!ToValidate()) return true;
  return CTextEditControl::InvalidateData();
}

// --- Document name -----------------------------------------------------------------------------

CPTTextEditCtrlExt1::~CPTTextEditCtrlExt1() = default;

// Skips the test for all spaces too, but clears the focus first.
bool CPTTextEditCtrlExt1::InvalidateData() {
  if (!ToValidate()) return true;
  ClearFieldFocus();
  return CTextEditControl::InvalidateData();
}

// --- User ID -----------------------------------------------------------------------------------

CPTUITextEditCtrl::~CPTUITextEditCtrl() = default;

// Applies the same test as CPTTextEditCtrl but names its own message, Message42, for an empty
// text.
bool CPTUITextEditCtrl::PreInvalidateData() {
  if (!ToValidate()) return true;
  ClearFieldFocus();
  const char* text = static_cast<const char*>(GetValueFromUI());
  if ((!text || !*text) && iniData_ && iniData_->minLength != 0) {
    ShowErrMsg(CFSTR("Message42"));
    return false;
  }
  return true;
}
