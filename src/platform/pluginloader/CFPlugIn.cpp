/*
 * Opens plug-in bundles, learns from their information dictionaries which factory functions they
 * offer for which types, and calls those functions to make instances. An opened plug-in goes on a
 * shared list that holds no references, and lookups by factory UUID search that list in opening
 * order. Instances are reported separately through the add and remove calls, and a plug-in with
 * live instances holds one reference to itself. When the last instance goes, that reference is
 * only queued; later create, find and unload calls drop it, which may unload the code. The shared
 * lists and counts have no lock here.
 */
#include "pluginloader/CFPlugIn.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "core/CFDictionary.h"
#include "core/CFObject.h"

namespace {

using UUIDKey = std::array<std::uint8_t, 16>;

// An array, unlike the plain byte struct, has == and <, so it can be compared directly and used as
// a map key.
UUIDKey KeyOf(CFUUIDRef uuid) {
  CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
  UUIDKey key;
  std::memcpy(key.data(), bytes.byte, key.size());
  return key;
}

// Answers false for null, for an object that is not a string and for text that does not parse as a
// UUID; key is then left unset.
bool KeyFromText(CFTypeRef text, UUIDKey& key) {
  if (!text || CFGetTypeID(text) != CFStringGetTypeID()) return false;
  CFRef<CFUUIDRef> uuid(CFUUIDCreateFromString(static_cast<CFStringRef>(text)));
  if (!uuid) return false;
  key = KeyOf(uuid.get());
  return true;
}

}  // namespace

// One opened bundle with its declared factories and its loaded code. Destroying it unloads the
// code, so whoever still runs functions from it needs a reference.
struct CFPlugInObject : CFObject {
  CFPlugInObject() : CFObject(kCFTypeIDPlugIn) {}
  ~CFPlugInObject() override;

  struct Factory {
    UUIDKey id;
    std::string function;
  };
  CFRef<CFBundleRef> bundle;
  // Null until dlopen succeeds, which lets the destructor run on a half-built object.
  void* handle = nullptr;
  std::vector<Factory> factories;
  // Type UUID to the factories listed for it. The listed ones are not checked against the
  // factories above, so lookups start from a declared factory and then ask Makes.
  std::map<UUIDKey, std::vector<UUIDKey>> types;
  // Instances of this plug-in's factories; while there are any, they hold one reference to it.
  long liveInstances = 0;

  const Factory* FindFactory(const UUIDKey& id) const {
    for (const auto& f : factories)
      if (f.id == id) return &f;
    return nullptr;
  }
  bool Makes(const UUIDKey& type, const UUIDKey& factory) const {
    auto found = types.find(type);
    return found != types.end() &&
           std::find(found->second.begin(), found->second.end(), factory) != found->second.end();
  }
};

