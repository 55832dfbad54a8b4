// Bundles: a folder with an information dictionary (Contents/Info.plist), an executable
// (Contents/MacOS) and resources (Contents/Resources), some of them localized in <lang>.lproj
// folders. The host opens the bundles it offers; code inside a bundle finds its own by identifier.
#pragma once

#include <string>

#include "bundle/CFURL.h"
#include "core/CFDictionary.h"
#include "core/CFString.h"

struct CFBundleObject;
using CFBundleRef = CFBundleObject*;

CFTypeID CFBundleGetTypeID();

// Opens the bundle at a folder and makes it findable by its identifier while it lives. Opening a
// folder that is already open gives the same bundle again. Null when the folder or its
// Info.plist is missing or unreadable, or the information dictionary is not a dictionary.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// The same from a path, with a one-line reason naming the file when the bundle cannot be opened.
CFBundleRef CFBundleCreateWithPath(const std::string& path, std::string* error);

// An open bundle with that identifier, or null; the caller does not own it.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);

// The contents of Info.plist; the bundle owns it.
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
// Null when the key is absent; the bundle owns the value.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// Contents/MacOS/<CFBundleExecutable>; null when the bundle names none.
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);

// The resource name.type in subdirectory (null: the top level) of the resources, looked for in
// the chosen language's .lproj folder, then the development region's, then outside any .lproj.
// type may be null or empty when the name carries its own extension; a trailing "/" of
// subdirectory is ignored. Names and types with "/", or that are "." or "..", and subdirectories
// with "." or ".." parts, are refused (null).
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subdirectory);

// The translation of key in <table>.strings (null table: "Localizable") of the chosen language,
// then of the development region; otherwise value, or key itself when value is null or empty.
// Null only for a null bundle or key.
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef table);

// Chooses the language for every bundle ("ja", "ja_JP", "Japanese"), as a host's --lang does.
// Null or "" goes back to the environment (LC_ALL, LC_MESSAGES, LANG; "C" and "POSIX" choose
// the development region). False, and nothing changed, for a code that is not a plain name.
bool CFBundleSetPreferredLanguage(const char* code);
// The language code in effect ("" when none, i.e. the development region).
std::string CFBundleGetPreferredLanguage();
