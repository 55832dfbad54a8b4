/*
 * Works out which encoding a parsed PPD's texts are in and turns those texts into CFStrings.
 * PPDTextEncoding refines the declared encoding, and its result is meant to be passed to
 * PPDCreateString.
 */
#include "ppd/PPDText.h"

#include <cstring>

CFStringEncoding PPDTextEncoding(ppd_file_t* ppd) {
  CFStringEncoding encoding = kCFStringEncodingMacRoman;
  GetCFStringEncodingFromPPD(ppd, &encoding);
  // Only a real PPD without a declaration is switched to UTF-8; a null PPD keeps Mac Roman.
  if (ppd && !ppd->lang_encoding) encoding = kCFStringEncodingUTF8;
  return encoding;
}

CFStringRef PPDCreateString(const char* text, CFStringEncoding encoding) {
  if (!text) return nullptr;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  const CFIndex length = CFIndex(std::strlen(text));
  // A byte 0xE9 followed by plain ASCII is not valid UTF-8, so this attempt gives null and the Mac
  // Roman one below reads it as "È".
  if (CFStringRef s = CFStringCreateWithBytes(bytes, length, encoding)) return s;
  return CFStringCreateWithBytes(bytes, length, kCFStringEncodingMacRoman);
}

void GetCFStringEncodingFromPPD(ppd_file_t* ppd, CFStringEncoding* encoding) {
  if (!encoding) return;
  *encoding = kCFStringEncodingMacRoman;
  if (!ppd || !ppd->lang_encoding) return;

  struct Declared {
    const char* name;
    CFStringEncoding encoding;
  };
  static constexpr Declared kDeclared[] = {
      {"ISOLatin1", kCFStringEncodingISOLatin1},
      {"WindowsANSI", kCFStringEncodingWindowsLatin1},
      {"JIS83-RKSJ", kCFStringEncodingMacJapanese},
      {"UTF-8", kCFStringEncodingUTF8},
      {"UTF8", kCFStringEncodingUTF8},
  };
  for (const Declared& d : kDeclared) {
    if (std::strcmp(ppd->lang_encoding, d.name) == 0) {
      *encoding = d.encoding;
      return;
    }
  }
}
