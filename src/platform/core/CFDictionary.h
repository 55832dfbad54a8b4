// Dictionaries of platform objects, keyed by value (CFEqual, CFHash). Keys and values are retained.
#pragma once

#include <vector>

#include "core/CFBase.h"

struct CFDictionaryObject;
using CFDictionaryRef = const CFDictionaryObject*;
using CFMutableDictionaryRef = CFDictionaryObject*;

CFTypeID CFDictionaryGetTypeID();
CFMutableDictionaryRef CFDictionaryCreateMutable();
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFDictionaryRef dictionary);
CFDictionaryRef CFDictionaryCreateCopy(CFDictionaryRef dictionary);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// Null when the key is absent.
CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFTypeRef key);
bool CFDictionaryContainsKey(CFDictionaryRef dictionary, CFTypeRef key);
// Null values are refused.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, CFTypeRef key);
// Keys in the order they were first set; the dictionary still owns them.
std::vector<CFTypeRef> CFDictionaryGetKeys(CFDictionaryRef dictionary);
