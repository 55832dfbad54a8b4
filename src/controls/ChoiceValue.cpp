/*
 * Moves a choice value between its forms: the screen control, the UI and stored buffers, and
 * decimal text. The block functions check their pointers before touching anything, then use the
 * header's 32-bit read and write helpers. The label and title functions fetch a localized text,
 * hand it to the control and release their own reference.
 */
#include "controls/ChoiceValue.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "bundle/CFBundle.h"

// The longest value, -2147483648, takes 11 characters and the NUL, which fills the 12 bytes.
void FormatChoiceValue(std::int32_t value, char* buffer) { std::snprintf(buffer, 12, "%d", int(value)); }

std::int32_t ParseChoiceValue(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  // strtoll itself stops at the long long limits, so even longer digit strings are caught here:
  // "3000000000" gives 2147483647.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return std::int32_t(value);
}

CFStringRef CopyLocalizedControlText(CFBundleRef bundle, CFStringRef key) {
  if (!bundle || !key) return nullptr;
  return CFBundleCopyLocalizedString(bundle, key, key, nullptr);
}

bool ShowChoiceBlock(ControlRef control, const void* block) {
  if (!control || !block) return false;
  ShowScreenValue(control, ReadChoiceValue(block));
  return true;
}

void* ReadChoiceFromScreen(ControlRef control, void* uiValue) {
  if (!control || !uiValue) return nullptr;
  WriteChoiceValue(uiValue, ReadScreenValue(control));
  return uiValue;
}

bool StoreChoiceFromUI(ControlRef control, const void* uiValue, void* value) {
  if (!control || !uiValue || !value) return false;
  WriteChoiceValue(value, ReadChoiceValue(uiValue));
  return true;
}

bool FormatChoiceBlock(const void* value, char* buffer) {
  if (!value || !buffer) return false;
  FormatChoiceValue(ReadChoiceValue(value), buffer);
  return true;
}

bool ParseChoiceBlock(void* value, const char* text) {
  if (!value || !text) return false;
  WriteChoiceValue(value, ParseChoiceValue(text));
  return true;
}

ChoiceChange CompareChoice(ControlRef control, const void* uiValue) {
  ChoiceChange change;
  // A missing piece reports no change, so the constraint passes do nothing.
  if (!control || !uiValue) return change;
  change.now = ReadScreenValue(control);
  change.before = ReadChoiceValue(uiValue);
  change.changed = change.now != change.before;
  return change;
}

void SetLabelText(ControlRef control, CFStringRef text) {
  if (!control) return;
  ::SetControlData(control, kControlEditTextPart, kControlStaticTextCFStringTag, sizeof text, &text);
}

bool ShowLocalizedLabel(CFBundleRef bundle, CFStringRef titleKey, ControlRef control, bool redraw) {
  // Tested before the key: without a bundle the answer is true even when the key is null too.
  if (!bundle) return true;
  if (!titleKey) return false;
  CFRef<CFStringRef> text(CopyLocalizedControlText(bundle, titleKey));
  if (text && control) {
    SetLabelText(control, text.get());
    if (redraw) Draw1Control(control);
  }
  return true;
}

TitleShown ShowLocalizedTitle(CFBundleRef bundle, CFStringRef titleKey, ControlRef control) {
  if (!titleKey) return TitleShown::kNoKey;
  // A null bundle gives a null text and ends as kNoText, unlike in ShowLocalizedLabel.
  CFRef<CFStringRef> title(CopyLocalizedControlText(bundle, titleKey));
  if (!title) return TitleShown::kNoText;
  if (control) SetControlTitleWithCFString(control, title.get());
  return TitleShown::kShown;
}
