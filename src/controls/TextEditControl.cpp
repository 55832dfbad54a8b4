#include "controls/TextEditControl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "input/KeyChecks.h"
#include "input/TextRules.h"
#include "panel/AboutWindow.h"

namespace {

// The tags through which a field's text travels as a string object.
bool IsStringTag(OSType tag) {
  return tag == kControlEditTextCFStringTag || tag == kControlEditTextPasswordCFStringTag;
}

// Copies at most limit bytes of text into a cleared buffer of kTextValueSize bytes, so that it
// always ends in a NUL.
void CopyText(unsigned char* buffer, const char* text, std::size_t limit) {
  // The buffer is cleared before text is read, so text must not point into the same buffer.
  std::memset(buffer, 0, kTextValueSize);
  std::memcpy(buffer, text, strnlen(text, limit));
}

// U+FF65 HALFWIDTH KATAKANA MIDDLE DOT, the printer's own password mask.
constexpr UniChar kPasswordMaskCharacter = 0xFF65;
constexpr std::int32_t kPasswordMaskMax = 255;

CFStringRef CreatePasswordMask(std::int32_t length) {
  if (length > kPasswordMaskMax) length = kPasswordMaskMax;
  // A length of 300 gives 255 mask characters; zero or a negative length gives an empty string.
  std::u16string mask(std::size_t(length > 0 ? length : 0), char16_t(kPasswordMaskCharacter));
  return CFStringCreateWithUTF16(mask);
}

// The toolkit hands a key filter only the screen control; this finds the field whose records
// screen it. A screen control is named by the field that installed the filter on it last.
std::unordered_map<ControlRef, const CTextEditControl*>& ScreenedFields() {
  static std::unordered_map<ControlRef, const CTextEditControl*> fields;
  return fields;
}

}  // namespace

ControlKeyFilterResult TextFieldKeyFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                          EventModifiers* modifiers) {
  const auto found = ScreenedFields().find(control);
  if (found == ScreenedFields().end() || !charCode) return kControlKeyFilterPassKey;
  const TextEditIniData* iniData = found->second->GetIniData();
  const TextEditFilterData* filterData = found->second->GetFilterData();
  if (!iniData || !filterData) return kControlKeyFilterPassKey;
  return ScreenTypedKey(control, *charCode, modifiers, iniData->maxLength, *filterData);
}

CTextEditControl::CTextEditControl(const ControlID* controlID, const TextEditIniData* iniData,
                                   const ConstrainInfo* constrainInfo, const TextEditFilterData* filterData,
                                   const ControlAccessInfo* accessInfo)
    : CBaseControl(controlID, constrainInfo, accessInfo), iniData_(iniData), filterData_(filterData) {}

CTextEditControl::~CTextEditControl() { ForgetScreenedControl(); }

void CTextEditControl::ForgetScreenedControl() {
  auto& fields = ScreenedFields();
  if (const auto found = fields.find(screenedControl_); found != fields.end() && found->second == this)
    fields.erase(found);
  screenedControl_ = nullptr;
}

bool CTextEditControl::InstallKeyFilter(ControlPartCode part) {
  if (!filterData_ || filterData_->keyScreen == KeyScreen::kNone || !controlRef_) return true;
  ForgetScreenedControl();
  ScreenedFields()[controlRef_] = this;
  screenedControl_ = controlRef_;
  ControlKeyFilterUPP filter = TextFieldKeyFilter;
  return ::SetControlData(controlRef_, part, kControlEditTextKeyFilterTag, sizeof filter, &filter) == noErr;
}

bool CTextEditControl::InitializeCtrl(WindowRef window, ControlRef, CFBundleRef, ppd_file_t*) {
  if (!FindScreenControl(window)) return false;
  // The result is not used: the field is bound even if the control refuses the filter.
  InstallKeyFilter(kControlEditTextPart);
  AllocateValueBuffers(kTextValueSize);
  return true;
}

