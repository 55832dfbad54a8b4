#include "input/KeyChecks.h"

#include <algorithm>

#include "input/TextRules.h"

namespace {

// Keys that edit or move within the text, let through without a range test.
bool IsEditingKey(std::int16_t code) {
  return code == kBackspaceCharCode || code == kLeftArrowCharCode || code == kRightArrowCharCode ||
         code == kDeleteCharCode;
}

bool CommandKeyAlone(const EventModifiers* modifiers) { return modifiers && *modifiers == cmdKey; }

// The field's plain text in the toolkit's single/double-byte form, whose size is the printer's
// count: at most its first 255 bytes, and the size of all of it.
struct PlainText {
  char bytes[256] = {};
  CFIndex size = 0;
  CFIndex Held() const { return std::min<CFIndex>(size, 255); }
};

PlainText ReadPlainText(ControlRef control) {
  PlainText text;
  if (GetControlData(control, kControlEditTextPart, kControlEditTextTextTag, 255, text.bytes, &text.size) != noErr)
    text.size = 0;
  return text;
}

}  // namespace

ControlKeyFilterResult ScreenTypedKey(ControlRef control, std::int16_t charCode, const EventModifiers* modifiers,
                                      std::int32_t maxLength, const TextEditFilterData& filter) {
  if (filter.keyScreen == KeyScreen::kNone) return kControlKeyFilterPassKey;
  const std::int32_t code = filter.keyScreen == KeyScreen::kLowByte ? std::int32_t(charCode & 0xFF) : charCode;
  if (InputFilterAdmits(filter.keyRanges, code)) {
    const PlainText text = ReadPlainText(control);
    if (text.size < maxLength) return kControlKeyFilterPassKey;
    if (filter.cutWhenFull) {
      // The bytes are a prefix of the field's own form, so the toolkit drops a double-byte unit
      // the cut halves.
      const CFIndex cut = std::clamp<CFIndex>(maxLength, 0, text.Held());
      SetControlData(control, kControlEditTextPart, kControlEditTextPasswordTag, cut, text.bytes);
    }
    Draw1Control(control);
    SysBeep(10);
    return kControlKeyFilterBlockKey;
  }
  if (IsEditingKey(charCode)) return kControlKeyFilterPassKey;
  SysBeep(10);
  return CommandKeyAlone(modifiers) ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
}
