// The object model behind CFBase.h, for the services of the platform layer that define object
// kinds of their own (bundles, plug-ins, hosts). Callers outside src/platform never include it.
#pragma once

#include <atomic>

#include "core/CFBase.h"

enum CFTypeIDValue : CFTypeID {
  kCFTypeIDString = 1,
  kCFTypeIDArray,
  kCFTypeIDDictionary,
  kCFTypeIDNumber,
  kCFTypeIDBoolean,
  kCFTypeIDData,
  kCFTypeIDUUID,
  kCFTypeIDDate,
  kCFTypeIDRunLoopSource,
  kCFTypeIDRunLoopTimer,
  kCFTypeIDBundle,
  kCFTypeIDPlugIn,
  kCFTypeIDHost,
  kCFTypeIDRunLoop,
  kCFTypeIDTimeZone,
  kCFTypeIDURL,
  kCFTypeIDPropertyListOther,
  kCFTypeIDFirstCustom = 64,
};

struct CFObject {
  explicit CFObject(CFTypeID type) : typeID(type) {}
  CFObject(const CFObject&) = delete;
  CFObject& operator=(const CFObject&) = delete;
  virtual ~CFObject() = default;

  virtual bool Equals(const CFObject& other) const { return this == &other; }
  virtual CFHashCode Hash() const { return CFHashCode(reinterpret_cast<std::uintptr_t>(this)); }

  const CFTypeID typeID;
  // Constants (CFSTR strings, the two booleans) are never freed.
  bool immortal = false;
  mutable std::atomic<long> retainCount{1};
};

// Every object kind derives from CFObject alone, so an object's address is its CFObject's.
inline const CFObject* CFObj(CFTypeRef object) { return static_cast<const CFObject*>(object); }

// Casts an object reference to its kind, or null when it is of another kind.
template <class T>
const T* CFCast(CFTypeRef object, CFTypeID type) {
  const CFObject* o = CFObj(object);
  return o && o->typeID == type ? static_cast<const T*>(o) : nullptr;
}
