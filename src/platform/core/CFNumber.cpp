/*
 * Holds numbers as either a 64-bit integer or a double and converts between them and the C types a
 * caller names. CFNumberCreate widens its input into one of the two fields and sets isFloat, which
 * tells the other methods which field counts. CFNumberGetValue picks the C type and leaves the
 * conversion and its success result to Store. The two booleans are a separate object kind, created
 * once during static initialization and shared.
 */
#include "core/CFNumber.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/CFObject.h"

struct CFNumberObject : CFObject {
  CFNumberObject() : CFObject(kCFTypeIDNumber) {}
  bool Equals(const CFObject& other) const override {
    const auto& o = static_cast<const CFNumberObject&>(other);
    // One floating operand moves the comparison to double. Two integers stay integers, since a
    // double cannot tell 2^53 from 2^53 + 1.
    if (isFloat || o.isFloat) return AsDouble() == o.AsDouble();
    return integer == o.integer;
  }
  // Equal numbers hash alike, so 2 and 2.0 find each other as dictionary keys.
  CFHashCode Hash() const override {
    if (!isFloat) return CFHashCode(integer);
    // Whole values take the hash of the equal integer. The bounds sit just inside the 64-bit range
    // (2^63 is about 9.22e18), so the cast is defined; infinity fails them, and NaN fails the
    // equality before them.
    if (std::trunc(real) == real && real >= -9.2e18 && real <= 9.2e18) return CFHashCode(std::int64_t(real));
    return std::hash<double>{}(real);
  }
  double AsDouble() const { return isFloat ? real : double(integer); }

  bool isFloat = false;
  std::int64_t integer = 0;
  double real = 0;
};

struct CFBooleanObject : CFObject {
  explicit CFBooleanObject(bool v) : CFObject(kCFTypeIDBoolean), value(v) { immortal = true; }
  bool Equals(const CFObject& other) const override {
    return value == static_cast<const CFBooleanObject&>(other).value;
  }
  CFHashCode Hash() const override { return value; }
  const bool value;
};

CFTypeID CFNumberGetTypeID() { return kCFTypeIDNumber; }

// The pointer must lead to a value of exactly the C type that type names, because it is read
// through that type. The value is copied, so the pointer need not outlive the call. An unknown
// type gives null.
CFNumberRef CFNumberCreate(CFNumberType type, const void* value) {
  if (!value) return nullptr;
  auto* n = new CFNumberObject();
  switch (type) {
    case kCFNumberSInt8Type: n->integer = *static_cast<const std::int8_t*>(value); break;
    case kCFNumberSInt16Type: n->integer = *static_cast<const std::int16_t*>(value); break;
    case kCFNumberSInt32Type: n->integer = *static_cast<const std::int32_t*>(value); break;
    case kCFNumberIntType: n->integer = *static_cast<const int*>(value); break;
    case kCFNumberLongType: n->integer = *static_cast<const long*>(value); break;
    case kCFNumberCFIndexType: n->integer = *static_cast<const CFIndex*>(value); break;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType: n->integer = *static_cast<const std::int64_t*>(value); break;
    case kCFNumberFloat32Type:
      n->isFloat = true;
      n->real = *static_cast<const float*>(value);
      break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
      n->isFloat = true;
      n->real = *static_cast<const double*>(value);
      break;
    default: delete n; return nullptr;
  }
  return n;
}

bool CFNumberIsFloatType(CFNumberRef number) {
  const auto* n = CFCast<CFNumberObject>(number, kCFTypeIDNumber);
  return n && n->isFloat;
}

namespace {
// Writes the number to out as T. The copy goes through memcpy, so out needs sizeof(T) bytes but no
// particular alignment.
template <class T>
bool Store(const CFNumberObject& n, void* out) {
  if constexpr (std::is_floating_point_v<T>) {
    T v = T(n.AsDouble());
    std::memcpy(out, &v, sizeof v);
    return n.isFloat || double(v) == double(n.integer);
  } else {
    if (n.isFloat) {
      double d = n.real;
      // The largest 64-bit integer rounds up to 2^63 as a double, so the top bound is the
      // exactly representable -min, excluded; converting 2^63 itself would be undefined.
      static_assert(std::is_signed_v<T>);
      bool fits =
          std::isfinite(d) && d >= double(std::numeric_limits<T>::min()) && d < -double(std::numeric_limits<T>::min());
      // Values out of range, infinities and NaN store 0. For an 8-bit T, 127.5 passes the bounds,
      // stores 127 and returns false because the fraction is lost; 200.0 stores 0 and returns
      // false.
      T v = fits ? T(d) : T(0);
      std::memcpy(out, &v, sizeof v);
      return fits && double(v) == d;
    }
    // Narrowing keeps the low bits, and comparing back reveals the loss: 300 as an 8-bit integer
    // stores 44 and returns false.
    T v = T(n.integer);
    std::memcpy(out, &v, sizeof v);
    return std::int64_t(v) == n.integer;
  }
}
}  // namespace

// A null argument, an object of another kind or an unknown type returns false and leaves value
// unwritten.
bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
  const auto* n = CFCast<CFNumberObject>(number, kCFTypeIDNumber);
  if (!n || !value) return false;
  switch (type) {
    case kCFNumberSInt8Type: return Store<std::int8_t>(*n, value);
    case kCFNumberSInt16Type: return Store<std::int16_t>(*n, value);
    case kCFNumberSInt32Type: return Store<std::int32_t>(*n, value);
    case kCFNumberIntType: return Store<int>(*n, value);
    case kCFNumberLongType: return Store<long>(*n, value);
    case kCFNumberCFIndexType: return Store<CFIndex>(*n, value);
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType: return Store<std::int64_t>(*n, value);
    case kCFNumberFloat32Type: return Store<float>(*n, value);
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType: return Store<double>(*n, value);
    default: return false;
  }
}

CFTypeID CFBooleanGetTypeID() { return kCFTypeIDBoolean; }
const CFBooleanRef kCFBooleanTrue = new CFBooleanObject(true);
const CFBooleanRef kCFBooleanFalse = new CFBooleanObject(false);
// Null and objects of other kinds read as false, even a number holding 1.
bool CFBooleanGetValue(CFBooleanRef boolean) {
  const auto* b = CFCast<CFBooleanObject>(boolean, kCFTypeIDBoolean);
  return b && b->value;
}
