// Property lists (XML or binary) to and from platform objects, through libplist. Strings,
// numbers, booleans, data, arrays and dictionaries with string keys make the round trip; dates
// and UIDs come back as opaque values that are written back unchanged. A text holding a NUL, or a
// tree nested deeper than 512 levels, makes the whole list unreadable.
#pragma once

#include <string>

#include "core/CFBase.h"

// A new object for the property list in the bytes, or null with a reason in *error. Its
// dictionaries and arrays are mutable, so a caller that owns the result may change them in place
// instead of copying them first.
CFTypeRef CFPropertyListCreateFromBytes(const char* bytes, std::size_t length, std::string* error);
// Reads a whole file; null with a reason naming the file in *error.
CFTypeRef CFPropertyListCreateFromFile(const std::string& path, std::string* error);
// The object as an XML property list; false for objects a property list cannot hold.
bool CFPropertyListWriteXML(CFTypeRef object, std::string& xml);
