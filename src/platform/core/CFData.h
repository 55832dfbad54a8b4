// Byte buffers.
#pragma once

#include "core/CFBase.h"

struct CFDataObject;
using CFDataRef = const CFDataObject*;
using CFMutableDataRef = CFDataObject*;

CFTypeID CFDataGetTypeID();
CFDataRef CFDataCreate(const std::uint8_t* bytes, CFIndex length);
CFMutableDataRef CFDataCreateMutable(CFIndex capacity);
CFIndex CFDataGetLength(CFDataRef data);
// Valid until the data changes or goes; null for empty data.
const std::uint8_t* CFDataGetBytePtr(CFDataRef data);
void CFDataAppendBytes(CFMutableDataRef data, const std::uint8_t* bytes, CFIndex length);
