#include "prefs/CFPreferences.h"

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
  // The domains' key: the file's path as the setting places it.
  std::string file;
  // The file's name in its folder, "preferences" or "preferences/ByHost" of the scope.
  std::string name;
  bool byHost;
  // The current user's files are private; the shared ones must stay readable by every user.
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
// Open batches, and the domains synchronized inside them, written when the outermost one ends.
int batchDepth = 0;
std::map<std::string, Location> batched;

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
  std::string directory = StoreDirectory(scope, "preferences");
  if (directory.empty()) return std::nullopt;
  if (byHost) {
    directory += "/ByHost";
    application += "." + StoreFileNameComponent(HostName());
  }
  location.name = application + ".plist";
  location.file = directory + "/" + location.name;
  location.byHost = byHost;
  location.fileMode = StoreFileMode(scope);
  location.scope = scope;
  return location;
}

StoreFolder OpenFolder(const Location& location, StoreFolderOpen how) {
  if (location.byHost) return StoreOpenFolder(location.scope, {"preferences", "ByHost"}, how);
  return StoreOpenFolder(location.scope, {"preferences"}, how);
}

// The file's dictionary. A file that is damaged or not a dictionary counts as empty; with the lock
// held it is set aside, and *unusable tells whether such a file is still in the way. A file that
// cannot be read now (its mode, an I/O error) also counts as empty and stays in the way untouched:
// its values are missing from this dialog, not lost.
CFRef<CFMutableDictionaryRef> ReadStored(const StoreFileRef& file, bool locked, bool* unusable) {
  *unusable = false;
  std::string bytes;
  StoreReadResult read = StoreReadFile(file.folder, file.name, bytes);
  if (read == StoreReadResult::Missing) return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
  if (read == StoreReadResult::Unreadable || read == StoreReadResult::Refused) {
    *unusable = true;
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
  }
  if (read == StoreReadResult::Read) {
    CFRef<CFTypeRef> stored(CFPropertyListCreateFromBytes(bytes.data(), bytes.size(), nullptr));
    if (stored && CFGetTypeID(stored.get()) == CFDictionaryGetTypeID())
      return CFRef<CFMutableDictionaryRef>(
          CFDictionaryCreateMutableCopy(static_cast<CFDictionaryRef>(stored.get())));
  }
  *unusable = !(locked && StoreSetFileAside(file.folder, file.name));
  return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
}

// Reads the file, under its lock when that is free at once (a dialog that only reads is never
// held up by another process), when the directory is there; nothing is created for a read.
CFRef<CFMutableDictionaryRef> Refresh(const Location& location) {
  bool unusable = false;
  StoreFolder folder = OpenFolder(location, StoreFolderOpen::Existing);
  if (!folder.opened()) return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
  // The shared files of anyone who is not an administrator are read, never written: not even a
  // lock file is made for them, nor a damaged file set aside.
  const bool writable = StoreScopeWritable(location.scope);
  StoreLock lock(folder, location.name + ".lock", location.fileMode, writable, StoreLockWait::TryOnce);
  const bool locked = lock.held() && writable;
  return ReadStored(StoreFollowOwnLink(std::move(folder), location.name), locked, &unusable);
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

namespace {

// Merges the domain's changes into its file under the lock and writes the file, unless the merge
// leaves it as it was.
bool SaveDomain(const Location& location, Domain& domain) {
  if (domain.pending.empty()) {
    domain.values = Refresh(location);
    return true;
  }
  if (!StoreScopeWritable(location.scope)) return false;
  StoreFolder folder = OpenFolder(location, StoreFolderOpen::Create);
  if (!folder.opened()) return false;
  StoreLock lock(folder, location.name + ".lock", location.fileMode);
  if (!lock.held()) return false;
  const StoreFileRef file = StoreFollowOwnLink(std::move(folder), location.name);
  StoreRemoveStaleTemporaries(file.folder, file.name);
  bool unusable = false;
  CFRef<CFMutableDictionaryRef> merged = ReadStored(file, true, &unusable);
  if (unusable) {
    StoreNoteFailure(file.folder.PathOf(file.name) + ": cannot be used now; the values were not saved");
    return false;
  }
  CFRef<CFDictionaryRef> stored(CFDictionaryCreateCopy(merged.get()));
  ApplyPending(merged.get(), domain);
  // A print with the values of the last one changes nothing, so nothing is written.
  if (!CFEqual(stored.get(), merged.get())) {
    std::string xml;
    if (!CFPropertyListWriteXML(merged.get(), xml) || !StoreReplaceFile(file.folder, file.name, xml, location.fileMode))
      return false;
  }
  domain.values = std::move(merged);
  domain.pending.clear();
  return true;
}

}  // namespace

bool CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName) {
  auto location = Locate(applicationID, userName, hostName);
  if (!location) return false;
  std::lock_guard<std::mutex> guard(domainsLock);
  Domain& domain = Open(*location);
  if (batchDepth > 0) {
    batched.try_emplace(location->file, *location);
    return true;
  }
  return SaveDomain(*location, domain);
}

void CFPreferencesBeginBatch() {
  std::lock_guard<std::mutex> guard(domainsLock);
  ++batchDepth;
}

bool CFPreferencesEndBatch() {
  std::lock_guard<std::mutex> guard(domainsLock);
  if (batchDepth == 0 || --batchDepth > 0) return true;
  bool saved = true;
  for (auto& [file, location] : batched) saved = SaveDomain(location, Open(location)) && saved;
  batched.clear();
  return saved;
}
