#include "ppd/PPDText.h"

#include <cstring>

#include "input/TextEncoding.h"

CFStringEncoding PPDTextEncoding(ppd_file_t* ppd) {
  CFStringEncoding encoding = kCFStringEncodingMacRoman;
  GetCFStringEncodingFromPPD(ppd, &encoding);
  if (ppd && !ppd->lang_encoding) encoding = kCFStringEncodingUTF8;
  return encoding;
}

CFStringRef PPDCreateString(const char* text, CFStringEncoding encoding) {
  if (!text) return nullptr;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  const CFIndex length = CFIndex(std::strlen(text));
  if (CFStringRef s = CFStringCreateWithBytes(bytes, length, encoding)) return s;
  return CFStringCreateWithBytes(bytes, length, kCFStringEncodingMacRoman);
}
