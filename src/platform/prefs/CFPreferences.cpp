#include "prefs/CFPreferences.h"

#include <algorithm>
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

// A change not yet written. A null value removes the key.
struct Change {
  CFRef<CFStringRef> key;
  CFRef<CFTypeRef> value;
  // The key's value in the file as read (null: it had none), so a save can tell whether the
  // change changes the file at all.
  CFRef<CFTypeRef> before;
};

struct Domain {
  // What CopyValue answers: the file as last read, with the pending changes applied.
  CFRef<CFMutableDictionaryRef> values;
  // In the order made.
  std::vector<Change> pending;
  // The file as values was read from it or last written: while the file keeps this identity, a
  // save writes values as they are and a synchronize has nothing to read again.
  StoreFileIdentity file;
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
  if (!IsString(key)) return false;
  // The units are checked where they are, without making the UTF-8: no NUL, no unpaired surrogate.
  const std::u16string units = CFStringGetUTF16(static_cast<CFStringRef>(key));
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

std::string HostName() {
  std::string name;
  return SystemGetHostName(name) ? name : "localhost";
}

// A place worked out, with what it was worked out from: the arguments (the application as given),
// where the scope's stores begin and the host name. A dialog names the same few domains hundreds
// of times, and each name costs a handful of paths built; while its inputs stay the same, a place
// is the same.
struct Place {
  CFRef<CFStringRef> applicationID;
  StoreScope scope;
  bool byHost;
  StoreRootPath root;
  std::string host;
  std::optional<Location> location;
};
std::mutex placesLock;
std::vector<Place> places;

bool SameRoot(const StoreRootPath& a, const StoreRootPath& b) { return a.root == b.root && a.below == b.below; }

std::optional<Location> WorkOutLocation(CFStringRef applicationID, StoreScope scope, bool byHost,
                                        const StoreRootPath& root, const std::string& host) {
  // Encoded names never begin with '.', so the global domain cannot meet an application's.
  std::string application;
  if (CFEqual(applicationID, kCFPreferencesAnyApplication))
    application = ".GlobalPreferences";
  else if (CFEqual(applicationID, kCFPreferencesCurrentApplication))
    application = StoreFileNameComponent(program_invocation_short_name);
  else
    application = StoreFileNameComponent(CFStringGetUTF8(applicationID));
  if (application.empty() || root.root.empty()) return std::nullopt;

  Location location;
  std::string directory = StoreDirectoryAt(root, "preferences");
  if (byHost) {
    directory += "/ByHost";
    application += "." + StoreFileNameComponent(host);
  }
  location.name = application + ".plist";
  location.file = directory + "/" + location.name;
  location.byHost = byHost;
  location.fileMode = StoreFileMode(scope);
  location.scope = scope;
  return location;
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

  StoreRootPath root = StoreScopeRoot(scope);
  std::string host = byHost ? HostName() : std::string();
  std::lock_guard<std::mutex> guard(placesLock);
  for (const Place& known : places)
    if (known.scope == scope && known.byHost == byHost && known.host == host && SameRoot(known.root, root) &&
        CFEqual(known.applicationID.get(), applicationID))
      return known.location;
  std::optional<Location> location = WorkOutLocation(applicationID, scope, byHost, root, host);
  // Application IDs are a program's few constants; a caller making up new ones does not grow the
  // list without end.
  if (places.size() >= 16) places.erase(places.begin());
  places.push_back({CFRef<CFStringRef>(CFStringCreateCopy(applicationID)), scope, byHost, std::move(root),
                    std::move(host), location});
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
// *identity is what was read, and says nothing (matches no later state) unless the file was read
// whole or is missing.
CFRef<CFMutableDictionaryRef> ReadStored(const StoreFileRef& file, bool locked, bool* unusable,
                                         StoreFileIdentity* identity) {
  *unusable = false;
  std::string bytes;
  StoreReadResult read = StoreReadFile(file.folder, file.name, bytes, StoreReadAccess::Anyone, identity);
  if (read == StoreReadResult::Missing) return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
  if (read == StoreReadResult::Unreadable || read == StoreReadResult::Refused) {
    *unusable = true;
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
  }
  if (read == StoreReadResult::Read) {
    CFRef<CFTypeRef> stored(CFPropertyListCreateFromBytes(bytes.data(), bytes.size(), nullptr));
    // The list's own dictionary is mutable and ours alone: no copy of what may be thousands of
    // entries.
    if (stored && CFGetTypeID(stored.get()) == CFDictionaryGetTypeID())
      return CFRef<CFMutableDictionaryRef>(
          static_cast<CFMutableDictionaryRef>(const_cast<void*>(static_cast<const void*>(stored.release()))));
  }
  *identity = StoreFileIdentity{};
  *unusable = !(locked && StoreSetFileAside(file.folder, file.name));
  return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
}

// Reads the file, under its lock when that is free at once (a dialog that only reads is never
// held up by another process), when the directory is there; nothing is created for a read.
CFRef<CFMutableDictionaryRef> Refresh(const Location& location, StoreFileIdentity* identity) {
  bool unusable = false;
  StoreFolder folder = OpenFolder(location, StoreFolderOpen::Existing);
  if (!folder.opened()) {
    *identity = StoreIdentifyFile(folder, location.name);  // of no file
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
  }
  // The shared files of anyone who is not an administrator are read, never written: not even a
  // lock file is made for them, nor a damaged file set aside.
  const bool writable = StoreScopeWritable(location.scope);
  StoreLock lock(folder, location.name + ".lock", location.fileMode, writable, StoreLockWait::TryOnce);
  const bool locked = lock.held() && writable;
  return ReadStored(StoreFollowOwnLink(std::move(folder), location.name), locked, &unusable, identity);
}

// The file's identity now, where a save would write it.
StoreFileIdentity IdentifyStored(const Location& location) {
  const StoreFileRef file = StoreFollowOwnLink(OpenFolder(location, StoreFolderOpen::Existing), location.name);
  return StoreIdentifyFile(file.folder, file.name);
}

void ApplyPending(CFMutableDictionaryRef values, const Domain& domain) {
  for (const Change& change : domain.pending) {
    if (change.value)
      CFDictionarySetValue(values, change.key.get(), change.value.get());
    else
      CFDictionaryRemoveValue(values, change.key.get());
  }
}

bool SameValue(CFTypeRef a, CFTypeRef b) { return a == b || (a && b && CFEqual(a, b)); }

Domain& Open(const Location& location) {
  auto [it, added] = domains.try_emplace(location.file);
  if (added) it->second.values = Refresh(location, &it->second.file);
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

  std::lock_guard<std::mutex> guard(domainsLock);
  Domain& domain = Open(*location);
  CFRef<CFTypeRef> copy;
  if (value) {
    // A value equal to the one held is that one again: a comparison, not a copy through the
    // list's form. What the store holds is already such a copy, and only a storable value can
    // equal it.
    if (CFTypeRef held = CFDictionaryGetValue(domain.values.get(), key); held && CFEqual(held, value))
      copy = CFRef<CFTypeRef>::Retain(held);
    else
      copy = PropertyListCopy(value);
    if (!copy) return;
  }
  CFRef<CFStringRef> ownKey(CFStringCreateCopy(key));
  Change* change = nullptr;
  for (Change& made : domain.pending)
    if (CFEqual(made.key.get(), ownKey.get())) change = &made;
  if (!change) {
    change = &domain.pending.emplace_back();
    change->key = ownKey;
    change->before = CFRef<CFTypeRef>::Retain(CFDictionaryGetValue(domain.values.get(), ownKey.get()));
  }
  if (copy)
    CFDictionarySetValue(domain.values.get(), ownKey.get(), copy.get());
  else
    CFDictionaryRemoveValue(domain.values.get(), ownKey.get());
  change->value = std::move(copy);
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
    // Another dialog's save replaces the file, so an unchanged identity means nothing new to read.
    if (!StoreFileUnchanged(domain.file, IdentifyStored(location))) domain.values = Refresh(location, &domain.file);
    return true;
  }
  // Changes that give each key the value the file held leave the file as it is while nobody has
  // written it since: nothing is written, so neither the right to change the scope nor the lock
  // is needed.
  const bool noneChanges = std::all_of(domain.pending.begin(), domain.pending.end(), [](const Change& change) {
    return SameValue(change.before.get(), change.value.get());
  });
  if (noneChanges && StoreFileUnchanged(domain.file, IdentifyStored(location))) {
    domain.pending.clear();
    return true;
  }
  if (!StoreScopeWritable(location.scope)) return false;
  StoreFolder folder = OpenFolder(location, StoreFolderOpen::Create);
  if (!folder.opened()) return false;
  StoreLock lock(folder, location.name + ".lock", location.fileMode);
  if (!lock.held()) return false;
  const StoreFileRef file = StoreFollowOwnLink(std::move(folder), location.name);
  StoreRemoveStaleTemporaries(file.folder, file.name);
  StoreFileIdentity identity = StoreIdentifyFile(file.folder, file.name);
  CFRef<CFMutableDictionaryRef> merged;
  bool changed = false;
  if (StoreFileUnchanged(domain.file, identity)) {
    // Nobody has written the file since it was read: the values are the file with the changes.
    merged = domain.values;
    for (const Change& change : domain.pending)
      changed = changed || !SameValue(change.before.get(), change.value.get());
  } else {
    bool unusable = false;
    merged = ReadStored(file, true, &unusable, &identity);
    if (unusable) {
      StoreNoteFailure(file.folder.PathOf(file.name) + ": cannot be used now; the values were not saved");
      return false;
    }
    for (const Change& change : domain.pending)
      changed = changed || !SameValue(CFDictionaryGetValue(merged.get(), change.key.get()), change.value.get());
    ApplyPending(merged.get(), domain);
  }
  // A print with the values of the last one changes nothing, so nothing is written.
  if (changed) {
    std::string xml;
    if (!CFPropertyListWriteXML(merged.get(), xml) || !StoreReplaceFile(file.folder, file.name, xml, location.fileMode))
      return false;
    identity = StoreIdentifyFile(file.folder, file.name);
  }
  domain.values = std::move(merged);
  domain.file = identity;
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
