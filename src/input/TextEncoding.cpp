#include "input/TextEncoding.h"

#include <cstring>

CFStringEncoding GetCurrentPDEEncoding() { return kCFStringEncodingUTF8; }

CFStringEncoding GetCurrentPDEEncodingJBA() { return kCFStringEncodingUTF8; }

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
