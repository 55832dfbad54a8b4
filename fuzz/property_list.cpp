// Arbitrary bytes as a property list, the way each reader of one meets it: the parser itself (and
// the writer on what it read), the preference store reading, merging and saving its file, the
// vault opening its entry list, and a bundle opening its Info.plist. Each either reads the file
// or treats it as unreadable; none may crash, hang or lose the process.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bundle/CFBundle.h"
#include "core/CFString.h"
#include "credentials/CredentialStore.h"
#include "plist/PropertyList.h"
#include "prefs/CFPreferences.h"
#include "stores/StoreRoot.h"

namespace fs = std::filesystem;

namespace {

const CFStringRef kApp = CFSTR("com.corvane.mrt.fuzz");

struct Places {
  fs::path root;
  fs::path preferences;  // the application's file, any host
  fs::path vault;
  fs::path bundle;
};

const Places& ThePlaces() {
  static const Places places = [] {
    Places p;
    // Memory-backed where there is such a place: every save flushes its file to disk.
    char shm[] = "/dev/shm/vqpde-fuzz-plist-XXXXXX";
    char tmp[] = "/tmp/vqpde-fuzz-plist-XXXXXX";
    const char* made = mkdtemp(shm);
    p.root = made ? made : mkdtemp(tmp);
    std::atexit([] {
      std::error_code error;
      fs::remove_all(ThePlaces().root, error);
    });
    StoresSetRootDirectory(p.root.string());
    CredentialStoreSetBackend(kCredentialBackendVault);
    p.preferences = p.root / "current-user/preferences/com.corvane.mrt.fuzz.plist";
    p.vault = p.root / "current-user/credentials";
    p.bundle = p.root / "Fuzz.bundle";
    fs::create_directories(p.preferences.parent_path());
    fs::create_directories(p.bundle / "Contents");
    // A vault with its key, so that the entry list is what decides.
    CFRef<CFStringRef> text(CFStringCreateWithUTF8("1234"));
    CredentialStoreSetText(CFSTR("k"), text.get(), kCFPreferencesCurrentUser);
    return p;
  }();
  return places;
}

void Spit(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
}

// Files a damaged input left set aside would pile up over millions of runs.
void RemoveSetAside(const fs::path& directory) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) fs::remove(entry.path(), error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Places& places = ThePlaces();

  std::string error;
  CFRef<CFTypeRef> object(CFPropertyListCreateFromBytes(reinterpret_cast<const char*>(data), size, &error));
  if (!object && error.empty()) std::abort();
  std::string xml;
  if (object && CFPropertyListWriteXML(object.get(), xml)) {
    CFRef<CFTypeRef> again(CFPropertyListCreateFromBytes(xml.data(), xml.size(), nullptr));
  }

  // One of the three readers per input, so that the cheap parse above runs as often as it can.
  switch (size % 3) {
    case 0: {
      Spit(places.preferences, data, size);
      CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
      CFRef<CFTypeRef> value(
          CFPreferencesCopyValue(CFSTR("k"), kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
      CFPreferencesSetValue(CFSTR("k"), CFSTR("v"), kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
      CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
      RemoveSetAside(places.preferences.parent_path());
      break;
    }
    case 1: {
      Spit(places.vault / "vault.plist", data, size);
      CFRef<CFStringRef> found(CredentialStoreCopyText(CFSTR("k"), kCFPreferencesCurrentUser));
      CFRef<CFStringRef> text(CFStringCreateWithUTF8("1234"));
      CredentialStoreSetText(CFSTR("k"), text.get(), kCFPreferencesCurrentUser);
      RemoveSetAside(places.vault);
      break;
    }
    default: {
      Spit(places.bundle / "Contents/Info.plist", data, size);
      CFRef<CFBundleRef> bundle(CFBundleCreateWithPath(places.bundle.string(), &error));
      break;
    }
  }
  return 0;
}
