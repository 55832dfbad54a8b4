// The vault: "vault.plist" holds one entry per key, each the random nonce followed by the
// XChaCha20-Poly1305 ciphertext of the text; the 32-byte key lives in "vault.key". The associated
// data names the scope and the key, so an entry copied under another key or into the other
// scope's vault fails to open, like any tampered entry, and reads as nothing stored.
//
// The current user's vault is readable by its owner only. The vault shared by all users holds
// what every local user's jobs must carry (the administrator window's password), so every local
// user reads it, key included: its encryption keeps the texts out of plain sight (backups, a
// search through the files), not from the computer's own users. Only administrators write it.
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <optional>
#include <vector>

#include "core/CFData.h"
#include "core/CFDictionary.h"
#include "core/CFNumber.h"
#include "core/CFString.h"
#include "credentials/CredentialBackends.h"
#include "plist/PropertyList.h"
#include "stores/StoreFiles.h"

namespace {

constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::int32_t kFormatVersion = 1;

// Wiped when it goes.
struct VaultKey {
  std::array<unsigned char, kKeyBytes> bytes{};
  ~VaultKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

constexpr const char* kEntriesFile = "vault.plist";
constexpr const char* kKeyFile = "vault.key";
constexpr const char* kLockFile = "vault.lock";

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The vault folder must be a real directory; the current user's must also be this user's, and
// looser modes are tightened on its descriptor.
StoreFolder OpenVaultFolder(StoreScope scope, StoreFolderOpen how) {
  StoreFolder folder = StoreOpenFolder(scope, {"credentials"}, how);
  if (!folder.opened() || scope == StoreScope::AnyUser) return folder;
  struct stat st {};
  if (fstat(folder.fd(), &st) != 0 || st.st_uid != geteuid()) {
    StoreNoteFailure(folder.path() + ": belongs to another user; refused");
    return {};
  }
  if ((st.st_mode & 077) != 0 && fchmod(folder.fd(), 0700) != 0) return {};
  return folder;
}

StoreReadAccess AccessOf(StoreScope scope) {
  return scope == StoreScope::AnyUser ? StoreReadAccess::Anyone : StoreReadAccess::OwnerOnly;
}

StoreReadResult ReadKey(const StoreFolder& folder, VaultKey& key) {
  std::string bytes;
  StoreReadResult read = StoreReadFile(folder, kKeyFile, bytes, AccessOf(folder.scope()));
  if (read == StoreReadResult::Read && bytes.size() != kKeyBytes) read = StoreReadResult::Failed;
  if (read == StoreReadResult::Read) std::copy(bytes.begin(), bytes.end(), key.bytes.begin());
  sodium_memzero(bytes.data(), bytes.size());
  return read;
}

// The entries of each vault folder as this process last read them (sealed: no text in the clear,
// no key) with the identity of the file they came from. While the file keeps that identity, and
// its owner and mode, reading it again would give the same entries, so a lookup or an update
// takes them from here.
struct ReadVault {
  CFRef<CFDictionaryRef> entries;
  StoreFileIdentity file;
};
std::map<std::string, ReadVault> readVaults;

bool StillAsRead(const ReadVault& known, const StoreFolder& folder) {
  if (!known.entries) return false;
  const StoreFileIdentity now = StoreIdentifyFile(folder, kEntriesFile);
  return StoreFileUnchanged(known.file, now) && now.owner == known.file.owner && now.mode == known.file.mode;
}

// The entries dictionary of the vault file; *usable is false when the file is there but damaged,
// and *readable false when it cannot be read now.
CFRef<CFMutableDictionaryRef> ReadEntries(const StoreFolder& folder, bool* usable, bool* readable = nullptr) {
  *usable = true;
  if (readable) *readable = true;
  ReadVault& known = readVaults[folder.path()];
  if (StillAsRead(known, folder))
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutableCopy(known.entries.get()));
  known = ReadVault{};
  std::string bytes;
  StoreFileIdentity identity;
  StoreReadResult read = StoreReadFile(folder, kEntriesFile, bytes, AccessOf(folder.scope()), &identity);
  if (read == StoreReadResult::Missing) return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
  if ((read == StoreReadResult::Unreadable || read == StoreReadResult::Refused) && readable) *readable = false;
  if (read == StoreReadResult::Read) {
    CFRef<CFTypeRef> root(CFPropertyListCreateFromBytes(bytes.data(), bytes.size(), nullptr));
    if (root && CFGetTypeID(root.get()) == CFDictionaryGetTypeID()) {
      CFTypeRef entries = CFDictionaryGetValue(static_cast<CFDictionaryRef>(root.get()), CFSTR("Entries"));
      if (entries && CFGetTypeID(entries) == CFDictionaryGetTypeID()) {
        known.entries = CFRef<CFDictionaryRef>::Retain(static_cast<CFDictionaryRef>(entries));
        known.file = identity;
        return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutableCopy(known.entries.get()));
      }
    }
  }
  *usable = false;
  return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
}

