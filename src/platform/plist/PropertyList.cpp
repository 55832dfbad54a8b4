#include "plist/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/CFArray.h"
#include "core/CFData.h"
#include "core/CFDictionary.h"
#include "core/CFNumber.h"
#include "core/CFObject.h"
#include "core/CFString.h"
#include "core/SmallFile.h"

namespace {

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// A value of a kind the platform layer has no object for (a date, a UID): kept as the node it was
// read as, so that a store writing the file back keeps it unchanged.
struct CFPropertyListOtherValue : CFObject {
  explicit CFPropertyListOtherValue(plist_t n) : CFObject(kCFTypeIDPropertyListOther), node(n) {}
  ~CFPropertyListOtherValue() override { plist_free(node); }
  bool Equals(const CFObject& other) const override {
    return plist_compare_node_value(node, static_cast<const CFPropertyListOtherValue&>(other).node);
  }
  CFHashCode Hash() const override { return CFHashCode(plist_get_node_type(node)); }
  const plist_t node;
};

// Why a tree could not become objects.
enum class Refusal { None, Depth, Nul, Kind };

const char* RefusalText(Refusal r) {
  switch (r) {
    case Refusal::Depth: return "property list nested deeper than 512 levels";
    case Refusal::Nul: return "property list holds a text with a NUL character";
    default: return "property list holds a value of an unsupported kind";
  }
}

// Far deeper than any file of ours; deeper trees are refused before the recursion could exhaust
// the stack.
constexpr int kMaxDepth = 512;

// libplist keeps the length beside each text and asserts that the two agree when asked for a
// copy, so a text holding a NUL is caught here from its pointer first.
bool TextHasNul(plist_t node) {
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  return !text || std::strlen(text) != length;
}

// libplist hands out a dictionary key only through a call that asserts on a NUL inside it, and
// offers no length for keys; its XML writer writes the key whole, so a NUL shows up there. Only a
// binary list can hold such a key: an XML one with a NUL byte is refused before libplist reads it,
// and libplist refuses a reference to U+0000 itself.
bool KeyHasNul(plist_t key) {
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(key, &xml, &length);
  const bool nul = !xml || std::memchr(xml, '\0', length) != nullptr;
  plist_to_xml_free(xml);
  return nul;
}

// What a tree is read with: where it came from decides which checks its texts need.
struct Reading {
  bool binary;
  Refusal refusal = Refusal::None;
};

CFTypeRef FromNode(plist_t node, int depth, Reading& reading) {
  Refusal& refusal = reading.refusal;
  if (depth > kMaxDepth) {
    refusal = Refusal::Depth;
    return nullptr;
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t v = 0;
      plist_get_bool_val(node, &v);
      return v ? kCFBooleanTrue : kCFBooleanFalse;
    }
    case PLIST_UINT: {
      std::uint64_t v = 0;
      plist_get_uint_val(node, &v);
      // Negative integers travel as their two's-complement pattern.
      std::int64_t s = std::int64_t(v);
      return CFNumberCreate(kCFNumberSInt64Type, &s);
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      return CFNumberCreate(kCFNumberDoubleType, &v);
    }
    case PLIST_STRING: {
      if (TextHasNul(node)) {
        refusal = Refusal::Nul;
        return nullptr;
      }
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return CFStringCreateWithUTF8(std::string_view(text, std::size_t(length)));
    }
    case PLIST_DATA: {
      std::uint64_t n = 0;
      const char* v = plist_get_data_ptr(node, &n);
      return CFDataCreate(reinterpret_cast<const std::uint8_t*>(v), v ? CFIndex(n) : 0);
    }
    case PLIST_DATE:
    case PLIST_UID: return new CFPropertyListOtherValue(plist_copy(node));
    case PLIST_ARRAY: {
      CFMutableArrayRef a = CFArrayCreateMutable(0, &kCFTypeArrayCallBacks);
      for (std::uint32_t i = 0, n = plist_array_get_size(node); i < n; ++i) {
        CFTypeRef item = FromNode(plist_array_get_item(node, i), depth + 1, reading);
        if (!item) {
          CFRelease(a);
          return nullptr;
        }
        CFArrayAppendValue(a, item);
        CFRelease(item);
      }
      return a;
    }
    case PLIST_DICT: {
      CFMutableDictionaryRef d = CFDictionaryCreateMutable();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        plist_t value = nullptr;
        plist_dict_next_item(node, it, nullptr, &value);
        if (!value) break;
        const plist_t keyNode = plist_dict_item_get_key(value);
        if (!keyNode || (reading.binary && KeyHasNul(keyNode))) {
          refusal = Refusal::Nul;
          std::free(it);
          CFRelease(d);
          return nullptr;
        }
        char* key = nullptr;
        plist_get_key_val(keyNode, &key);
        CFStringRef k = CFStringCreateWithCString(key ? key : "", kCFStringEncodingUTF8);
        std::free(key);
        CFTypeRef v = FromNode(value, depth + 1, reading);
        if (!k || !v) {
          if (refusal == Refusal::None) refusal = Refusal::Kind;
          CFRelease(k);
          CFRelease(v);
          std::free(it);
          CFRelease(d);
          return nullptr;
        }
        CFDictionarySetValue(d, k, v);
        CFRelease(k);
        CFRelease(v);
      }
      std::free(it);
      return d;
    }
    default: refusal = Refusal::Kind; return nullptr;
  }
}

