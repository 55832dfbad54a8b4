/*
 * Stores key-value pairs in a vector and finds them through a multimap from key hash to position
 * in that vector. Lookup, replacement and removal all narrow by hash and then confirm with
 * CFEqual. The index has one item per live entry, so its size is the count, while the vector can
 * be longer and walks over it must skip null keys. A live entry owns one reference to its key and
 * one to its value, given back by Remove or the destructor.
 */
#include "core/CFDictionary.h"

#include <unordered_map>
#include <utility>

#include "core/CFObject.h"

// Entries stay in the order their keys were first set, so a written file keeps the order it was
// read in; a hash index over them keeps lookups constant-time for the preference files that grow
// to tens of thousands of entries. A removed entry leaves a hole that later compaction closes.
struct CFDictionaryObject : CFObject {
  explicit CFDictionaryObject(bool isMutable) : CFObject(kCFTypeIDDictionary), mutableDictionary(isMutable) {}
  ~CFDictionaryObject() override {
    for (auto& [k, v] : entries) {
      if (!k) continue;
      CFRelease(k);
      CFRelease(v);
    }
  }
  bool Equals(const CFObject& other) const override {
    const auto& o = static_cast<const CFDictionaryObject&>(other);
    if (Count() != o.Count()) return false;
    // With equal counts, one direction is enough: if each key here is found there, the other has
    // no extra keys. An absent key yields null, which never equals a stored value.
    for (auto& [k, v] : entries)
      if (k && !CFEqual(v, o.Find(k))) return false;
    return true;
  }
  // Equals ignores order, so the hash must too; the count does.
  CFHashCode Hash() const override { return Count(); }

  std::size_t Count() const { return index.size(); }

  // The result points into the index and holds only until that item is erased or the index is
  // rebuilt.
  std::size_t* Slot(CFTypeRef key) {
    auto [first, last] = index.equal_range(CFHash(key));
    for (auto it = first; it != last; ++it)
      if (CFEqual(entries[it->second].first, key)) return &it->second;
    return nullptr;
  }
  CFTypeRef Find(CFTypeRef key) const {
    // Slot changes nothing itself, so the cast merely lets const lookups share it.
    const std::size_t* slot = const_cast<CFDictionaryObject*>(this)->Slot(key);
    return slot ? entries[*slot].second : nullptr;
  }

  // Takes over one reference to each.
  void Append(CFTypeRef key, CFTypeRef value) {
    // The position is taken before the pair is added, when size() is still the index it will get.
    index.emplace(CFHash(key), entries.size());
    entries.emplace_back(key, value);
  }

  void Remove(CFTypeRef key) {
    auto [first, last] = index.equal_range(CFHash(key));
    for (auto it = first; it != last; ++it) {
      auto& entry = entries[it->second];
      if (!CFEqual(entry.first, key)) continue;
      // The key passed in may be this very object, so it must not be read after this release; the
      // return below ends the loop.
      CFRelease(entry.first);
      CFRelease(entry.second);
      entry = {nullptr, nullptr};
      index.erase(it);
      // With 17 slots, 17 / 2 is 8, so compaction starts when 7 live entries remain. Tables of 16
      // slots or fewer keep their holes.
      if (entries.size() > 16 && index.size() < entries.size() / 2) Compact();
      return;
    }
  }

  void Compact() {
    std::vector<std::pair<CFTypeRef, CFTypeRef>> kept;
    kept.reserve(index.size());
    // Positions shift as holes close, so the index is rebuilt: in A, hole, C, the last moves from
    // 2 to 1. The references move along with the pairs, so no counts change.
    index.clear();
    for (auto& entry : entries) {
      if (!entry.first) continue;
      index.emplace(CFHash(entry.first), kept.size());
      kept.push_back(entry);
    }
    entries = std::move(kept);
  }

  const bool mutableDictionary;
  // A removed entry is {null, null} until the next compaction.
  std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
  std::unordered_multimap<CFHashCode, std::size_t> index;
};

namespace {
const CFDictionaryObject* AsDictionary(CFDictionaryRef d) { return CFCast<CFDictionaryObject>(d, kCFTypeIDDictionary); }

// A null source or one of another kind gives an empty dictionary. Holes are not copied, and the
// order is kept.
CFDictionaryObject* Copy(CFDictionaryRef source, bool isMutable) {
  auto* d = new CFDictionaryObject(isMutable);
  if (const auto* s = AsDictionary(source)) {
    d->entries.reserve(s->Count());
    d->index.reserve(s->Count());
    for (auto& [k, v] : s->entries)
      if (k) d->Append(CFRetain(k), CFRetain(v));
  }
  return d;
}

bool IsMutable(CFMutableDictionaryRef d) { return d && d->typeID == kCFTypeIDDictionary && d->mutableDictionary; }
}  // namespace

CFTypeID CFDictionaryGetTypeID() { return kCFTypeIDDictionary; }
CFMutableDictionaryRef CFDictionaryCreateMutable() { return new CFDictionaryObject(true); }
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFDictionaryRef dictionary) { return Copy(dictionary, true); }
CFDictionaryRef CFDictionaryCreateCopy(CFDictionaryRef dictionary) { return Copy(dictionary, false); }

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
  const auto* d = AsDictionary(dictionary);
  return d ? CFIndex(d->Count()) : 0;
}

CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFTypeRef key) {
  const auto* d = AsDictionary(dictionary);
  return d && key ? d->Find(key) : nullptr;
}

bool CFDictionaryContainsKey(CFDictionaryRef dictionary, CFTypeRef key) {
  // Works as a presence test because null values are never stored.
  return CFDictionaryGetValue(dictionary, key) != nullptr;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value) {
  if (!IsMutable(dictionary) || !key || !value) return;
  if (std::size_t* slot = dictionary->Slot(key)) {
    CFTypeRef& stored = dictionary->entries[*slot].second;
    // Retained first, because value may be the object already stored. The entry keeps its original
    // key and place.
    CFRetain(value);
    CFRelease(stored);
    stored = value;
    return;
  }
  // The key is retained, not copied, so its value must not change while it is here: the index
  // keeps the hash it had now.
  dictionary->Append(CFRetain(key), CFRetain(value));
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, CFTypeRef key) {
  if (!IsMutable(dictionary) || !key) return;
  dictionary->Remove(key);
}

std::vector<CFTypeRef> CFDictionaryGetKeys(CFDictionaryRef dictionary) {
  std::vector<CFTypeRef> keys;
  if (const auto* d = AsDictionary(dictionary)) {
    keys.reserve(d->Count());
    for (auto& [k, v] : d->entries)
      if (k) keys.push_back(k);
  }
  return keys;
}
