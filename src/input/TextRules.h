// The text rules the printer imposes, checked on the client: the length rule that counts a text as
// the printer does (1 per UTF-16 unit below 0x100, 2 per other unit: its single/double-byte byte
// count), the whole-text checks against admitted UTF-16 ranges and for blank-only texts, and the
// conversions between UTF-8, the panes' text form, and UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/CFString.h"
#include "input/InputFilters.h"

// U+0020 and U+3000, the blanks a user ID may not consist of.
extern const InputFilterData kBlankCharacters;

// The length of a NUL-terminated UTF-8 text in the printer's count; 0 for invalid UTF-8 or null.
std::int32_t GetControlLength(const char* text);

// Writes the UTF-16 units of a NUL-terminated UTF-8 text and a terminating 0 into out, which holds
// `capacity` units. An empty (or null) text leaves out untouched and answers true; callers pass a
// zero-filled buffer. Invalid UTF-8, or a text whose units and terminator do not fit, answers false
// and leaves out empty.
bool ConvertUTF8ToUnicode(const char* text, UniChar* out, std::size_t capacity);
template <std::size_t N>
bool ConvertUTF8ToUnicode(const char* text, UniChar (&out)[N]) {
  return ConvertUTF8ToUnicode(text, out, N);
}

// A new string of the first `max` UTF-16 units of string (all of it when shorter). A surrogate
// pair is never split: when the cut would fall inside one, the pair is left out. Null gives null.
CFStringRef CFStringCreateWithCopyCut(CFStringRef string, CFIndex max);

// Whether every unit of a NUL-terminated UTF-16 text lies in the filter's textRanges. The empty
// text is valid; with no ranges, every other text is not.
bool validateInput(const UniChar* text, const TextEditFilterData& filterData);

// Whether the text consists only of U+0020 and U+3000; true for the empty text.
bool IsAllSpace(const UniChar* text);

// Whether one code lies in the first `count` ranges of filter. The Byte tests take a byte of an
// ASCII text, the Word tests a UTF-16 unit; the Space forms are meant for blank sets such as
// kBlankCharacters.
bool ISByteValid(std::uint8_t byte, const InputFilterData& filter);
bool ISByteSpace(std::uint8_t byte, const InputFilterData& filter);
bool ISWordValid(UniChar unit, const InputFilterData& filter);
bool ISWordSpace(UniChar unit, const InputFilterData& filter);

// U+0000 to U+001F and U+007F: no text field takes them, whatever its ranges say, so that a text
// is never cut at a NUL or carries a tab or an escape to the printer.
bool IsControlCharacter(std::int32_t code);

// Whether a code lies in the first `count` ranges; a count outside 0 to 20 is held to that span.
// A control character never does.
bool InputFilterAdmits(const InputFilterData& filter, std::int32_t code);