bool CTextEditControl::ReInitializeCtrl(WindowRef window) {
  if (!FindScreenControl(window)) return false;
  // No buffers are allocated here, so the stored text outlasts the rebuilt window.
  InstallKeyFilter(kControlEntireControl);
  return true;
}

void* CTextEditControl::GetValueFromUI() {
  if (!controlRef_ || !value_ || !uiValue_ || !accessInfo_ || !IsStringTag(accessInfo_->getTag)) return uiValue_.get();
  // The size of the plain text is the printer's count of the whole text on screen.
  CFIndex size = 0;
  if (GetControlDataSize(controlRef_, kControlEditTextPart, kControlEditTextTextTag, &size) != noErr || size < 0)
    return uiValue_.get();
  if (size == 0) {
    screenHasControlCharacter_ = false;
    TakeText(uiValue_.get(), "");
    return uiValue_.get();
  }
  CFStringRef read = nullptr;
  if (GetControlData(controlRef_, kControlEditTextPart, accessInfo_->getTag, sizeof read, &read, nullptr) != noErr ||
      !read)
    return uiValue_.get();
  CFRef<CFStringRef> text(read);
  // A pasted NUL would end the text where it stands; the field keeps its text whole and refuses it.
  const std::u16string& units = CFStringGetUTF16(text.get());
  screenHasControlCharacter_ =
      std::any_of(units.begin(), units.end(), [](char16_t u) { return IsControlCharacter(u); });
  CFRef<CFStringRef> cut(CFStringCreateWithCopyCut(text.get(), kTextEditReadUnits));
  char utf8[kTextValueSize] = {};
  if (!cut || !CFStringGetCString(cut.get(), utf8, sizeof utf8, kCFStringEncodingUTF8)) return uiValue_.get();
  CopyText(uiValue_.get(), utf8, kTextValueSize - 1);
  dataSize_ = std::int32_t(size);
  return uiValue_.get();
}

bool CTextEditControl::SetValueFromUIToControl() {
  if (!value_ || !uiValue_) return false;
  // What a field with a control character shows is no text to keep, whole or cut; the stored
  // one stays.
  if (screenHasControlCharacter_) return false;
  std::memset(value_.get(), 0, kTextValueSize);
  if (dataSize_ != 0) CopyText(value_.get(), GetUIText(), kTextValueSize - 1);
  return true;
}

bool CTextEditControl::WriteScreenText(const char* text) {
  if (!controlRef_ || !accessInfo_) return false;
  if (!IsStringTag(accessInfo_->setTag)) return false;
  // Bytes that are not valid UTF-8 give no string, and the field on screen then stays as it is.
  CFRef<CFStringRef> string(CFStringCreateWithCString(text, kCFStringEncodingUTF8));
  if (!string) return false;
  CFStringRef value = string.get();
  // The control receives the string reference itself, hence the size of a pointer. Only
  // errDataNotSupported counts as failure; other error codes still answer true.
  return ::SetControlData(controlRef_, kControlEditTextPart, accessInfo_->setTag, sizeof value, &value) !=
         errDataNotSupported;
}

bool CTextEditControl::SetControlValueToUI() {
  // The size follows the stored text even when the write to the screen fails afterwards.
  dataSize_ = value_ ? GetControlLength(GetStoredText()) : 0;
  if (!value_) return false;
  return WriteScreenText(GetStoredText());
}

bool CTextEditControl::SetExternalValueToUI(const void* block, std::int32_t) {
  if (!block) return false;
  // Only the screen changes: neither buffer nor dataSize_ follows until the field is read again.
  const bool shown = WriteScreenText(static_cast<const char*>(block));
  if (controlRef_) Draw1Control(controlRef_);
  return shown;
}

void CTextEditControl::TakeText(unsigned char* buffer, const char* text) {
  CopyText(buffer, text, kTextValueSize - 1);
  // Measured from the buffer, not from the argument, so the size matches the text after the cut.
  dataSize_ = GetControlLength(reinterpret_cast<const char*>(buffer));
}

