#include "prefs/CFPreferences.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/CFDictionary.h"
#include "plist/PropertyList.h"
#include "stores/StoreFiles.h"
#include "stores/StoreRoot.h"
#include "system/HostName.h"

const CFStringRef kCFPreferencesAnyApplication = CFSTR("kCFPreferencesAnyApplication");
const CFStringRef kCFPreferencesCurrentApplication = CFSTR("kCFPreferencesCurrentApplication");
const CFStringRef kCFPreferencesCurrentUser = CFSTR("kCFPreferencesCurrentUser");
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
const CFStringRef kCFPreferencesAnyHost = CFSTR("kCFPreferencesAnyHost");

namespace {

struct Location {
  std::string directory;
  std::string file;
  // The current user's files are private; the shared ones must stay readable by every user.
  mode_t directoryMode;
  mode_t fileMode;
  StoreScope scope;
};

struct Domain {
  // What CopyValue answers: the file as last read, with the pending changes applied.
  CFRef<CFMutableDictionaryRef> values;
  // Changes not yet written, in the order made; a null value removes its key.
  std::vector<std::pair<CFRef<CFStringRef>, CFRef<CFTypeRef>>> pending;
};

std::mutex domainsLock;
// Keyed by file path, so a changed store root simply names other domains.
std::map<std::string, Domain> domains;

bool IsString(CFTypeRef object) { return object && CFGetTypeID(object) == CFStringGetTypeID(); }

// A key the file can hold: one that stays itself as UTF-8 without NULs. Any other would keep every
// later write of its domain from succeeding.
bool IsStorableKey(CFTypeRef key) {
  std::string utf8;
  return IsString(key) && UTF16ToUTF8(CFStringGetUTF16(static_cast<CFStringRef>(key)), utf8) &&
         utf8.find('\0') == std::string::npos;
}

std::string HostName() {
  std::string name;
  return SystemGetHostName(name) ? name : "localhost";
}

std::optional<Location> Locate(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName) {
  if (!IsString(applicationID) || !IsString(userName) || !IsString(hostName)) return std::nullopt;
  StoreScope scope;
  if (CFEqual(userName, kCFPreferencesCurrentUser))
    scope = StoreScope::CurrentUser;
  else if (CFEqual(userName, kCFPreferencesAnyUser))
    scope = StoreScope::AnyUser;
  else
    return std::nullopt;
  bool byHost;
  if (CFEqual(hostName, kCFPreferencesCurrentHost))
    byHost = true;
  else if (CFEqual(hostName, kCFPreferencesAnyHost))
    byHost = false;
  else
    return std::nullopt;

  // Encoded names never begin with '.', so the global domain cannot meet an application's.
  std::string application;
  if (CFEqual(applicationID, kCFPreferencesAnyApplication))
    application = ".GlobalPreferences";
  else if (CFEqual(applicationID, kCFPreferencesCurrentApplication))
    application = StoreFileNameComponent(program_invocation_short_name);
  else
    application = StoreFileNameComponent(CFStringGetUTF8(applicationID));
  if (application.empty()) return std::nullopt;

  Location location;
  location.directory = StoreDirectory(scope, "preferences");
  if (location.directory.empty()) return std::nullopt;
  if (byHost) {
    location.directory += "/ByHost";
    application += "." + StoreFileNameComponent(HostName());
  }
  location.file = location.directory + "/" + application + ".plist";
  location.directoryMode = StoreDirectoryMode(scope);
  location.fileMode = StoreFileMode(scope);
  location.scope = scope;
  return location;
}

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file's dictionary. A file that cannot be read or is not a dictionary counts as empty; with
// the lock held it is set aside, and *unusable tells whether a damaged file is still in the way.
CFRef<CFMutableDictionaryRef> ReadStored(const std::string& file, bool locked, bool* unusable) {
  *unusable = false;
  std::string bytes;
  StoreReadResult read = StoreReadFile(file, bytes);
  if (read == StoreReadResult::Missing) return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
  if (read == StoreReadResult::Read) {
    CFRef<CFTypeRef> stored(CFPropertyListCreateFromBytes(bytes.data(), bytes.size(), nullptr));
    if (stored && CFGetTypeID(stored.get()) == CFDictionaryGetTypeID())
      return CFRef<CFMutableDictionaryRef>(
          CFDictionaryCreateMutableCopy(static_cast<CFDictionaryRef>(stored.get())));
  }
  *unusable = !(locked && StoreSetFileAside(file));
  return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
}

// Reads the file under its lock when the directory is there; nothing is created for a read.
CFRef<CFMutableDictionaryRef> Refresh(const Location& location) {
  bool unusable = false;
  if (!DirectoryExists(location.directory)) return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
  // The shared files of anyone who is not an administrator are read, never written: not even a
  // lock file is made for them, nor a damaged file set aside.
  const bool writable = StoreScopeWritable(location.scope);
  StoreLock lock(location.file + ".lock", location.fileMode, writable);
  return ReadStored(location.file, lock.held() && writable, &unusable);
}

void ApplyPending(CFMutableDictionaryRef values, const Domain& domain) {
  for (auto& [key, value] : domain.pending) {
    if (value)
      CFDictionarySetValue(values, key.get(), value.get());
    else
      CFDictionaryRemoveValue(values, key.get());
  }
}

Domain& Open(const Location& location) {
  auto [it, added] = domains.try_emplace(location.file);
  if (added) it->second.values = Refresh(location);
  return it->second;
}

// Values are copied through their property-list form: the stored value cannot change behind the
// store's back, and what could not be written to the file is refused at once.
CFRef<CFTypeRef> PropertyListCopy(CFTypeRef value) {
  std::string xml;
  if (!CFPropertyListWriteXML(value, xml)) return CFRef<CFTypeRef>();
  return CFRef<CFTypeRef>(CFPropertyListCreateFromBytes(xml.data(), xml.size(), nullptr));
}

}  // namespace

