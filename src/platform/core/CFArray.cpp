/*
 * Implements ordered arrays as a vector of raw pointers inside a reference-counted object. Whether
 * an array retains its elements is fixed at creation: stores go through Take, and removal and
 * destruction release under the same flag, so the two stay paired. Calls that read or change an
 * array first narrow the reference with AsArray or AsMutable, and quietly do nothing or return
 * zero or null when it is null, of another kind or, for changes, immutable. Growth is also checked
 * against the capacity by Full.
 */
#include "core/CFArray.h"

#include <vector>

#include "core/CFObject.h"

const CFArrayCallBacks kCFTypeArrayCallBacks = {true};

struct CFArrayObject : CFObject {
  CFArrayObject(bool retains, bool isMutable, CFIndex capacity)
      : CFObject(kCFTypeIDArray), retains(retains), mutableArray(isMutable), capacity(capacity) {}
  ~CFArrayObject() override {
    if (retains)
      for (const void* v : values) CFRelease(v);
  }

  // The cast relies on the caller having matched the kinds already. Elements compare by value only
  // when both arrays retain theirs; otherwise the pointers need not be objects, so their addresses
  // are compared.
  bool Equals(const CFObject& other) const override {
    const auto& o = static_cast<const CFArrayObject&>(other);
    if (values.size() != o.values.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      bool equal = retains && o.retains ? CFEqual(values[i], o.values[i]) : values[i] == o.values[i];
      if (!equal) return false;
    }
    return true;
  }
  // Equal arrays have equal counts, so this agrees with Equals. A mutable array's hash changes as
  // it grows or shrinks.
  CFHashCode Hash() const override { return values.size(); }

  const void* Take(const void* v) const { return retains ? CFRetain(v) : v; }

  const bool retains;
  const bool mutableArray;
  const CFIndex capacity;
  std::vector<const void*> values;
};

namespace {
const CFArrayObject* AsArray(CFArrayRef a) { return CFCast<CFArrayObject>(a, kCFTypeIDArray); }
CFArrayObject* AsMutable(CFMutableArrayRef a) {
  return a && a->typeID == kCFTypeIDArray && a->mutableArray ? a : nullptr;
}
// Capacity 0 never counts as full. With capacity 3, an element still goes in at size 2 and is
// refused at size 3.
bool Full(const CFArrayObject* a) { return a->capacity > 0 && CFIndex(a->values.size()) >= a->capacity; }
}  // namespace

CFTypeID CFArrayGetTypeID() { return kCFTypeIDArray; }

CFArrayRef CFArrayCreate(const void* const* values, CFIndex count, const CFArrayCallBacks* callBacks) {
  if (count < 0 || (count > 0 && !values)) return nullptr;
  auto* a = new CFArrayObject(callBacks && callBacks->retainsElements, false, 0);
  for (CFIndex i = 0; i < count; ++i) a->values.push_back(a->Take(values[i]));
  return a;
}

CFArrayRef CFArrayCreateCopy(CFArrayRef array) {
  const auto* src = AsArray(array);
  if (!src) return nullptr;
  auto* a = new CFArrayObject(src->retains, false, 0);
  for (const void* v : src->values) a->values.push_back(a->Take(v));
  return a;
}

CFMutableArrayRef CFArrayCreateMutable(CFIndex capacity, const CFArrayCallBacks* callBacks) {
  return new CFArrayObject(callBacks && callBacks->retainsElements, true, capacity < 0 ? 0 : capacity);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFIndex capacity, CFArrayRef array) {
  const auto* src = AsArray(array);
  // Without a usable source the result is an empty, retaining array rather than null.
  auto* a = new CFArrayObject(src ? src->retains : true, true, capacity < 0 ? 0 : capacity);
  if (src)
    for (const void* v : src->values) {
      // A capacity below the source's count keeps the leading elements: five elements into
      // capacity 2 leave the first two.
      if (Full(a)) break;
      a->values.push_back(a->Take(v));
    }
  return a;
}

CFIndex CFArrayGetCount(CFArrayRef array) {
  const auto* a = AsArray(array);
  return a ? CFIndex(a->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  const auto* a = AsArray(array);
  if (!a || index < 0 || index >= CFIndex(a->values.size())) return nullptr;
  return a->values[std::size_t(index)];
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
  auto* a = AsMutable(array);
  if (!a || Full(a)) return;
  a->values.push_back(a->Take(value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value) {
  auto* a = AsMutable(array);
  if (!a || Full(a) || index < 0 || index > CFIndex(a->values.size())) return;
  a->values.insert(a->values.begin() + index, a->Take(value));
}

void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value) {
  auto* a = AsMutable(array);
  if (!a || index < 0 || index > CFIndex(a->values.size())) return;
  // An index equal to the count appends, so the capacity applies here but not to a replacement.
  if (index == CFIndex(a->values.size())) return CFArrayAppendValue(array, value);
  const void* old = a->values[std::size_t(index)];
  // The new value is retained before the old one is released, so storing an element over itself
  // cannot drop its last reference.
  a->values[std::size_t(index)] = a->Take(value);
  if (a->retains) CFRelease(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index) {
  auto* a = AsMutable(array);
  if (!a || index < 0 || index >= CFIndex(a->values.size())) return;
  const void* old = a->values[std::size_t(index)];
  // The slot goes before the release, because the release may destroy the element and run its
  // destructor.
  a->values.erase(a->values.begin() + index);
  if (a->retains) CFRelease(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef array) {
  auto* a = AsMutable(array);
  if (!a) return;
  std::vector<const void*> old;
  // The array is already empty when the releases below run, so a destructor that reaches it sees
  // no dying elements.
  old.swap(a->values);
  if (a->retains)
    for (const void* v : old) CFRelease(v);
}