namespace {

// Open plug-ins, not retained: one leaves the list when it goes, possibly during exit.
std::vector<CFPlugInObject*>& PlugIns() {
  // Allocated and never deleted, so a plug-in destroyed during exit still finds a valid list to
  // remove itself from.
  static auto* plugIns = new std::vector<CFPlugInObject*>();
  return *plugIns;
}

// Instances per factory UUID, whereas liveInstances adds up all the factories of one plug-in. A
// factory that no open plug-in declares is counted here too.
std::map<UUIDKey, CFIndex>& InstanceCounts() {
  static std::map<UUIDKey, CFIndex> counts;
  return counts;
}

// References held for instances that have all gone, released at the next safe moment.
std::vector<CFPlugInObject*>& PendingReleases() {
  static std::vector<CFPlugInObject*> pending;
  return pending;
}

// If two open plug-ins declare the same factory, the one opened first answers.
CFPlugInObject* Owner(const UUIDKey& factory) {
  for (CFPlugInObject* p : PlugIns())
    if (p->FindFactory(factory)) return p;
  return nullptr;
}

CFPlugInObject* AsPlugIn(CFPlugInRef plugIn) {
  return const_cast<CFPlugInObject*>(CFCast<CFPlugInObject>(plugIn, kCFTypeIDPlugIn));
}

void ReleasePending() {
  std::vector<CFPlugInObject*> pending;
  // The queue is emptied before anything is released: a release can unload a library, and its
  // termination code might queue another plug-in while this loop runs.
  pending.swap(PendingReleases());
  for (CFPlugInObject* p : pending) CFRelease(p);
}

// On failure p may be partly filled, so the caller has to discard it.
bool ReadDescription(CFPlugInObject* p, const std::string& plistPath, std::string* error) {
  CFTypeRef factories = CFBundleGetValueForInfoDictionaryKey(p->bundle.get(), CFSTR("CFPlugInFactories"));
  CFTypeRef types = CFBundleGetValueForInfoDictionaryKey(p->bundle.get(), CFSTR("CFPlugInTypes"));
  auto fail = [&](const char* why) {
    if (error) *error = plistPath + ": " + why;
    return false;
  };
  if (!factories || CFGetTypeID(factories) != CFDictionaryGetTypeID()) return fail("no CFPlugInFactories dictionary");
  if (!types || CFGetTypeID(types) != CFDictionaryGetTypeID()) return fail("no CFPlugInTypes dictionary");
  auto factoryDict = static_cast<CFDictionaryRef>(factories);
  for (CFTypeRef key : CFDictionaryGetKeys(factoryDict)) {
    CFTypeRef function = CFDictionaryGetValue(factoryDict, key);
    UUIDKey id;
    if (!KeyFromText(key, id) || CFGetTypeID(function) != CFStringGetTypeID())
      return fail("CFPlugInFactories holds an entry that is not a UUID and a function name");
    p->factories.push_back({id, CFStringGetUTF8(static_cast<CFStringRef>(function))});
  }
  auto typeDict = static_cast<CFDictionaryRef>(types);
  for (CFTypeRef key : CFDictionaryGetKeys(typeDict)) {
    CFTypeRef list = CFDictionaryGetValue(typeDict, key);
    UUIDKey type;
    if (!KeyFromText(key, type) || CFGetTypeID(list) != CFArrayGetTypeID())
      return fail("CFPlugInTypes holds an entry that is not a UUID and a list of factories");
    // Creates the entry even when the list is empty; Makes then finds the type but no factory in
    // it.
    auto& made = p->types[type];
    auto array = static_cast<CFArrayRef>(list);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
      UUIDKey factory;
      if (!KeyFromText(CFArrayGetValueAtIndex(array, i), factory))
        return fail("CFPlugInTypes names a factory that is not a UUID");
      made.push_back(factory);
    }
  }
  return true;
}

}  // namespace

CFPlugInObject::~CFPlugInObject() {
  auto& plugIns = PlugIns();
  plugIns.erase(std::remove(plugIns.begin(), plugIns.end(), this), plugIns.end());
  if (handle) ::dlclose(handle);
}

CFTypeID CFPlugInGetTypeID() { return kCFTypeIDPlugIn; }

CFPlugInRef CFPlugInCreateWithPath(const std::string& path, std::string* error) {
  ReleasePending();
  CFRef<CFBundleRef> bundle(CFBundleCreateWithPath(path, error));
  if (!bundle) return nullptr;
  // The same bundle object means the plug-in is already open; the caller gets a further reference
  // to it, not a second load.
  for (CFPlugInObject* open : PlugIns())
    if (open->bundle.get() == bundle.get()) return static_cast<CFPlugInRef>(const_cast<void*>(CFRetain(open)));

  std::string plistPath =
      CFURLGetPath(CFRef<CFURLRef>(CFBundleCopyBundleURL(bundle.get())).get()) + "/Contents/Info.plist";
  CFRef<CFURLRef> executable(CFBundleCopyExecutableURL(bundle.get()));
  if (!executable) {
    if (error) *error = plistPath + ": no CFBundleExecutable";
    return nullptr;
  }
  // Owns the new object until the end, so each early return below destroys it.
  CFRef<CFPlugInObject*> p(new CFPlugInObject());
  p.get()->bundle = bundle;
  // Read before dlopen, so a bundle with a malformed description is turned away without running
  // any of its code.
  if (!ReadDescription(p.get(), plistPath, error)) return nullptr;
  std::string file = CFURLGetPath(executable.get());
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    if (error) *error = file + ": no such executable";
    return nullptr;
  }
  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps the
  // plug-in's symbols from satisfying those of libraries loaded afterwards.
  p.get()->handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!p.get()->handle) {
    const char* why = ::dlerror();
    if (error) *error = why ? std::string(why) : file + ": cannot be loaded";
    return nullptr;
  }
  // Listed only once fully loaded, so lookups never meet a plug-in without a handle.
  PlugIns().push_back(p.get());
  return p.release();
}

