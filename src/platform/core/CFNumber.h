// Numbers and the two booleans.
#pragma once

#include "core/CFBase.h"

struct CFNumberObject;
using CFNumberRef = const CFNumberObject*;
struct CFBooleanObject;
using CFBooleanRef = const CFBooleanObject*;

enum CFNumberType : CFIndex {
  kCFNumberSInt8Type = 1,
  kCFNumberSInt16Type = 2,
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat32Type = 5,
  kCFNumberFloat64Type = 6,
  kCFNumberIntType = 9,
  kCFNumberLongType = 10,
  kCFNumberLongLongType = 11,
  kCFNumberDoubleType = 13,
  kCFNumberCFIndexType = 14,
};

CFTypeID CFNumberGetTypeID();
CFNumberRef CFNumberCreate(CFNumberType type, const void* value);
bool CFNumberIsFloatType(CFNumberRef number);
// Converts to the requested type; false when the value does not fit exactly (it is still stored,
// truncated as a C conversion would).
bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

CFTypeID CFBooleanGetTypeID();
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
bool CFBooleanGetValue(CFBooleanRef boolean);