std::string AssociatedData(StoreScope scope, const std::string& key) {
  std::string data = "vqpde-vault-1";
  data += '\0';
  data += CredentialScopeName(scope);
  data += '\0';
  data += key;
  return data;
}

CFRef<CFDataRef> Seal(const VaultKey& key, StoreScope scope, const std::string& name, const SecretText& text) {
  const std::string& plain = text.bytes();
  std::string ad = AssociatedData(scope, name);
  std::vector<unsigned char> sealed(kNonceBytes + plain.size() + kTagBytes);
  randombytes_buf(sealed.data(), kNonceBytes);
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      sealed.data() + kNonceBytes, &length, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
      reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), nullptr, sealed.data(), key.bytes.data());
  return CFRef<CFDataRef>(CFDataCreate(sealed.data(), CFIndex(kNonceBytes + length)));
}

std::optional<SecretText> Open(const VaultKey& key, StoreScope scope, const std::string& name, CFTypeRef entry) {
  if (!entry || CFGetTypeID(entry) != CFDataGetTypeID()) return std::nullopt;
  auto data = static_cast<CFDataRef>(entry);
  std::size_t size = std::size_t(CFDataGetLength(data));
  if (size < kNonceBytes + kTagBytes) return std::nullopt;
  const unsigned char* sealed = CFDataGetBytePtr(data);
  std::string ad = AssociatedData(scope, name);
  std::string plain(size - kNonceBytes - kTagBytes, '\0');
  unsigned long long length = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, sealed + kNonceBytes, size - kNonceBytes,
          reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), sealed, key.bytes.data()) != 0)
    return std::nullopt;
  return SecretText(std::move(plain));
}

bool WriteEntries(const StoreFolder& folder, CFDictionaryRef entries) {
  std::int32_t version = kFormatVersion;
  CFRef<CFNumberRef> number(CFNumberCreate(kCFNumberSInt32Type, &version));
  CFRef<CFMutableDictionaryRef> root(CFDictionaryCreateMutable());
  CFDictionarySetValue(root.get(), CFSTR("Version"), number.get());
  CFDictionarySetValue(root.get(), CFSTR("Entries"), entries);
  std::string xml;
  return CFPropertyListWriteXML(root.get(), xml) &&
         StoreReplaceFile(folder, kEntriesFile, xml, StoreFileMode(folder.scope()));
}

enum class VaultChange { Failed, Unchanged, Changed };

// Whether change would leave the vault as it is now: then nothing is written, so neither the
// right to change the scope nor the lock is needed.
template <class Change>
bool LeavesAsIs(StoreScope scope, Change& change) {
  const StoreFolder folder = OpenVaultFolder(scope, StoreFolderOpen::Existing);
  if (!folder.opened()) return false;
  VaultKey key;
  if (ReadKey(folder, key) != StoreReadResult::Read) return false;
  bool usable = true, readable = true;
  CFRef<CFMutableDictionaryRef> entries = ReadEntries(folder, &usable, &readable);
  return usable && readable && change(key, entries.get()) == VaultChange::Unchanged;
}

