/*
 * Stores strings as UTF-16 units and converts them to and from byte encodings. Incoming bytes pass
 * through DecodeBytes and outgoing ones through EncodeUnits or the UTF-8 converters; UTF-8 and
 * UTF-16 are handled here, while the other encodings go through iconv with UTF-8 as the middle
 * step. Lengths, indexes and ranges in the calls count UTF-16 units, not characters. Edits go
 * through AsMutable, and those that can lengthen a string end with Clip to enforce its maximum
 * length. Constant strings live in a locked, process-wide table that hands out one shared object
 * per text.
 */
#include "core/CFString.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/CFObject.h"

// One type serves both kinds of string: mutableString decides whether AsMutable lets an edit
// through, and a maxLength of 0 means no limit. Both are fixed at creation.
struct CFStringObject : CFObject {
  CFStringObject(std::u16string text, bool isMutable, CFIndex maxLength)
      : CFObject(kCFTypeIDString), units(std::move(text)), mutableString(isMutable), maxLength(maxLength) {}

  bool Equals(const CFObject& other) const override { return units == static_cast<const CFStringObject&>(other).units; }
  CFHashCode Hash() const override { return std::hash<std::u16string>{}(units); }

  // A cut between the two halves of a surrogate pair takes the whole pair.
  void Clip() {
    // Past this check maxLength is at least 1 and below the size, so units[cut] and units[cut - 1]
    // both exist.
    if (maxLength <= 0 || CFIndex(units.size()) <= maxLength) return;
    auto cut = std::size_t(maxLength);
    // With maxLength 3 and the units 'a', 'b', D83D, DE00, the cut falls at DE00 with D83D before
    // it, so it moves back to 2 and "ab" remains.
    if (units[cut] >= 0xDC00 && units[cut] <= 0xDFFF && units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
    units.resize(cut);
  }

  std::u16string units;
  const bool mutableString;
  const CFIndex maxLength;
};

namespace {

// Null means iconv has no part in the encoding: either it is unknown, or it is UTF-8 or UTF-16,
// which the callers deal with before asking.
const char* IconvName(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingMacRoman: return "MACINTOSH";
    case kCFStringEncodingISOLatin1: return "ISO-8859-1";
    case kCFStringEncodingWindowsLatin1: return "CP1252";
    case kCFStringEncodingASCII: return "ASCII";
    // Printer vendors write their Japanese PPDs in the Windows flavour of Shift-JIS.
    case kCFStringEncodingMacJapanese:
    case kCFStringEncodingShiftJIS: return "CP932";
    default: return nullptr;
  }
}

// Converts a whole buffer and replaces out. On failure out may hold the part converted so far, so
// callers must go by the result.
bool Iconv(const char* to, const char* from, const char* in, std::size_t inLength, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return false;
  out.clear();
  char buffer[1024];
  // The iconv interface takes a non-const input pointer; it advances the pointer and does not
  // write to the text.
  char* input = const_cast<char*>(in);
  std::size_t left = inLength;
  bool ok = true;
  while (left > 0) {
    char* output = buffer;
    std::size_t room = sizeof buffer;
    std::size_t r = iconv(cd, &input, &left, &output, &room);
    out.append(buffer, std::size_t(output - buffer));
    // E2BIG only means the 1024-byte buffer is full: its contents are already appended, and the
    // next round goes on from the advanced input. Other errors, such as an invalid or cut-off
    // sequence, end the conversion.
    if (r == std::size_t(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

// Decodes one code point at offset at and moves at past it. On failure neither at nor out changes,
// so a caller still knows where the bad sequence starts. E2 82 AC starts with 2 from the lead
// byte, becomes 0x82 after the second byte and 0x20AC after the third, and at grows by 3.
bool NextUTF8CodePoint(std::string_view utf8, std::size_t& at, char32_t& out) {
  if (at >= utf8.size()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data()) + at;
  const std::size_t left = utf8.size() - at;
  unsigned char c = *p;
  char32_t cp;
  std::size_t extra;
  if (c < 0x80) {
    cp = c;
    // extra is the number of continuation bytes the lead byte calls for. The ranges leave out 80
    // to BF, which cannot start a sequence, C0 and C1, which could only begin overlong forms, and
    // F5 upward, which would exceed U+10FFFF.
    extra = 0;
  } else if (c >= 0xC2 && c <= 0xDF) {
    cp = c & 0x1F;
    extra = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    cp = c & 0x0F;
    extra = 2;
  } else if (c >= 0xF0 && c <= 0xF4) {
    cp = c & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The lead byte and its extra bytes must all lie inside the text; this keeps the loop below from
  // reading past the end.
  if (left <= extra) return false;
  for (std::size_t i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Overlong forms, encoded surrogates and values past U+10FFFF are not UTF-8.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return false;
  out = cp;
  at += extra + 1;
  return true;
}

bool IsUTF8(std::string_view utf8) {
  char32_t ignored;
  std::size_t at = 0;
  while (at < utf8.size())
    if (!NextUTF8CodePoint(utf8, at, ignored)) return false;
  return true;
}

// On malformed input out keeps the text decoded before the bad sequence;
// CFStringMakeConstantString relies on that when it ignores the result.
bool UTF8ToUTF16(std::string_view utf8, std::u16string& out) {
  // A code point never takes more UTF-16 units than UTF-8 bytes: the units go straight into
  // place, and the text is cut to what was written.
  out.resize(utf8.size());
  char16_t* written = out.data();
  std::size_t at = 0;
  char32_t cp;
  while (at < utf8.size()) {
    // ASCII, nearly every text here, goes over without decoding.
    const unsigned char c = static_cast<unsigned char>(utf8[at]);
    if (c < 0x80) {
      *written++ = c;
      ++at;
      continue;
    }
    if (!NextUTF8CodePoint(utf8, at, cp)) {
      out.resize(std::size_t(written - out.data()));
      return false;
    }
    if (cp >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two surrogates. U+1F600 becomes 0xF600,
      // whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      *written++ = char16_t(0xD800 + (cp >> 10));
      *written++ = char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      *written++ = char16_t(cp);
    }
  }
  out.resize(std::size_t(written - out.data()));
  return true;
}

namespace {

// Unpaired surrogates become U+FFFD when lenient, a failure otherwise.
bool UTF16ToUTF8Impl(std::u16string_view utf16, std::string& out, bool lenient) {
  // At most three bytes a unit (a surrogate pair's four bytes come from two units): the bytes go
  // straight into place, and the text is cut to what was written.
  out.resize(utf16.size() * 3);
  char* written = out.data();
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp < 0x80) {
      *written++ = char(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      // The reverse of the split in UTF8ToUTF16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra step of i skips the low half, which is used up here.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (!lenient) {
        out.resize(std::size_t(written - out.data()));
        return false;
      }
      // U+FFFD takes three bytes, so the replacement still fits the space reserved for its unit.
      cp = 0xFFFD;
    }
    if (cp < 0x800) {
      *written++ = char(0xC0 | (cp >> 6));
      *written++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *written++ = char(0xE0 | (cp >> 12));
      *written++ = char(0x80 | ((cp >> 6) & 0x3F));
      *written++ = char(0x80 | (cp & 0x3F));
    } else {
      *written++ = char(0xF0 | (cp >> 18));
      *written++ = char(0x80 | ((cp >> 12) & 0x3F));
      *written++ = char(0x80 | ((cp >> 6) & 0x3F));
      *written++ = char(0x80 | (cp & 0x3F));
    }
  }
  out.resize(std::size_t(written - out.data()));
  return true;
}

}  // namespace

bool UTF16ToUTF8(std::u16string_view utf16, std::string& out) { return UTF16ToUTF8Impl(utf16, out, false); }

// Empty input succeeds in every encoding, even an unknown one, and may come with a null pointer.
// After a failure out can hold part of the text.
bool DecodeBytes(const std::uint8_t* bytes, std::size_t length, CFStringEncoding encoding, std::u16string& out) {
  out.clear();
  if (length == 0) return true;
  if (!bytes) return false;
  if (encoding == kCFStringEncodingUTF8)
    return UTF8ToUTF16(std::string_view(reinterpret_cast<const char*>(bytes), length), out);
  if (encoding == kCFStringEncodingUTF16) {
    // UTF-16 bytes are copied as they stand, in the machine's byte order: a byte-order mark stays
    // in the text as a unit, and surrogates are not checked. An odd byte would be half a unit, so
    // it is refused.
    if (length % 2) return false;
    out.resize(length / 2);
    std::memcpy(out.data(), bytes, length);
    return true;
  }
  const char* name = IconvName(encoding);
  if (!name) return false;
  std::string utf8;
  if (!Iconv("UTF-8", name, reinterpret_cast<const char*>(bytes), length, utf8)) return false;
  return UTF8ToUTF16(utf8, out);
}

// Only UTF-16 output carries unpaired surrogates through; in the other encodings they make the
// call fail, because the strict UTF-8 conversion comes first.
bool EncodeUnits(std::u16string_view units, CFStringEncoding encoding, std::string& out) {
  out.clear();
  if (encoding == kCFStringEncodingUTF8) return UTF16ToUTF8(units, out);
  if (encoding == kCFStringEncodingUTF16) {
    out.assign(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    return true;
  }
  const char* name = IconvName(encoding);
  if (!name) return false;
  std::string utf8;
  if (!UTF16ToUTF8(units, utf8)) return false;
  return Iconv(name, "UTF-8", utf8.data(), utf8.size(), out);
}

CFTypeID CFStringGetTypeID() { return kCFTypeIDString; }

static const CFStringObject* AsString(CFStringRef s) { return CFCast<CFStringObject>(s, kCFTypeIDString); }

// Refuses immutable strings even when a caller has cast the const away, so the editing calls leave
// them unchanged.
static CFStringObject* AsMutable(CFMutableStringRef s) {
  return s && s->typeID == kCFTypeIDString && s->mutableString ? s : nullptr;
}

CFStringRef CFStringCreateWithCString(const char* text, CFStringEncoding encoding) {
  if (!text) return nullptr;
  return CFStringCreateWithBytes(reinterpret_cast<const std::uint8_t*>(text), CFIndex(std::strlen(text)), encoding);
}

CFStringRef CFStringCreateWithBytes(const std::uint8_t* bytes, CFIndex length, CFStringEncoding encoding) {
  if (length < 0) return nullptr;
  std::u16string units;
  if (!DecodeBytes(bytes, std::size_t(length), encoding, units)) return nullptr;
  return new CFStringObject(std::move(units), false, 0);
}

// The units are taken without checking for unpaired surrogates. Such a string can exist, but
// turning it into UTF-8 bytes with EncodeUnits fails, while CFStringGetUTF8 puts U+FFFD in their
// place.
CFStringRef CFStringCreateWithCharacters(const UniChar* characters, CFIndex count) {
  if (count < 0 || (count > 0 && !characters)) return nullptr;
  return new CFStringObject(std::u16string(reinterpret_cast<const char16_t*>(characters), std::size_t(count)), false,
                            0);
}

CFStringRef CFStringCreateWithUTF16(std::u16string_view text) {
  return new CFStringObject(std::u16string(text), false, 0);
}

CFStringRef CFStringCreateCopy(CFStringRef string) {
  const auto* s = AsString(string);
  if (!s) return nullptr;
  // An immutable string cannot change, so its copy is the same object with one more reference. A
  // mutable one is duplicated, so later edits do not show in the copy. Either way the caller owns
  // one reference to release.
  if (!s->mutableString) return static_cast<CFStringRef>(CFRetain(s));
  return new CFStringObject(s->units, false, 0);
}

CFStringRef CFStringCreateWithSubstring(CFStringRef string, CFRange range) {
  const auto* s = AsString(string);
  if (!s || range.location < 0 || range.length < 0 || range.location + range.length > CFIndex(s->units.size()))
    return nullptr;
  return new CFStringObject(s->units.substr(std::size_t(range.location), std::size_t(range.length)), false, 0);
}

// A negative maximum is treated as 0, which means unlimited.
CFMutableStringRef CFStringCreateMutable(CFIndex maxLength) {
  return new CFStringObject(std::u16string(), true, std::max<CFIndex>(maxLength, 0));
}

// A null or foreign source gives an empty mutable string rather than null, and a source longer
// than maxLength is cut by Clip.
CFMutableStringRef CFStringCreateMutableCopy(CFIndex maxLength, CFStringRef string) {
  const auto* s = AsString(string);
  auto* copy = new CFStringObject(s ? s->units : std::u16string(), true, std::max<CFIndex>(maxLength, 0));
  copy->Clip();
  return copy;
}

CFIndex CFStringGetLength(CFStringRef string) {
  const auto* s = AsString(string);
  return s ? CFIndex(s->units.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index) {
  const auto* s = AsString(string);
  if (!s || index < 0 || index >= CFIndex(s->units.size())) return 0;
  return s->units[std::size_t(index)];
}

// The buffer must have room for range.length units, since all of them are written: positions past
// the end of the string become 0. On a three-unit string, location 2 and length 3 give the last
// unit and two zeros. A negative location or length writes nothing.
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
  const auto* s = AsString(string);
  if (!s || !buffer || range.location < 0 || range.length < 0) return;
  CFIndex size = CFIndex(s->units.size());
  for (CFIndex i = 0; i < range.length; ++i) {
    CFIndex at = range.location + i;
    buffer[i] = at < size ? s->units[std::size_t(at)] : 0;
  }
}

bool CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  if (!buffer || bufferSize < 1) return false;
  // Set before the steps that can fail, so a false result leaves an empty C string instead of old
  // contents.
  buffer[0] = 0;
  const auto* s = AsString(string);
  if (!s) return false;
  std::string bytes;
  // Text that does not fit is refused rather than cut: "abc" in UTF-8 needs a bufferSize of 4,
  // counting the final zero.
  if (!EncodeUnits(s->units, encoding, bytes) || CFIndex(bytes.size()) + 1 > bufferSize) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = 0;
  return true;
}

// An upper bound for length UTF-16 units, without a terminator, so a buffer for CFStringGetCString
// needs one byte more. Three bytes a unit is enough for UTF-8, because the four-byte characters
// come from two units.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingUTF8: return length * 3;
    case kCFStringEncodingUTF16: return length * 2;
    case kCFStringEncodingMacJapanese:
    case kCFStringEncodingShiftJIS: return length * 2;
    default: return length;
  }
}

void CFStringAppend(CFMutableStringRef string, CFStringRef appended) {
  auto* s = AsMutable(string);
  const auto* a = AsString(appended);
  if (!s || !a) return;
  s->units += a->units;
  s->Clip();
}

void CFStringAppendCString(CFMutableStringRef string, const char* text, CFStringEncoding encoding) {
  auto* s = AsMutable(string);
  if (!s || !text) return;
  std::u16string units;
  // Decoding goes to a separate string first, so bytes that are invalid in the encoding leave the
  // target as it was.
  if (!DecodeBytes(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text), encoding, units)) return;
  s->units += units;
  s->Clip();
}

void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* characters, CFIndex count) {
  auto* s = AsMutable(string);
  if (!s || !characters || count <= 0) return;
  s->units.append(reinterpret_cast<const char16_t*>(characters), std::size_t(count));
  s->Clip();
}

// A null replacement, or one of another kind, empties the string.
void CFStringReplaceAll(CFMutableStringRef string, CFStringRef replacement) {
  auto* s = AsMutable(string);
  const auto* r = AsString(replacement);
  if (!s) return;
  s->units = r ? r->units : std::u16string();
  s->Clip();
}

void CFStringDelete(CFMutableStringRef string, CFRange range) {
  auto* s = AsMutable(string);
  // A location equal to the size is allowed and deletes nothing; one beyond it would make erase
  // throw. A length that runs too far is cut by erase, so location 3 and length 10 on "abcde"
  // leave "abc".
  if (!s || range.location < 0 || range.length < 0 || range.location > CFIndex(s->units.size())) return;
  s->units.erase(std::size_t(range.location), std::size_t(range.length));
}

// Works on copies, because folding rewrites the text; null compares as the empty string. Only A to
// Z are folded, so accented letters keep their case difference. The order is that of unit values,
// not of any language: "Zoo" comes before "apple" as it stands, and after it when case is ignored.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags flags) {
  std::u16string x = CFStringGetUTF16(a), y = CFStringGetUTF16(b);
  if (flags & kCFCompareCaseInsensitive) {
    auto fold = [](std::u16string& t) {
      for (auto& c : t)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    };
    fold(x);
    fold(y);
  }
  int r = x.compare(y);
  return r < 0 ? kCFCompareLessThan : r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// An empty prefix matches any string, while null on either side gives false; CFStringHasSuffix
// follows the same rule.
bool CFStringHasPrefix(CFStringRef string, CFStringRef prefix) {
  const auto* s = AsString(string);
  const auto* p = AsString(prefix);
  return s && p && s->units.starts_with(p->units);
}

bool CFStringHasSuffix(CFStringRef string, CFStringRef suffix) {
  const auto* s = AsString(string);
  const auto* p = AsString(suffix);
  return s && p && s->units.ends_with(p->units);
}

namespace {

// is_transparent, together with equal_to<>, lets the table be searched with a string_view, so a
// lookup that hits builds no std::string. Stored keys and searched views are hashed by the same
// operator, as they must be to meet.
struct ConstantHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

}  // namespace

// Returns the same object for the same text each time, and the caller does not own it. utf8 must
// not be null, since a string_view is built from it directly.
CFStringRef CFStringMakeConstantString(const char* utf8) {
  static std::mutex lock;
  // Hashed: the keys share long prefixes ("com.corvane.mrt.printsettings."), which an ordered
  // table compares again at every step down, and every label of a window asks for several.
  static auto* table = new std::unordered_map<std::string, CFStringObject*, ConstantHash, std::equal_to<>>();
  // Held from the search through the insertion, so two threads asking for a new text cannot each
  // create an object for it.
  std::lock_guard<std::mutex> guard(lock);
  auto found = table->find(std::string_view(utf8));
  if (found != table->end()) return found->second;
  std::u16string units;
  UTF8ToUTF16(utf8, units);
  auto* s = new CFStringObject(std::move(units), false, 0);
  // The table keeps this pointer for the life of the process, so the object must outlast any
  // releases by callers.
  s->immortal = true;
  table->emplace(utf8, s);
  return s;
}

// Malformed UTF-8 gives null here, unlike in CFStringMakeConstantString, which keeps the part
// before the bad bytes.
CFStringRef CFStringCreateWithUTF8(std::string_view text) {
  std::u16string units;
  if (!UTF8ToUTF16(text, units)) return nullptr;
  return new CFStringObject(std::move(units), false, 0);
}

// Uses the lenient conversion, so it has no failure to report: unpaired surrogates come out as
// U+FFFD. An empty result can also mean that the reference was null or not a string.
std::string CFStringGetUTF8(CFStringRef string) {
  std::string out;
  if (const auto* s = AsString(string)) UTF16ToUTF8Impl(s->units, out, true);
  return out;
}

std::u16string CFStringGetUTF16(CFStringRef string) {
  const auto* s = AsString(string);
  return s ? s->units : std::u16string();
}