void CFPreferencesSetValue(CFStringRef key, CFTypeRef value, CFStringRef applicationID, CFStringRef userName,
                           CFStringRef hostName) {
  if (!IsStorableKey(key)) return;
  auto location = Locate(applicationID, userName, hostName);
  if (!location) return;
  CFRef<CFTypeRef> copy;
  if (value) {
    copy = PropertyListCopy(value);
    if (!copy) return;
  }
  CFRef<CFStringRef> ownKey(CFStringCreateCopy(key));

  std::lock_guard<std::mutex> guard(domainsLock);
  Domain& domain = Open(*location);
  if (copy)
    CFDictionarySetValue(domain.values.get(), ownKey.get(), copy.get());
  else
    CFDictionaryRemoveValue(domain.values.get(), ownKey.get());
  for (auto& change : domain.pending) {
    if (CFEqual(change.first.get(), ownKey.get())) {
      change.second = std::move(copy);
      return;
    }
  }
  domain.pending.emplace_back(std::move(ownKey), std::move(copy));
}

CFTypeRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName,
                                 CFStringRef hostName) {
  if (!IsString(key)) return nullptr;
  auto location = Locate(applicationID, userName, hostName);
  if (!location) return nullptr;
  std::lock_guard<std::mutex> guard(domainsLock);
  return CFRetain(CFDictionaryGetValue(Open(*location).values.get(), key));
}

bool CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName) {
  auto location = Locate(applicationID, userName, hostName);
  if (!location) return false;
  std::lock_guard<std::mutex> guard(domainsLock);
  Domain& domain = Open(*location);
  if (domain.pending.empty()) {
    domain.values = Refresh(*location);
    return true;
  }

  if (!StoreScopeWritable(location->scope) || !StoreMakeDirectories(location->directory, location->directoryMode))
    return false;
  StoreLock lock(location->file + ".lock", location->fileMode);
  if (!lock.held()) return false;
  bool unusable = false;
  CFRef<CFMutableDictionaryRef> merged = ReadStored(location->file, true, &unusable);
  if (unusable) return false;
  ApplyPending(merged.get(), domain);
  std::string xml;
  if (!CFPropertyListWriteXML(merged.get(), xml) || !StoreReplaceFile(location->file, xml, location->fileMode))
    return false;
  domain.values = std::move(merged);
  domain.pending.clear();
  return true;
}
