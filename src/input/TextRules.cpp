#include "input/TextRules.h"

#include <algorithm>
#include <string>
#include <string_view>

const InputFilterData kBlankCharacters = {2, {{0x20, 0x20}, {0x3000, 0x3000}}};

bool IsControlCharacter(std::int32_t code) { return (code >= 0 && code < 0x20) || code == 0x7F; }

bool InputFilterAdmits(const InputFilterData& filter, std::int32_t code) {
  // The tables' unused ranges are zero-filled, and some counts reach into them: taken literally
  // they would admit code 0. No field takes a control character.
  if (IsControlCharacter(code)) return false;
  const int count = std::clamp(filter.count, 0, kInputFilterRanges);
  return std::any_of(filter.ranges, filter.ranges + count,
                     [code](const InputFilterRange& r) { return r.low <= code && code <= r.high; });
}

std::int32_t GetControlLength(const char* text) {
  std::u16string units;
  if (!text || !UTF8ToUTF16(text, units)) return 0;
  std::int32_t length = 0;
  // U+00E9 counts 1 although UTF-8 needs two bytes for it; "A" and U+3042 together count 3, and a
  // surrogate pair counts 4.
  for (char16_t unit : units) length += unit < 0x100 ? 1 : 2;
  return length;
}

bool ConvertUTF8ToUnicode(const char* text, UniChar* out, std::size_t capacity) {
  if (!text || !*text) return true;
  std::u16string units;
  // Equality is refused too, because the terminator needs a place: 4 units need a capacity of 5.
  if (!UTF8ToUTF16(text, units) || units.size() >= capacity) {
    if (capacity > 0) out[0] = 0;
    return false;
  }
  std::copy(units.begin(), units.end(), out);
  out[units.size()] = 0;
  return true;
}

CFStringRef CFStringCreateWithCopyCut(CFStringRef string, CFIndex max) {
  if (!string) return nullptr;
  const CFIndex length = CFStringGetLength(string);
  CFIndex keep = std::clamp<CFIndex>(max, 0, length);
  auto isHigh = [](UniChar u) { return u >= 0xD800 && u <= 0xDBFF; };
  auto isLow = [](UniChar u) { return u >= 0xDC00 && u <= 0xDFFF; };
  if (keep > 0 && keep < length && isHigh(CFStringGetCharacterAtIndex(string, keep - 1)) &&
      isLow(CFStringGetCharacterAtIndex(string, keep))) {
    --keep;
  }
  // The caller owns the new string and must release it.
  return CFStringCreateWithSubstring(string, CFRangeMake(0, keep));
}

bool validateInput(const UniChar* text, const TextEditFilterData& filterData) {
  if (!text) return true;
  for (const UniChar* p = text; *p; ++p) {
    if (!InputFilterAdmits(filterData.textRanges, *p)) return false;
  }
  return true;
}

bool IsAllSpace(const UniChar* text) {
  if (!text) return true;
  for (const UniChar* p = text; *p; ++p) {
    if (!InputFilterAdmits(kBlankCharacters, *p)) return false;
  }
  return true;
}

bool ISByteValid(std::uint8_t byte, const InputFilterData& filter) { return InputFilterAdmits(filter, byte); }
bool ISByteSpace(std::uint8_t byte, const InputFilterData& filter) { return InputFilterAdmits(filter, byte); }
bool ISWordValid(UniChar unit, const InputFilterData& filter) { return InputFilterAdmits(filter, unit); }
bool ISWordSpace(UniChar unit, const InputFilterData& filter) { return InputFilterAdmits(filter, unit); }