// Runs change on the entries under the vault's lock, with the key (made on first use), and writes
// the result back when it changed anything. Entries whose key file is gone or cannot be used are
// set aside (with the key file, when there is one), so the pair can still be recovered and the
// vault starts afresh. A change that would leave the vault as it is answers true at once.
template <class Change>
bool Update(StoreScope scope, Change&& change) {
  if (!SodiumReady()) return false;
  if (LeavesAsIs(scope, change)) return true;
  if (!StoreScopeWritable(scope)) return false;
  const mode_t fileMode = StoreFileMode(scope);
  const StoreFolder folder = OpenVaultFolder(scope, StoreFolderOpen::Create);
  if (!folder.opened()) return false;
  StoreLock lock(folder, kLockFile, fileMode);
  if (!lock.held()) return false;
  StoreRemoveStaleTemporaries(folder, kEntriesFile);
  StoreRemoveStaleTemporaries(folder, kKeyFile);

  VaultKey key;
  StoreReadResult keyRead = ReadKey(folder, key);
  // A key or vault that cannot be read now, or is no file of ours, is kept for when it can be
  // used: nothing is replaced.
  if (keyRead == StoreReadResult::Unreadable || keyRead == StoreReadResult::Refused) return false;
  if (keyRead != StoreReadResult::Read) {
    if (keyRead == StoreReadResult::Failed && !StoreSetFileAside(folder, kKeyFile)) return false;
    if (StoreFileExists(folder, kEntriesFile) && !StoreSetFileAside(folder, kEntriesFile)) return false;
    randombytes_buf(key.bytes.data(), key.bytes.size());
    if (!StoreReplaceFile(folder, kKeyFile,
                          std::string_view(reinterpret_cast<const char*>(key.bytes.data()), kKeyBytes), fileMode))
      return false;
  }
  bool usable = true, readable = true;
  CFRef<CFMutableDictionaryRef> entries = ReadEntries(folder, &usable, &readable);
  if (!readable || (!usable && !StoreSetFileAside(folder, kEntriesFile))) return false;
  switch (change(key, entries.get())) {
    case VaultChange::Failed: return false;
    case VaultChange::Unchanged: return true;
    case VaultChange::Changed: break;
  }
  return WriteEntries(folder, entries.get());
}

}  // namespace

namespace {

VaultChange StoreEntry(const VaultKey& vaultKey, StoreScope scope, const std::string& key, CFStringRef name,
                       const SecretText& text, CFMutableDictionaryRef entries) {
  // Sealing draws a fresh nonce, so the same password would rewrite the vault at every print.
  if (auto stored = Open(vaultKey, scope, key, CFDictionaryGetValue(entries, name));
      stored && stored->bytes().size() == text.bytes().size() &&
      sodium_memcmp(stored->bytes().data(), text.bytes().data(), text.bytes().size()) == 0)
    return VaultChange::Unchanged;
  CFRef<CFDataRef> sealed = Seal(vaultKey, scope, key, text);
  if (!sealed) return VaultChange::Failed;
  CFDictionarySetValue(entries, name, sealed.get());
  return VaultChange::Changed;
}

VaultChange RemoveEntry(CFStringRef name, CFMutableDictionaryRef entries) {
  if (!CFDictionaryGetValue(entries, name)) return VaultChange::Unchanged;
  CFDictionaryRemoveValue(entries, name);
  return VaultChange::Changed;
}

bool NoVaultYet(StoreScope scope) {
  return !StoreFileExists(StoreOpenFolder(scope, {"credentials"}, StoreFolderOpen::Existing), kEntriesFile);
}

// Changes held back by an open batch, per scope, the last one per key; no text is a removal.
struct PendingChange {
  std::string key;
  std::optional<SecretText> text;
};
int batchDepth = 0;
std::map<StoreScope, std::vector<PendingChange>> pending;

bool HoldBack(StoreScope scope, const std::string& key, std::optional<SecretText> text) {
  for (PendingChange& change : pending[scope]) {
    if (change.key != key) continue;
    change.text = std::move(text);
    return true;
  }
  pending[scope].push_back({key, std::move(text)});
  return true;
}

}  // namespace

