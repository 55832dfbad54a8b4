// The credential store: remembered passwords, one text per key and user scope, kept apart from the
// preferences. Requests go to the desktop's Secret Service (libsecret) where one answers, and
// otherwise to a vault of our own: one file of entries encrypted with a key kept in another file,
// both readable by their owner only, under StoreDirectory(scope, "credentials").
//
// The backend is a setting: CredentialStoreSetBackend, else the environment variable
// VQPDE_CREDENTIAL_BACKEND ("automatic", "secret-service" or "vault"), else automatic. Automatic
// takes the Secret Service when a session bus is there and the service answers within two seconds.
#pragma once

#include <string>

#include "core/CFBase.h"
#include "core/CFString.h"
#include "core/ScopedBatch.h"

enum CredentialBackend {
  kCredentialBackendAutomatic,
  kCredentialBackendSecretService,
  kCredentialBackendVault,
  // As an answer: the setting cannot be served, and every request fails.
  kCredentialBackendNone,
};

// "automatic", "secret-service", "vault"; false (and *backend untouched) for anything else.
bool CredentialBackendFromName(const char* name, CredentialBackend* backend);
const char* CredentialBackendGetName(CredentialBackend backend);

// Overrides the environment for the rest of the process; kCredentialBackendNone forgets the
// choice, so the environment counts again.
void CredentialStoreSetBackend(CredentialBackend backend);
// The backend that serves requests now, automatic resolved. kCredentialBackendNone, with the reason
// in *why, when the environment names no known backend or the Secret Service asked for does not
// answer; requests then fail rather than go somewhere the user did not choose.
CredentialBackend CredentialStoreGetActiveBackend(std::string* why = nullptr);

// userName is kCFPreferencesCurrentUser or kCFPreferencesAnyUser (prefs/CFPreferences.h), the
// scope of the preference the text belongs to. Keys and texts are never logged. Texts for all users
// always go to the vault shared by all users, whatever the backend: every local user reads it, only
// administrators write it (stores/StoreRoot.h).

// Stores text under key, replacing what was there; true when the backend accepted it.
bool CredentialStoreSetText(CFStringRef key, CFStringRef text, CFStringRef userName);
// The stored text, or null when nothing readable is stored (also for an entry that was tampered
// with or cannot be decrypted). The caller releases it.
CFStringRef CredentialStoreCopyText(CFStringRef key, CFStringRef userName);
// True when nothing is stored under key afterwards.
bool CredentialStoreRemoveText(CFStringRef key, CFStringRef userName);

// Our own addition, as for preferences (CFPreferencesBeginBatch): between Begin and the matching
// End the vault holds back what is stored and removed, and the outermost End writes each vault
// file once; false when a vault could not be written. The Secret Service stores at once.
void CredentialStoreBeginBatch();
bool CredentialStoreEndBatch();

// The batch of one scope; see ScopedBatch.
using CredentialStoreBatch = ScopedBatch<CredentialStoreBeginBatch, CredentialStoreEndBatch>;
