// The input rules of a text field as static records: the character codes a typed key may
// produce, the UTF-16 units a whole text may consist of, the key filter installed on the field and
// the message a rejected text shows. The key checks and whole-text checks read them; the control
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

struct TextEditFilterData {
  InputFilterData keyRanges;      // character codes a typed key may produce
  InputFilterData textRanges;     // UTF-16 code units the whole text may consist of
  ControlKeyFilterUPP keyFilter;  // installed on the field; may be null
  CFStringRef messageKey;         // shown when the field's text is rejected; may be null
};