bool CTextEditControl::SetControlValueToDefault() {
  if (value_ && iniData_) TakeText(value_.get(), iniData_->defaultText);
  return true;
}

bool CTextEditControl::SetUIValueToDefault() {
  if (value_ && uiValue_ && iniData_) TakeText(uiValue_.get(), iniData_->defaultText);
  return true;
}

const void* CTextEditControl::GetDefaultDataBlk() { return iniData_ ? iniData_->defaultText : nullptr; }

std::int32_t CTextEditControl::GetDefaultDataSize() {
  // Counts bytes, and stops at the end of the array if the text fills it without a NUL.
  return iniData_ ? std::int32_t(strnlen(iniData_->defaultText, sizeof iniData_->defaultText)) : 0;
}

bool CTextEditControl::ConvertToTickectData(char* buffer) {
  if (!value_ || !buffer) return false;
  // Copies 255 bytes regardless of the text's length, so the caller's buffer must hold 256.
  std::memcpy(buffer, value_.get(), kTextValueSize - 1);
  buffer[kTextValueSize - 1] = '\0';
  return true;
}

// The preference form keeps a NUL within its 255 bytes, so whatever is stored reads back.
bool CTextEditControl::ConvertToPreferenceString(char* buffer) {
  if (!value_ || !buffer) return false;
  std::memset(buffer, 0, 255);
  // At most 254 bytes are copied, which leaves the last of the 255 cleared bytes as the NUL.
  std::memcpy(buffer, value_.get(), strnlen(GetStoredText(), 254));
  return true;
}

// A remembered text the field's whole-text check would refuse (a name with a tab, a user ID too
// long, a password that is not digits, from an older file or a hand edit) takes the default: the
// field may be disabled now, and would otherwise hand it to the ticket unchecked.
bool CTextEditControl::ConvertFromPreferenceString(const char* text) {
  if (!value_ || !text || !TakesText(text, GetControlLength(text))) return false;
  TakeText(value_.get(), text);
  return true;
}

bool CTextEditControl::TakesText(const char* text, std::int32_t length) const {
  if (!iniData_ || length == 0) return true;
  if (length > iniData_->maxLength || length < iniData_->minLength) return false;
  if (!filterData_ || !text) return true;
  UniChar units[kTextValueSize + 1] = {};
  return ConvertUTF8ToUnicode(text, units) && validateInput(units, *filterData_);
}

bool CTextEditControl::InvalidateData() {
  if (!iniData_) return true;
  GetValueFromUI();
  if (screenHasControlCharacter_ || !TakesText(GetUIText(), dataSize_)) {
    ShowErrMsg();
    return false;
  }
  return true;
}

bool CTextEditControl::CorrectCtrlUI() {
  WriteScreenText("");
  if (controlRef_) Draw1Control(controlRef_);
  // The size has to drop to 0 along with the screen text; without a UI buffer there is nothing for
  // TakeText to clear, so it is set directly.
  if (uiValue_)
    TakeText(uiValue_.get(), "");
  else
    dataSize_ = 0;
  return true;
}

bool CTextEditControl::ShowErrMsg() {
  // Without a message key no window appears and the focus stays where it is.
  if (!filterData_ || !filterData_->messageKey) return true;
  AboutWindow::Present(GetBundle(), filterData_->messageKey);
  if (controlRef_)
    if (WindowRef window = GetControlOwner(controlRef_)) SetKeyboardFocus(window, controlRef_, kControlEditTextPart);
  return true;
}

CFStringRef CTextEditControl::CopySummaryValue(CFStringEncoding encoding) const {
  const char* stored = GetStoredText();
  if (!stored || !*stored) return CFStringCreateWithUTF8("");
  if (secret_) return CreatePasswordMask(GetControlLength(stored));
  if (accessInfo_ && accessInfo_->getTag == kControlEditTextCFStringTag)
    return CFStringCreateWithCString(stored, encoding);
  return nullptr;
}
