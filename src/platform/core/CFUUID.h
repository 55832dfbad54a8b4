// UUID objects, made from text or from 16 bytes and compared by value.
#pragma once

#include "core/CFString.h"

struct CFUUIDObject;
using CFUUIDRef = const CFUUIDObject*;

struct CFUUIDBytes {
  std::uint8_t byte[16];
};

CFTypeID CFUUIDGetTypeID();
// Accepts "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either case; null for anything else.
CFUUIDRef CFUUIDCreateFromString(CFStringRef text);
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFUUIDBytes bytes);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
// Upper-case text in the form above.
CFStringRef CFUUIDCreateString(CFUUIDRef uuid);