// libplist keeps texts as C strings of UTF-8: an unpaired surrogate or a NUL would come back as
// another text, so such a text is refused instead.
bool NodeText(CFTypeRef string, std::string& utf8) {
  return UTF16ToUTF8(CFStringGetUTF16(static_cast<CFStringRef>(string)), utf8) && utf8.find('\0') == std::string::npos;
}

plist_t ToNode(CFTypeRef object, int depth) {
  if (depth > kMaxDepth) return nullptr;
  CFTypeID type = CFGetTypeID(object);
  if (type == kCFTypeIDPropertyListOther) return plist_copy(static_cast<const CFPropertyListOtherValue*>(object)->node);
  if (type == CFStringGetTypeID()) {
    std::string text;
    return NodeText(object, text) ? plist_new_string(text.c_str()) : nullptr;
  }
  if (type == CFBooleanGetTypeID()) return plist_new_bool(CFBooleanGetValue(static_cast<CFBooleanRef>(object)));
  if (type == CFNumberGetTypeID()) {
    auto n = static_cast<CFNumberRef>(object);
    if (CFNumberIsFloatType(n)) {
      double v = 0;
      CFNumberGetValue(n, kCFNumberDoubleType, &v);
      return plist_new_real(v);
    }
    std::int64_t v = 0;
    CFNumberGetValue(n, kCFNumberSInt64Type, &v);
    return plist_new_uint(std::uint64_t(v));
  }
  if (type == CFDataGetTypeID()) {
    auto d = static_cast<CFDataRef>(object);
    return plist_new_data(reinterpret_cast<const char*>(CFDataGetBytePtr(d)), std::uint64_t(CFDataGetLength(d)));
  }
  if (type == CFArrayGetTypeID()) {
    auto a = static_cast<CFArrayRef>(object);
    plist_t node = plist_new_array();
    for (CFIndex i = 0; i < CFArrayGetCount(a); ++i) {
      plist_t item = ToNode(CFArrayGetValueAtIndex(a, i), depth + 1);
      if (!item) {
        plist_free(node);
        return nullptr;
      }
      plist_array_append_item(node, item);
    }
    return node;
  }
  if (type == CFDictionaryGetTypeID()) {
    auto d = static_cast<CFDictionaryRef>(object);
    plist_t node = plist_new_dict();
    for (CFTypeRef key : CFDictionaryGetKeys(d)) {
      std::string name;
      plist_t item = CFGetTypeID(key) == CFStringGetTypeID() && NodeText(key, name)
                         ? ToNode(CFDictionaryGetValue(d, key), depth + 1)
                         : nullptr;
      if (!item) {
        plist_free(node);
        return nullptr;
      }
      plist_dict_set_item(node, name.c_str(), item);
    }
    return node;
  }
  return nullptr;
}

}  // namespace

CFTypeRef CFPropertyListCreateFromBytes(const char* bytes, std::size_t length, std::string* error) {
  auto fail = [&](const char* why) -> CFTypeRef {
    if (error) *error = why;
    return nullptr;
  };
  if (!bytes || length == 0) return fail("empty property list");
  if (length > 0xFFFFFFFFu) return fail("property list too large");
  // An XML list never holds a NUL byte; libplist would read up to it in some places and past it in
  // others.
  const bool binary = std::string_view(bytes, std::min<std::size_t>(length, 6)) == "bplist";
  if (!binary && std::memchr(bytes, '\0', length)) return fail(RefusalText(Refusal::Nul));
  plist_t root = nullptr;
  plist_from_memory(bytes, std::uint32_t(length), &root);
  PlistPtr holder(root);
  if (!root) return fail("not a property list");
  Reading reading{binary};
  CFTypeRef object = FromNode(root, 0, reading);
  if (!object) return fail(RefusalText(reading.refusal));
  return object;
}

CFTypeRef CFPropertyListCreateFromFile(const std::string& path, std::string* error) {
  // A device or a pipe could be endless; a property list of ours is a few kilobytes.
  std::string bytes;
  switch (ReadSmallFile(path, std::size_t(16) << 20, bytes)) {
    case SmallFileRead::Read: break;
    case SmallFileRead::CannotOpen:
      if (error) *error = path + ": cannot be read";
      return nullptr;
    case SmallFileRead::NotRegular:
      if (error) *error = path + ": not a regular file";
      return nullptr;
    case SmallFileRead::TooLarge:
      if (error) *error = path + ": larger than 16 MiB";
      return nullptr;
  }
  std::string why;
  CFTypeRef object = CFPropertyListCreateFromBytes(bytes.data(), bytes.size(), &why);
  if (!object && error) *error = path + ": " + why;
  return object;
}

bool CFPropertyListWriteXML(CFTypeRef object, std::string& xml) {
  PlistPtr node(ToNode(object, 0));
  if (!node) return false;
  char* text = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(node.get(), &text, &length);
  if (!text) return false;
  xml.assign(text, length);
  plist_to_xml_free(text);
  return true;
}
