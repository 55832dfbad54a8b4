/*
 * Checks and converts each credential request, then hands it to one of two backends. Setting,
 * copying and removing all turn the user name into a scope and the key into UTF-8, fail before a
 * backend is chosen if either is unusable, and then switch on BackendFor. The choice is made anew
 * for each request, so a changed setting counts from the next one on, and nothing here moves texts
 * already stored.
 */
#include "credentials/CredentialStore.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "credentials/CredentialBackends.h"
#include "prefs/CFPreferences.h"

namespace {

std::mutex settingLock;
std::optional<CredentialBackend> chosenBackend;

std::optional<StoreScope> ScopeOf(CFStringRef userName) {
  if (CFEqual(userName, kCFPreferencesCurrentUser)) return StoreScope::CurrentUser;
  if (CFEqual(userName, kCFPreferencesAnyUser)) return StoreScope::AnyUser;
  return std::nullopt;
}

bool IsString(CFTypeRef object) { return object && CFGetTypeID(object) == CFStringGetTypeID(); }

// The key as UTF-8, or nothing for a key no backend could store (null, empty, unpaired
// surrogates, U+0000: both keep keys as C strings, where "a\0b" would meet "a").
std::optional<std::string> KeyText(CFStringRef key) {
  std::string text;
  if (!IsString(key) || !UTF16ToUTF8(CFStringGetUTF16(key), text) || text.empty() ||
      text.find('\0') != std::string::npos)
    return std::nullopt;
  return text;
}

// What is kept for all users is no one person's secret: it goes to the vault shared by all users,
// never into the keyring of whoever saved it, where nobody else's dialog could read it.
CredentialBackend BackendFor(StoreScope scope) {
  // Any-user requests thus still work when the active backend is kCredentialBackendNone, and never
  // wait for the Secret Service.
  return scope == StoreScope::AnyUser ? kCredentialBackendVault : CredentialStoreGetActiveBackend();
}

}  // namespace

SecretText::SecretText(SecretText&& other) noexcept : bytes_(std::move(other.bytes_)) {}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  // The swap hands the old text to other, whose destructor wipes it; a plain move could free the
  // old buffer unwiped.
  std::swap(bytes_, other.bytes_);
  return *this;
}

// Runs before bytes_ frees its buffer. Unlike a plain memset of dying memory, sodium_memzero is
// not optimized away.
SecretText::~SecretText() { sodium_memzero(bytes_.data(), bytes_.size()); }

// SecretServiceFind looks entries up by this name, so changing one would hide what is already
// saved.
const char* CredentialScopeName(StoreScope scope) { return scope == StoreScope::AnyUser ? "any-user" : "current-user"; }

bool CredentialBackendFromName(const char* name, CredentialBackend* backend) {
  if (!name) return false;
  // kCredentialBackendNone is left out, so "none" is not accepted as a setting.
  for (CredentialBackend b : {kCredentialBackendAutomatic, kCredentialBackendSecretService, kCredentialBackendVault}) {
    if (std::strcmp(name, CredentialBackendGetName(b)) == 0) {
      *backend = b;
      return true;
    }
  }
  return false;
}

const char* CredentialBackendGetName(CredentialBackend backend) {
  switch (backend) {
    case kCredentialBackendAutomatic: return "automatic";
    case kCredentialBackendSecretService: return "secret-service";
    case kCredentialBackendVault: return "vault";
    case kCredentialBackendNone: break;
  }
  return "none";
}

void CredentialStoreSetBackend(CredentialBackend backend) {
  std::lock_guard<std::mutex> guard(settingLock);
  if (backend == kCredentialBackendNone)
    chosenBackend.reset();
  else
    chosenBackend = backend;
}

CredentialBackend CredentialStoreGetActiveBackend(std::string* why) {
  std::string reason;
  CredentialBackend setting = kCredentialBackendAutomatic;
  {
    // Released before the Secret Service is asked, which can take seconds and would hold up
    // CredentialStoreSetBackend.
    std::lock_guard<std::mutex> guard(settingLock);
    if (chosenBackend) {
      setting = *chosenBackend;
    } else if (const char* named = std::getenv("VQPDE_CREDENTIAL_BACKEND"); named && *named) {
      // An empty value never gets here and leaves automatic in place; "Vault" does and is refused,
      // because case counts.
      if (!CredentialBackendFromName(named, &setting)) {
        if (why)
          *why = std::string("VQPDE_CREDENTIAL_BACKEND is \"") + named +
                 "\"; expected \"automatic\", \"secret-service\" or \"vault\"";
        return kCredentialBackendNone;
      }
    }
  }
  switch (setting) {
    case kCredentialBackendVault: return kCredentialBackendVault;
    case kCredentialBackendSecretService:
      if (SecretServiceAnswers(&reason)) return kCredentialBackendSecretService;
      if (why) *why = "the Secret Service was chosen but " + reason;
      return kCredentialBackendNone;
    // Falling back to the vault is no failure, so *why is left untouched.
    default: return SecretServiceAnswers(&reason) ? kCredentialBackendSecretService : kCredentialBackendVault;
  }
}

bool CredentialStoreSetText(CFStringRef key, CFStringRef text, CFStringRef userName) {
  auto scope = ScopeOf(userName);
  auto name = KeyText(key);
  std::string bytes;
  if (!scope || !name || !IsString(text) || !UTF16ToUTF8(CFStringGetUTF16(text), bytes)) {
    // A conversion that failed midway may have left part of the password in bytes, a plain string
    // that does not wipe itself.
    sodium_memzero(bytes.data(), bytes.size());
    return false;
  }
  SecretText secret(std::move(bytes));
  switch (BackendFor(*scope)) {
    case kCredentialBackendSecretService: return SecretServiceStore(*scope, *name, secret);
    case kCredentialBackendVault: return VaultStore(*scope, *name, secret);
    // Automatic is already resolved, so this is kCredentialBackendNone.
    default: return false;
  }
}

CFStringRef CredentialStoreCopyText(CFStringRef key, CFStringRef userName) {
  auto scope = ScopeOf(userName);
  auto name = KeyText(key);
  if (!scope || !name) return nullptr;
  std::optional<SecretText> found;
  switch (BackendFor(*scope)) {
    case kCredentialBackendSecretService: found = SecretServiceFind(*scope, *name); break;
    case kCredentialBackendVault: found = VaultFind(*scope, *name); break;
    // found stays empty, so to the caller an unusable backend looks like nothing stored.
    default: break;
  }
  // Bytes that are not UTF-8 are no text of ours: nothing stored.
  return found ? CFStringCreateWithUTF8(found->bytes()) : nullptr;
}

bool CredentialStoreRemoveText(CFStringRef key, CFStringRef userName) {
  auto scope = ScopeOf(userName);
  auto name = KeyText(key);
  // False even though nothing can be stored under such a key; true comes only from a backend.
  if (!scope || !name) return false;
  switch (BackendFor(*scope)) {
    case kCredentialBackendSecretService: return SecretServiceRemove(*scope, *name);
    case kCredentialBackendVault: return VaultRemove(*scope, *name);
    default: return false;
  }
}

// Begun whatever the active backend is, since any-user texts go to the vault even while the Secret
// Service serves the current user.
void CredentialStoreBeginBatch() { VaultBeginBatch(); }

bool CredentialStoreEndBatch() { return VaultEndBatch(); }
