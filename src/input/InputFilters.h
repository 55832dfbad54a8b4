// The input rules of a text field as static records: the character codes a typed key may
// produce and how its code is read, the UTF-16 units a whole text may consist of and the message a
// rejected text shows. The one key check and the one whole-text check read them; the control
// records of the panes hold them.
#pragma once

#include <cstdint>

#include "core/CFString.h"
#include "toolkit/Controls.h"

inline constexpr int kInputFilterRanges = 20;

struct InputFilterRange {
  std::int32_t low;  // inclusive
  std::int32_t high;
};

// A code is admitted when it lies in one of the first `count` ranges; with count 0 nothing is.
struct InputFilterData {
  std::int32_t count;
  InputFilterRange ranges[kInputFilterRanges];
};

// What of a typed key's character code is tested against keyRanges.
enum class KeyScreen : std::uint8_t {
  kNone,     // typed keys are not screened
  kLowByte,  // its low byte, the code of the printer's single-byte set (0x0141 reads as "A")
  kWhole,    // the whole code: a double-byte code never passes as its low half
};

struct TextEditFilterData {
  InputFilterData keyRanges;   // character codes a typed key may produce
  InputFilterData textRanges;  // UTF-16 code units the whole text may consist of
  KeyScreen keyScreen;
  CFStringRef messageKey;  // shown when the field's text is rejected; may be null
  // A key refused because the field is full also cuts the field back to its maximum, so that what
  // a paste slipped past the key check does not stay.
  bool cutWhenFull = false;
};
