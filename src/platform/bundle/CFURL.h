// File locations as the services hand them out: a bundle's folder, a resource inside it. Only
// file-system paths are needed, so a URL here is an absolute path and whether it names a folder.
#pragma once

#include <string>

#include "core/CFString.h"

struct CFURLObject;
using CFURLRef = const CFURLObject*;

CFTypeID CFURLGetTypeID();
// Null for an empty or relative path.
CFURLRef CFURLCreateWithFileSystemPath(CFStringRef path, bool isDirectory);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url);
bool CFURLHasDirectoryPath(CFURLRef url);

// A reference to a file that exists; what the help viewer takes to register a book.
struct FSRef {
  std::string path;
};
// False when the URL is null or nothing exists at its path.
bool CFURLGetFSRef(CFURLRef url, FSRef* ref);

// Convenience for our own C++ code: the path as UTF-8, "" for null.
std::string CFURLGetPath(CFURLRef url);
