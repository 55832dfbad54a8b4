// Strings: UTF-16 code units inside, UTF-8 (or a legacy encoding) in and out.
#pragma once

#include <string>
#include <string_view>

#include "core/CFBase.h"

struct CFStringObject;
using CFStringRef = const CFStringObject*;
using CFMutableStringRef = CFStringObject*;

using CFStringEncoding = std::uint32_t;
enum : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingMacJapanese = 1,
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingWindowsLatin1 = 0x0500,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingShiftJIS = 0x0A01,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingInvalidId = 0xFFFFFFFFu,
};

using CFStringCompareFlags = std::uint32_t;
enum : CFStringCompareFlags {
  kCFCompareCaseInsensitive = 1,
  kCFCompareBackwards = 4,
  kCFCompareNumerically = 64,
};

CFTypeID CFStringGetTypeID();

// Creation returns null when the bytes are not valid in the encoding (malformed UTF-8, an
// unpaired surrogate, a byte sequence the legacy encoding does not define).
CFStringRef CFStringCreateWithCString(const char* text, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(const std::uint8_t* bytes, CFIndex length, CFStringEncoding encoding);
CFStringRef CFStringCreateWithCharacters(const UniChar* characters, CFIndex count);
CFStringRef CFStringCreateCopy(CFStringRef string);
CFStringRef CFStringCreateWithSubstring(CFStringRef string, CFRange range);

// maxLength 0 means unbounded; otherwise appends past maxLength UTF-16 units are cut.
CFMutableStringRef CFStringCreateMutable(CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFIndex maxLength, CFStringRef string);

CFIndex CFStringGetLength(CFStringRef string);
UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index);
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
// Writes the text and a NUL into buffer; false (and an empty buffer) when it does not fit in
// bufferSize bytes or cannot be represented in the encoding.
bool CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// The largest number of bytes length UTF-16 units can need in the encoding, without the NUL.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);

void CFStringAppend(CFMutableStringRef string, CFStringRef appended);
void CFStringAppendCString(CFMutableStringRef string, const char* text, CFStringEncoding encoding);
void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* characters, CFIndex count);
void CFStringReplaceAll(CFMutableStringRef string, CFStringRef replacement);
void CFStringDelete(CFMutableStringRef string, CFRange range);

// Compares code unit by code unit; case-insensitive compares fold ASCII letters only.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags flags);
bool CFStringHasPrefix(CFStringRef string, CFStringRef prefix);
bool CFStringHasSuffix(CFStringRef string, CFStringRef suffix);

// A string constant that lives for the whole process; releasing it does nothing.
CFStringRef CFStringMakeConstantString(const char* utf8);
#define CFSTR(text) CFStringMakeConstantString("" text "")

// Conveniences for our own C++ code.
CFStringRef CFStringCreateWithUTF8(std::string_view text);
// The whole text as UTF-8; unpaired surrogates come out as U+FFFD. Null gives "".
std::string CFStringGetUTF8(CFStringRef string);
std::u16string CFStringGetUTF16(CFStringRef string);
CFStringRef CFStringCreateWithUTF16(std::u16string_view text);

// Strict conversions shared by the services: false on malformed input.
bool UTF8ToUTF16(std::string_view utf8, std::u16string& out);
// Decodes the character at byte position at and moves past it; false at the end or on a byte
// that is not UTF-8 (at is then left where it was). IsUTF8 checks a whole text, without copying.
bool NextUTF8CodePoint(std::string_view utf8, std::size_t& at, char32_t& out);
bool IsUTF8(std::string_view utf8);
bool UTF16ToUTF8(std::u16string_view utf16, std::string& out);
// Decodes bytes of a legacy encoding (through iconv) or UTF-8; false when they are not valid.
bool DecodeBytes(const std::uint8_t* bytes, std::size_t length, CFStringEncoding encoding, std::u16string& out);
bool EncodeUnits(std::u16string_view units, CFStringEncoding encoding, std::string& out);
