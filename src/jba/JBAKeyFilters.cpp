/*
 * Screens the keys typed into the user ID, login name and password fields. The two toolkit
 * callbacks differ only in the length limit and filter record they hand to one common check. No
 * state is kept between keys; the field's length is asked of the toolkit for each admitted key.
 */
#include "jba/JBAKeyFilters.h"

#include "input/TextRules.h"
#include "jba/JBASharedTables.h"

namespace {

bool IsEditingKey(std::int16_t code) {
  return code == kLeftArrowCharCode || code == kRightArrowCharCode || code == kBackspaceCharCode ||
         code == kDeleteCharCode;
}

}  // namespace

ControlKeyFilterResult InputCharsCheck(ControlRef control, std::int16_t charCode, const EventModifiers* modifiers,
                                       std::int32_t maxLength, const TextEditFilterData& filterData) {
  // The whole code is tested, not its low byte: a double-byte code never passes as its low half.
  if (InputFilterAdmits(filterData.keyRanges, charCode)) {
    char text[256] = {};
    CFIndex size = 0;
    // A failed read counts as an empty field, so the key passes. With a limit of 12, a field of 11
    // bytes takes one more key and a field of 12 refuses it.
    if (GetControlData(control, kControlEditTextPart, kControlEditTextTextTag, 255, text, &size) != noErr) size = 0;
    if (size < maxLength) return kControlKeyFilterPassKey;
    Draw1Control(control);
    SysBeep(10);
    return kControlKeyFilterBlockKey;
  }
  if (IsEditingKey(charCode)) return kControlKeyFilterPassKey;
  SysBeep(10);
  // This is an equality, not a bit test: command with shift is blocked.
  return modifiers && *modifiers == cmdKey ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
}

ControlKeyFilterResult jbaWndUserIDFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                          EventModifiers* modifiers) {
  return InputCharsCheck(control, *charCode, modifiers, jbaWndUserIDEtxtIniData.maxLength, jbaWndUserIDEtxtFltrData);
}

ControlKeyFilterResult jbaWndUserIDPasswordFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                                  EventModifiers* modifiers) {
  return InputCharsCheck(control, *charCode, modifiers, jbaWndUserIDPwEtxtIniData.maxLength,
                         jbaWndUserIDPwEtxtFltrData);
}