CFPlugInRef CFPlugInCreate(CFAllocatorRef, CFURLRef bundleURL) {
  std::string path = CFURLGetPath(bundleURL);
  return path.empty() ? nullptr : CFPlugInCreateWithPath(path, nullptr);
}

CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) {
  auto* p = AsPlugIn(plugIn);
  return p ? p->bundle.get() : nullptr;
}

// The caller owns the array, which is empty, not null, when nothing matches. A null plugIn
// searches all open plug-ins.
CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn) {
  ReleasePending();
  CFMutableArrayRef found = CFArrayCreateMutable(0, &kCFTypeArrayCallBacks);
  if (!typeUUID) return found;
  UUIDKey type = KeyOf(typeUUID);
  for (CFPlugInObject* p : PlugIns()) {
    if (plugIn && p != AsPlugIn(plugIn)) continue;
    for (const auto& f : p->factories) {
      if (!p->Makes(type, f.id)) continue;
      CFUUIDBytes bytes;
      std::memcpy(bytes.byte, f.id.data(), f.id.size());
      CFRef<CFUUIDRef> uuid(CFUUIDCreateFromUUIDBytes(bytes));
      CFArrayAppendValue(found, uuid.get());
    }
  }
  return found;
}

CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID) {
  return CFPlugInFindFactoriesForPlugInTypeInPlugIn(typeUUID, nullptr);
}

void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  ReleasePending();
  if (!factoryUUID || !typeUUID) return nullptr;
  UUIDKey id = KeyOf(factoryUUID);
  CFPlugInObject* p = Owner(id);
  if (!p || !p->Makes(KeyOf(typeUUID), id)) return nullptr;
  // FindFactory cannot give null here, because Owner chose p for having this factory.
  void* symbol = ::dlsym(p->handle, p->FindFactory(id)->function.c_str());
  if (!symbol) return nullptr;
  auto factory = reinterpret_cast<void* (*)(CFAllocatorRef, CFUUIDRef)>(symbol);
  // The requested type is passed on, so one function can serve several types. Nothing is counted
  // here; that happens only through CFPlugInAddInstanceForFactory.
  return factory(allocator, typeUUID);
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) {
  if (!factoryID) return;
  UUIDKey id = KeyOf(factoryID);
  ++InstanceCounts()[id];
  CFPlugInObject* p = Owner(id);
  // Only the step from 0 to 1 goes on to take a reference. Two adds and two removes take
  // liveInstances through 1, 2, 1, 0, with one reference taken and one queued.
  if (!p || p->liveInstances++ > 0) return;
  // The first instance holds the plug-in; a reference waiting to be dropped is taken over.
  auto& pending = PendingReleases();
  auto waiting = std::find(pending.begin(), pending.end(), p);
  if (waiting != pending.end())
    pending.erase(waiting);
  else
    CFRetain(p);
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) {
  if (!factoryID) return;
  UUIDKey id = KeyOf(factoryID);
  auto count = InstanceCounts().find(id);
  // A remove without a matching add is ignored, so counts never go below zero.
  if (count == InstanceCounts().end() || count->second == 0) return;
  if (--count->second == 0) InstanceCounts().erase(count);
  CFPlugInObject* p = Owner(id);
  // Queued, not released: if the caller is the plug-in's own code, dropping the last reference now
  // would unmap the code it is about to return to.
  if (p && p->liveInstances > 0 && --p->liveInstances == 0) PendingReleases().push_back(p);
}

CFIndex CFPlugInGetInstanceCountForFactory(CFUUIDRef factoryID) {
  if (!factoryID) return 0;
  auto count = InstanceCounts().find(KeyOf(factoryID));
  return count == InstanceCounts().end() ? 0 : count->second;
}

bool CFPlugInIsLoaded(CFPlugInRef plugIn) {
  auto* p = AsPlugIn(plugIn);
  return p && p->handle;
}

// Call this only when no plug-in code is on the stack. A plug-in that someone else still retains
// stays loaded.
void CFPlugInUnloadUnused() { ReleasePending(); }
