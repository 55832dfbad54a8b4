#include "bundle/CFBundle.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "bundle/Language.h"
#include "bundle/StringsFile.h"
#include "core/CFObject.h"
#include "core/SmallFile.h"
#include "plist/PropertyList.h"

struct CFBundleObject : CFObject {
  CFBundleObject() : CFObject(kCFTypeIDBundle) {}
  ~CFBundleObject() override;

  std::string path;  // canonical, without a trailing '/'
  CFRef<CFDictionaryRef> info;
  std::string identifier;
  std::string developmentRegion;
  // Parsed tables by localization and table name ("en/Localizable"), so a pane showing fifty
  // labels reads its table once and looks it up without making its path.
  std::map<std::string, std::optional<StringsTable>> tables;
  // Where each resource was found (path, is a folder), or that it is nowhere, by localization
  // order and name: a dialog asks for the same interface definition for every window it opens,
  // and an installed bundle does not change under an open dialog.
  std::map<std::string, std::optional<std::pair<std::string, bool>>> resources;
  // The localization order for the preferred language it was worked out for: every label of a
  // window asks for it.
  std::string orderLanguage;
  std::vector<std::string> order;

  std::string Resources() const { return path + "/Contents/Resources"; }
};

namespace {

// Not recursive, and the bundle's destructor takes it, so the last reference to a bundle must not
// be released while it is held.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}
// Open bundles, in the order they were opened. They are not retained: a bundle leaves the list
// when its last reference goes, which may be during exit, so the list itself is never destroyed.
std::vector<CFBundleObject*>& Registry() {
  static auto* bundles = new std::vector<CFBundleObject*>();
  return *bundles;
}

std::optional<std::string>& ChosenLanguage() {
  static std::optional<std::string> language;
  return language;
}

CFBundleObject* AsBundle(CFBundleRef bundle) {
  return const_cast<CFBundleObject*>(CFCast<CFBundleObject>(bundle, kCFTypeIDBundle));
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One path component that stays where it is put.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Each part between slashes must be a plain name. The loop condition includes start == size so
// that an empty last part is seen: for "a/" it accepts "a", then start is 2, equal to the size,
// and the empty rest is refused. "/a" fails on its empty first part. An empty folder stands for
// the top level.
bool IsRelativeFolder(const std::string& folder) {
  if (folder.empty()) return true;
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    if (!IsPlainName(folder.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// A missing key and a value of another type both give "", so the cast is made only on a real
// string.
std::string InfoString(const CFBundleObject* b, CFStringRef key) {
  CFTypeRef v = CFDictionaryGetValue(b->info.get(), key);
  return v && CFGetTypeID(v) == CFStringGetTypeID() ? CFStringGetUTF8(static_cast<CFStringRef>(v)) : std::string();
}

// The .lproj folders to look in, best first: the chosen language's, then the development region's.
const std::vector<std::string>& LocalizationOrder(CFBundleObject* b) {
  std::string language = CFBundleGetPreferredLanguage();
  if (!b->order.empty() && language == b->orderLanguage) return b->order;
  std::vector<std::string> order = LprojNamesForLanguage(language);
  for (auto& name : LprojNamesForLanguage(b->developmentRegion))
    if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  b->order = std::move(order);
  b->orderLanguage = std::move(language);
  return b->order;
}

const StringsTable* Table(CFBundleObject* b, const std::string& lproj, const std::string& tableName) {
  std::string name;
  name.reserve(lproj.size() + 1 + tableName.size());
  name.append(lproj).append(1, '/').append(tableName);
  auto [it, added] = b->tables.try_emplace(std::move(name));
  if (added) {
    // Only a regular file of a sane size: a device or a pipe in a bundle could be endless.
    const std::string file = b->Resources() + "/" + lproj + ".lproj/" + tableName + ".strings";
    std::string bytes;
    StringsTable table;
    // A broken table translates nothing; its keys fall back like missing ones.
    if (ReadSmallFile(file, std::size_t(16) << 20, bytes) == SmallFileRead::Read &&
        ParseStringsFile(bytes, table, nullptr))
      it->second = std::move(table);
  }
  return it->second ? &*it->second : nullptr;
}

CFURLRef MakeURL(const std::string& path, bool directory) {
  CFRef<CFStringRef> s(CFStringCreateWithUTF8(path));
  return CFURLCreateWithFileSystemPath(s.get(), directory);
}

// realpath resolves links and ".." and fails for a path that does not exist, which becomes ""
// here. Its result comes from malloc, hence the free.
std::string Canonical(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return "";
  std::string result(real);
  std::free(real);
  return result;
}

}  // namespace

// The body runs before the members are destroyed, so the bundle leaves the list while its path and
// identifier can still be read by a search holding the lock.
CFBundleObject::~CFBundleObject() {
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto& bundles = Registry();
  bundles.erase(std::remove(bundles.begin(), bundles.end(), this), bundles.end());
}

CFTypeID CFBundleGetTypeID() { return kCFTypeIDBundle; }

CFBundleRef CFBundleCreateWithPath(const std::string& path, std::string* error) {
  auto fail = [&](std::string why) -> CFBundleRef {
    if (error) *error = std::move(why);
    return nullptr;
  };
  std::string folder = Canonical(path);
  if (folder.empty() || !IsDirectory(folder)) return fail(path + ": no such bundle folder");
  {
    // The inner scope gives the lock back before Info.plist is read, so a slow disk does not hold
    // up other lookups. A bundle that is already open gains a reference, which the caller releases
    // like that of a new one.
    std::lock_guard<std::mutex> guard(RegistryLock());
    for (CFBundleObject* open : Registry())
      if (open->path == folder) return static_cast<CFBundleRef>(const_cast<void*>(CFRetain(open)));
  }
  std::string plistPath = folder + "/Contents/Info.plist";
  std::string why;
  CFRef<CFTypeRef> info(CFPropertyListCreateFromFile(plistPath, &why));
  if (!info) return fail(why.empty() ? plistPath + ": cannot be read" : why);
  // Checked once here, because later lookups use info as a dictionary without asking again.
  if (CFGetTypeID(info.get()) != CFDictionaryGetTypeID()) return fail(plistPath + ": not a dictionary");

  auto* b = new CFBundleObject();
  b->path = folder;
  b->info.reset(static_cast<CFDictionaryRef>(info.release()));
  b->identifier = InfoString(b, CFSTR("CFBundleIdentifier"));
  b->developmentRegion = InfoString(b, CFSTR("CFBundleDevelopmentRegion"));
  std::lock_guard<std::mutex> guard(RegistryLock());
  Registry().push_back(b);
  return b;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  std::string path = CFURLGetPath(bundleURL);
  return path.empty() ? nullptr : CFBundleCreateWithPath(path, nullptr);
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) {
  std::string wanted = CFStringGetUTF8(identifier);
  // A bundle without an identifier stores "", so an empty search would match it if it were not
  // stopped here. When open bundles share an identifier, the one opened first is found.
  if (wanted.empty()) return nullptr;
  std::lock_guard<std::mutex> guard(RegistryLock());
  for (CFBundleObject* b : Registry())
    if (b->identifier == wanted) return b;
  return nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  auto* b = AsBundle(bundle);
  if (!b) return nullptr;
  CFTypeRef v = CFDictionaryGetValue(b->info.get(), CFSTR("CFBundleIdentifier"));
  return v && CFGetTypeID(v) == CFStringGetTypeID() ? static_cast<CFStringRef>(v) : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  auto* b = AsBundle(bundle);
  return b ? b->info.get() : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  auto* b = AsBundle(bundle);
  return b && key ? CFDictionaryGetValue(b->info.get(), key) : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  auto* b = AsBundle(bundle);
  return b ? MakeURL(b->path, true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  auto* b = AsBundle(bundle);
  if (!b) return nullptr;
  std::string name = InfoString(b, CFSTR("CFBundleExecutable"));
  // The name comes from Info.plist, and a value such as "../x" would lead out of Contents/MacOS.
  // Whether the file exists is left to the caller.
  if (!IsPlainName(name)) return nullptr;
  return MakeURL(b->path + "/Contents/MacOS/" + name, false);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subdirectory) {
  auto* b = AsBundle(bundle);
  if (!b || !name) return nullptr;
  std::string file = CFStringGetUTF8(name);
  std::string extension = CFStringGetUTF8(type);
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  std::string folder = CFStringGetUTF8(subdirectory);
  // "Help/" names the same folder as "Help", as help-book folders are often written.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!IsPlainName(file) || (!extension.empty() && !IsPlainName(extension)) || !IsRelativeFolder(folder))
    return nullptr;
  if (!extension.empty()) file += "." + extension;
  std::string inner = folder.empty() ? file : folder + "/" + file;

  const std::vector<std::string>& order = LocalizationOrder(b);
  std::string key;
  for (const auto& lproj : order) key += lproj + "/";
  key += "\n" + inner;
  auto [cached, added] = b->resources.try_emplace(std::move(key));
  if (added) {
    std::vector<std::string> candidates;
    for (const auto& lproj : order) candidates.push_back(b->Resources() + "/" + lproj + ".lproj/" + inner);
    candidates.push_back(b->Resources() + "/" + inner);
    for (const auto& candidate : candidates) {
      struct stat st;
      if (::stat(candidate.c_str(), &st) == 0) {
        cached->second.emplace(candidate, S_ISDIR(st.st_mode));
        break;
      }
    }
  }
  return cached->second ? MakeURL(cached->second->first, cached->second->second) : nullptr;
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef table) {
  auto* b = AsBundle(bundle);
  if (!b || !key) return nullptr;
  std::string tableName = table ? CFStringGetUTF8(table) : "Localizable";
  if (IsPlainName(tableName)) {
    std::u16string wanted = CFStringGetUTF16(key);
    for (const auto& lproj : LocalizationOrder(b)) {
      const StringsTable* t = Table(b, lproj, tableName);
      if (!t) continue;
      auto found = t->find(wanted);
      if (found != t->end()) return CFStringCreateWithUTF16(found->second);
    }
  }
  if (value && CFStringGetLength(value) > 0) return CFStringCreateCopy(value);
  return CFStringCreateCopy(key);
}

bool CFBundleSetPreferredLanguage(const char* code) {
  if (!code || !*code) {
    ChosenLanguage().reset();
    return true;
  }
  if (!IsLanguageName(code)) return false;
  ChosenLanguage() = code;
  return true;
}

std::string CFBundleGetPreferredLanguage() { return ChosenLanguage() ? *ChosenLanguage() : LanguageFromEnvironment(); }