bool VaultStore(StoreScope scope, const std::string& key, const SecretText& text) {
  CFRef<CFStringRef> name(CFStringCreateWithUTF8(key));
  if (!name) return false;
  if (batchDepth > 0) return HoldBack(scope, key, SecretText(text.bytes()));
  return Update(scope, [&](const VaultKey& vaultKey, CFMutableDictionaryRef entries) {
    return StoreEntry(vaultKey, scope, key, name.get(), text, entries);
  });
}

bool VaultRemove(StoreScope scope, const std::string& key) {
  CFRef<CFStringRef> name(CFStringCreateWithUTF8(key));
  if (!name) return false;
  if (batchDepth > 0) return HoldBack(scope, key, std::nullopt);
  // Nothing to remove where no vault was ever made.
  if (NoVaultYet(scope)) return true;
  return Update(scope,
                [&](const VaultKey&, CFMutableDictionaryRef entries) { return RemoveEntry(name.get(), entries); });
}

void VaultBeginBatch() { ++batchDepth; }

bool VaultEndBatch() {
  if (batchDepth == 0 || --batchDepth > 0) return true;
  bool saved = true;
  for (auto& entry : pending) {
    const StoreScope scope = entry.first;
    const std::vector<PendingChange>& changes = entry.second;
    const bool onlyRemovals =
        std::all_of(changes.begin(), changes.end(), [](const PendingChange& c) { return !c.text; });
    if (changes.empty() || (onlyRemovals && NoVaultYet(scope))) continue;
    const StoreScope vaultScope = scope;
    saved = Update(vaultScope,
                   [&](const VaultKey& vaultKey, CFMutableDictionaryRef entries) {
                     VaultChange result = VaultChange::Unchanged;
                     for (const PendingChange& change : changes) {
                       CFRef<CFStringRef> name(CFStringCreateWithUTF8(change.key));
                       if (!name) return VaultChange::Failed;
                       const VaultChange one =
                           change.text ? StoreEntry(vaultKey, vaultScope, change.key, name.get(), *change.text, entries)
                                       : RemoveEntry(name.get(), entries);
                       if (one == VaultChange::Failed) return VaultChange::Failed;
                       if (one == VaultChange::Changed) result = VaultChange::Changed;
                     }
                     return result;
                   }) &&
            saved;
  }
  pending.clear();
  return saved;
}

std::optional<SecretText> VaultFind(StoreScope scope, const std::string& key) {
  // What a batch holds back is what this process reads.
  if (auto held = pending.find(scope); held != pending.end())
    for (const PendingChange& change : held->second)
      if (change.key == key)
        return change.text ? std::optional<SecretText>(SecretText(change.text->bytes())) : std::nullopt;
  if (!SodiumReady()) return std::nullopt;
  const StoreFolder folder = OpenVaultFolder(scope, StoreFolderOpen::Existing);
  if (!folder.opened()) return std::nullopt;
  VaultKey vaultKey;
  if (ReadKey(folder, vaultKey) != StoreReadResult::Read) return std::nullopt;
  bool usable = true;
  CFRef<CFMutableDictionaryRef> entries = ReadEntries(folder, &usable);
  CFRef<CFStringRef> name(CFStringCreateWithUTF8(key));
  if (!usable || !name) return std::nullopt;
  return Open(vaultKey, scope, key, CFDictionaryGetValue(entries.get(), name.get()));
}
