#include "jba/JBATextEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "controls/ChoiceValue.h"
#include "input/TextEncoding.h"
#include "input/TextRules.h"
#include "jba/JBAInfoWindow.h"
#include "jba/JBAOwners.h"
#include "panel/AboutWindow.h"
#include "panel/Identity.h"
#include "panel/Resources.h"
#include "system/UserDatabase.h"

namespace {

CFStringEncoding currentPDEEncoding;
const ControlRecordsInit jbaTextEncodingInit(currentPDEEncoding, GetCurrentPDEEncodingJBA);

constexpr char kUnknownUser[] = "UnknownUser";

}  // namespace

CJBAWndTextEditCtrl::CJBAWndTextEditCtrl(const ControlID* controlID, const TextEditIniData* iniData,
                                         const ConstrainInfo* constrainInfo, const TextEditFilterData* filterData,
                                         const ControlAccessInfo* accessInfo, CFStringRef summaryTitleKey,
                                         bool optional)
    : CTextEditControl(controlID, iniData, constrainInfo, filterData, accessInfo),
      summaryTitleKey_(summaryTitleKey ? CFStringCreateCopy(summaryTitleKey) : nullptr),
      optional_(optional) {}

CJBAWndTextEditCtrl::~CJBAWndTextEditCtrl() = default;

// The screen is read first in the chain, so the read takes place even for a disabled or hidden
// field; only the answer depends on the two counts.
bool CJBAWndTextEditCtrl::ToValidate() { return GetValueFromUI() != nullptr && disableCount_ == 0 && hideCount_ == 0; }

bool CJBAWndTextEditCtrl::InvalidateData() {
  if (!ToValidate()) return true;
  if (!optional_) {
    // The whole-text check lets an empty text through; a required field refuses it, and a text
    // of blanks only, here.
    UniChar units[kTextValueSize + 1] = {};
    const bool blank = dataSize_ == 0 ? iniData_ && iniData_->minLength > 0
                                      : ConvertUTF8ToUnicode(GetUIText(), units) && IsAllSpace(units);
    if (blank) {
      ShowErrMsg();
      return false;
    }
  }
  return CTextEditControl::InvalidateData();
}

bool CJBAWndTextEditCtrl::ShowErrMsg() {
  // A field without a message key rejects silently: no window appears and the focus stays where it
  // was.
  if (!filterData_ || !filterData_->messageKey) return true;
  Display(GetBundle(), filterData_->messageKey);
  // Display returns only after the message window is closed, so the focus is set once the dialog
  // can take it again.
  if (controlRef_)
    if (WindowRef window = GetControlOwner(controlRef_)) SetKeyboardFocus(window, controlRef_, kControlEditTextPart);
  return true;
}

void CJBAWndTextEditCtrl::Display(CFBundleRef bundle, CFStringRef messageKey) {
  AboutWindow window(GetPDENibFileNameJBA(), CFSTR("About"), bundle);
  window.RunModal(bundle, messageKey);
}

bool CJBAWndTextEditCtrl::SetValueToPreference() {
  // Answers true without writing, so a caller sees no failure and the stored preference is left
  // alone.
  if (hideCount_ != 0) return true;
  return CBaseControl::SetValueToPreference();
}

bool CJBAWndTextEditCtrl::SummarisedNow() const {
  const std::int32_t mode = JBAAccountModeOf(*this);
  CJBAInfoWindow* window = JBASettingsWindowOf(*this);
  return (mode == 0 || mode == 1) && !(window && window->getbEnterUserDetails());
}

bool CJBAWndTextEditCtrl::LoginNameChosen() const {
  CJBAInfoWindow* window = JBASettingsWindowOf(*this);
  return window && window->getbUseLoginNameSelect();
}

bool CJBAWndTextEditCtrl::ToGetSummaryText() { return hideCount_ == 0 && summaryTitleKey_ && SummarisedNow(); }

