// Reference-counted platform objects: the ownership rule every service of the platform layer
// follows. What a Create or Copy call returns, the caller releases with CFRelease; a Get returns a
// reference the caller does not own. Our own C++ code holds owned references in CFRef.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

using CFIndex = long;
using CFTypeID = unsigned long;
using CFHashCode = unsigned long;
using UniChar = std::uint16_t;
using OSStatus = std::int32_t;
using OSType = std::uint32_t;
using FourCharCode = std::uint32_t;

// Unused by every call of ours; kept so that entry points keep the argument lists the loader uses.
using CFAllocatorRef = const void*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

struct CFRange {
  CFIndex location;
  CFIndex length;
};
inline constexpr CFRange CFRangeMake(CFIndex location, CFIndex length) { return {location, length}; }

enum CFComparisonResult : CFIndex {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1,
};

// Any platform object; every kind converts to it implicitly.
using CFTypeRef = const void*;

// Retaining or releasing null does nothing.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
// Equal by value for strings, numbers, data, UUIDs, arrays and dictionaries; by identity otherwise.
// Two nulls are equal; null and an object are not.
bool CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef object);

// Builds a four-character code from its text, first character in the highest byte ('cntl').
constexpr FourCharCode FourCC(const char (&s)[5]) {
  return (FourCharCode(std::uint8_t(s[0])) << 24) | (FourCharCode(std::uint8_t(s[1])) << 16) |
         (FourCharCode(std::uint8_t(s[2])) << 8) | FourCharCode(std::uint8_t(s[3]));
}

// Owns one reference to a platform object and releases it when it goes.
template <class T>
class CFRef {
 public:
  CFRef() = default;
  // Takes over a reference the caller owns (the result of a Create or Copy call).
  explicit CFRef(T object) : object_(object) {}
  // Adds a reference of its own to an object the caller does not own (the result of a Get call).
  static CFRef Retain(T object) {
    if (object) CFRetain(object);
    return CFRef(object);
  }
  CFRef(const CFRef& other) : object_(other.object_) {
    if (object_) CFRetain(object_);
  }
  CFRef(CFRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CFRef& operator=(CFRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~CFRef() {
    if (object_) CFRelease(object_);
  }

  T get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Gives the reference back to the caller, who now releases it.
  T release() { return std::exchange(object_, nullptr); }
  void reset(T object = nullptr) { CFRef(object).swap(*this); }
  // For out-parameters of Create and Copy calls: drops the current object first.
  T* out() {
    reset();
    return &object_;
  }
  void swap(CFRef& other) noexcept { std::swap(object_, other.object_); }

 private:
  T object_ = nullptr;
};
