/*
 * Keeps an absolute path and a folder flag in an immutable object. CFURLCreateWithFileSystemPath
 * drops trailing slashes, so "/Help/" and "/Help" give equal URLs, while "/" stays as it is.
 */
#include "bundle/CFURL.h"

#include <sys/stat.h>

#include "core/CFObject.h"

struct CFURLObject : CFObject {
  CFURLObject(std::string p, bool dir) : CFObject(kCFTypeIDURL), path(std::move(p)), directory(dir) {}
  // The folder flag takes no part in equality, and Hash uses the path alone too, so equal URLs
  // have equal hashes.
  bool Equals(const CFObject& other) const override { return path == static_cast<const CFURLObject&>(other).path; }
  CFHashCode Hash() const override { return std::hash<std::string>{}(path); }
  const std::string path;
  const bool directory;
};

CFTypeID CFURLGetTypeID() { return kCFTypeIDURL; }

CFURLRef CFURLCreateWithFileSystemPath(CFStringRef path, bool isDirectory) {
  std::string p = CFStringGetUTF8(path);
  if (p.empty() || p[0] != '/') return nullptr;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return new CFURLObject(std::move(p), isDirectory);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url) {
  const auto* u = CFCast<CFURLObject>(url, kCFTypeIDURL);
  return u ? CFStringCreateWithUTF8(u->path) : nullptr;
}

bool CFURLHasDirectoryPath(CFURLRef url) {
  const auto* u = CFCast<CFURLObject>(url, kCFTypeIDURL);
  return u && u->directory;
}

// Asks the file system at each call; on failure ref is left untouched.
bool CFURLGetFSRef(CFURLRef url, FSRef* ref) {
  const auto* u = CFCast<CFURLObject>(url, kCFTypeIDURL);
  struct stat st;
  if (!u || !ref || ::stat(u->path.c_str(), &st) != 0) return false;
  ref->path = u->path;
  return true;
}

std::string CFURLGetPath(CFURLRef url) {
  const auto* u = CFCast<CFURLObject>(url, kCFTypeIDURL);
  return u ? u->path : std::string();
}