OSStatus CJBAWndTextEditCtrl::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  if (!ToGetSummaryText() || !titles || !values || !summaryTitleKey_) return 0;
  CFRef<CFStringRef> value(CopySummaryValue(currentPDEEncoding));
  CFRef<CFStringRef> title(CopyLocalizedControlText(GetBundle(), summaryTitleKey_.get()));
  // Both strings must exist before either array is touched. Appending one alone would shift every
  // later title against its value, since the two arrays are matched by index.
  if (!title || !value) return 0;
  CFArrayAppendValue(titles, title.get());
  CFArrayAppendValue(values, value.get());
  return 0;
}

// --- User ID of a settings window ---------------------------------------------------------------

CJBAWndUserIDTextEditCtrl::~CJBAWndUserIDTextEditCtrl() = default;

bool CJBAWndUserIDTextEditCtrl::ToGetSummaryText() { return SummarisedNow() && !LoginNameChosen(); }

// --- Login name ---------------------------------------------------------------------------------

CJBAWndLoginTECtrl::CJBAWndLoginTECtrl(const ControlID* controlID, const TextEditIniData* iniData,
                                       const ConstrainInfo* constrainInfo, const TextEditFilterData* filterData,
                                       const ControlAccessInfo* accessInfo, CFStringRef summaryTitleKey, bool optional)
    : CJBAWndTextEditCtrl(controlID, nullptr, constrainInfo, filterData, accessInfo, summaryTitleKey, optional) {
  if (iniData) loginIniData_ = *iniData;
  iniData_ = &loginIniData_;
  SetLoginName();
}

CJBAWndLoginTECtrl::~CJBAWndLoginTECtrl() = default;

void CJBAWndLoginTECtrl::SetLoginName() {
  std::memset(loginIniData_.initialText, 0, sizeof loginIniData_.initialText);
  std::memset(loginIniData_.defaultText, 0, sizeof loginIniData_.defaultText);
  // The fallback stays in place unless the login name exists, is not empty, converts and passes
  // the field's filter. It is not shortened to maxLength, only to the buffer below.
  std::string name = kUnknownUser;
  if (const std::optional<std::string> login = SystemGetLoginName(); login && !login->empty()) {
    UniChar units[kTextValueSize + 1] = {};
    // A name too long for the field's buffer is not one the printer could take either.
    if (ConvertUTF8ToUnicode(login->c_str(), units) && filterData_ && validateInput(units, *filterData_)) {
      name = *login;
      // Printable ASCII: bytes and characters are the same, so the cut splits nothing.
      const auto max = std::size_t(std::max(loginIniData_.maxLength, 0));
      // With a maximum of 32, a 40-character name keeps its first 32. A negative maximum counts as
      // 0, because converted to size_t it would become a huge number and cut nothing.
      if (name.size() > max) name.resize(max);
    }
  }
  // One byte is left for the terminator, which the memset above has already put there. The same
  // length serves both copies, so defaultText must not be smaller than initialText.
  const std::size_t n = std::min(name.size(), sizeof loginIniData_.initialText - 1);
  std::memcpy(loginIniData_.initialText, name.data(), n);
  std::memcpy(loginIniData_.defaultText, name.data(), n);
}

// Answering false makes the panel's GetValueFromPreference fall back to SetControlValueToDefault,
// and the default text is the login name.
bool CJBAWndLoginTECtrl::GetValueToPreference() { return false; }

bool CJBAWndLoginTECtrl::InvalidateData() { return true; }

bool CJBAWndLoginTECtrl::ToGetSummaryText() { return SummarisedNow() && LoginNameChosen(); }

// --- The prompt's fields ------------------------------------------------------------------------

CJBAInputWndTextEditCtrl::~CJBAInputWndTextEditCtrl() = default;

// Names CBaseControl directly to step over the hidden-field test in CJBAWndTextEditCtrl.
bool CJBAInputWndTextEditCtrl::SetValueToPreference() { return CBaseControl::SetValueToPreference(); }
