/*
 * Turns 16 bytes into an immutable UUID object and back, and converts between those bytes and the
 * 36-character dashed form. Both ways of creating one end in the same constructor, and both
 * readers answer a failed CFCast with zero bytes or null.
 */
#include "core/CFUUID.h"

#include <cstdio>
#include <cstring>

#include "core/CFObject.h"

struct CFUUIDObject : CFObject {
  explicit CFUUIDObject(CFUUIDBytes b) : CFObject(kCFTypeIDUUID), bytes(b) {}
  bool Equals(const CFObject& other) const override {
    // The cast is unchecked, so other must already be known to be a UUID.
    return std::memcmp(bytes.byte, static_cast<const CFUUIDObject&>(other).bytes.byte, 16) == 0;
  }
  CFHashCode Hash() const override {
    CFHashCode h = 0;
    for (auto b : bytes.byte) h = h * 131 + b;
    return h;
  }
  const CFUUIDBytes bytes;
};

CFTypeID CFUUIDGetTypeID() { return kCFTypeIDUUID; }

CFUUIDRef CFUUIDCreateFromString(CFStringRef text) {
  std::string s = CFStringGetUTF8(text);
  if (s.size() != 36) return nullptr;
  CFUUIDBytes bytes{};
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // With 36 characters and four dashes exactly 32 digits remain, so n / 2 stays within 0 to 15.
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash) {
      if (s[i] != '-') return nullptr;
      continue;
    }
    char c = s[i];
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (v < 0) return nullptr;
    // The high digit comes first: "4F" stores 4, then (4 << 4) | 15 = 79.
    bytes.byte[n / 2] = std::uint8_t((bytes.byte[n / 2] << 4) | v);
    ++n;
  }
  return new CFUUIDObject(bytes);
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFUUIDBytes bytes) { return new CFUUIDObject(bytes); }

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
  const auto* u = CFCast<CFUUIDObject>(uuid, kCFTypeIDUUID);
  return u ? u->bytes : CFUUIDBytes{};
}

CFStringRef CFUUIDCreateString(CFUUIDRef uuid) {
  const auto* u = CFCast<CFUUIDObject>(uuid, kCFTypeIDUUID);
  if (!u) return nullptr;
  const auto* b = u->bytes.byte;
  // 32 digits, 4 dashes and the NUL.
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return CFStringCreateWithCString(text, kCFStringEncodingUTF8);
}
