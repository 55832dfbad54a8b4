// The two backends behind CredentialStore.h. Keys and texts arrive as UTF-8; a found text comes
// back in a buffer that is wiped when it goes.
#pragma once

#include <optional>
#include <string>

#include "stores/StoreRoot.h"

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string bytes) : bytes_(std::move(bytes)) {}
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  ~SecretText();

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The name of a scope in stored attributes and associated data.
const char* CredentialScopeName(StoreScope scope);

bool VaultStore(StoreScope scope, const std::string& key, const SecretText& text);
std::optional<SecretText> VaultFind(StoreScope scope, const std::string& key);
bool VaultRemove(StoreScope scope, const std::string& key);
// Between Begin and the matching End, stores and removals are held back (and read back as made);
// the outermost End writes each scope's vault once. Batches nest.
void VaultBeginBatch();
bool VaultEndBatch();

// Whether a session bus is there and the Secret Service on it answers, within a short bound; the
// answer is kept per bus address. Without a bus *why says so.
bool SecretServiceAnswers(std::string* why);
bool SecretServiceStore(StoreScope scope, const std::string& key, const SecretText& text);
std::optional<SecretText> SecretServiceFind(StoreScope scope, const std::string& key);
bool SecretServiceRemove(StoreScope scope, const std::string& key);
