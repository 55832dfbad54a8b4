// Ordered arrays. An array made with kCFTypeArrayCallBacks retains its elements and releases
// them when they leave; one made without callbacks holds plain pointers it never touches.
#pragma once

#include "core/CFBase.h"

struct CFArrayObject;
using CFArrayRef = const CFArrayObject*;
using CFMutableArrayRef = CFArrayObject*;

struct CFArrayCallBacks {
  bool retainsElements;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CFTypeID CFArrayGetTypeID();

CFArrayRef CFArrayCreate(const void* const* values, CFIndex count, const CFArrayCallBacks* callBacks);
CFArrayRef CFArrayCreateCopy(CFArrayRef array);
// capacity 0 means unbounded; appends past a nonzero capacity are refused.
CFMutableArrayRef CFArrayCreateMutable(CFIndex capacity, const CFArrayCallBacks* callBacks);
CFMutableArrayRef CFArrayCreateMutableCopy(CFIndex capacity, CFArrayRef array);

CFIndex CFArrayGetCount(CFArrayRef array);
// Null when the index is outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value);
void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value);
void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index);
void CFArrayRemoveAllValues(CFMutableArrayRef array);
