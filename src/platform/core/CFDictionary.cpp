#include "core/CFDictionary.h"

#include <algorithm>
#include <utility>

#include "core/CFObject.h"

struct CFDictionaryObject : CFObject {
  explicit CFDictionaryObject(bool isMutable) : CFObject(kCFTypeIDDictionary), mutableDictionary(isMutable) {}
  ~CFDictionaryObject() override {
    for (auto& [k, v] : entries) {
      CFRelease(k);
      CFRelease(v);
    }
  }
  bool Equals(const CFObject& other) const override {
    const auto& o = static_cast<const CFDictionaryObject&>(other);
    if (entries.size() != o.entries.size()) return false;
    for (auto& [k, v] : entries)
      if (!CFEqual(v, o.Find(k))) return false;
    return true;
  }
  CFHashCode Hash() const override { return entries.size(); }

  // Property lists and preference domains stay small, so a scan is cheaper than a hash table.
  CFTypeRef Find(CFTypeRef key) const {
    for (auto& [k, v] : entries)
      if (CFEqual(k, key)) return v;
    return nullptr;
  }

  const bool mutableDictionary;
  std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
};

namespace {
const CFDictionaryObject* AsDictionary(CFDictionaryRef d) { return CFCast<CFDictionaryObject>(d, kCFTypeIDDictionary); }

CFDictionaryObject* Copy(CFDictionaryRef source, bool isMutable) {
  auto* d = new CFDictionaryObject(isMutable);
  if (const auto* s = AsDictionary(source))
    for (auto& [k, v] : s->entries) d->entries.emplace_back(CFRetain(k), CFRetain(v));
  return d;
}
}  // namespace

CFTypeID CFDictionaryGetTypeID() { return kCFTypeIDDictionary; }
CFMutableDictionaryRef CFDictionaryCreateMutable() { return new CFDictionaryObject(true); }
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFDictionaryRef dictionary) { return Copy(dictionary, true); }
CFDictionaryRef CFDictionaryCreateCopy(CFDictionaryRef dictionary) { return Copy(dictionary, false); }

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
  const auto* d = AsDictionary(dictionary);
  return d ? CFIndex(d->entries.size()) : 0;
}

CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFTypeRef key) {
  const auto* d = AsDictionary(dictionary);
  return d && key ? d->Find(key) : nullptr;
}

bool CFDictionaryContainsKey(CFDictionaryRef dictionary, CFTypeRef key) {
  return CFDictionaryGetValue(dictionary, key) != nullptr;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value) {
  if (!dictionary || dictionary->typeID != kCFTypeIDDictionary || !dictionary->mutableDictionary || !key || !value)
    return;
  for (auto& [k, v] : dictionary->entries)
    if (CFEqual(k, key)) {
      CFRetain(value);
      CFRelease(v);
      v = value;
      return;
    }
  dictionary->entries.emplace_back(CFRetain(key), CFRetain(value));
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, CFTypeRef key) {
  if (!dictionary || dictionary->typeID != kCFTypeIDDictionary || !dictionary->mutableDictionary || !key) return;
  auto& e = dictionary->entries;
  auto it = std::find_if(e.begin(), e.end(), [&](auto& kv) { return CFEqual(kv.first, key); });
  if (it == e.end()) return;
  CFRelease(it->first);
  CFRelease(it->second);
  e.erase(it);
}

std::vector<CFTypeRef> CFDictionaryGetKeys(CFDictionaryRef dictionary) {
  std::vector<CFTypeRef> keys;
  if (const auto* d = AsDictionary(dictionary))
    for (auto& [k, v] : d->entries) keys.push_back(k);
  return keys;
}
