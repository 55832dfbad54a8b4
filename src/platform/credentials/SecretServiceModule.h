// The Secret Service backend lives in a module of its own (secret-service.so beside the bundle),
// which the platform loads the first time a process asks the service anything: libsecret, GLib
// and GIO stay out of every process that keeps its passwords in the vault or prints nothing
// secret. The module hands the platform this table; the version changes whenever the table or a
// type it names changes shape, so a module of another build is refused.
#pragma once

#include <optional>
#include <string>

#include "credentials/CredentialBackends.h"

struct SecretServiceModule {
  int version;
  // Whether the Secret Service answers on the bus at that address, within a short bound; kept
  // per address.
  bool (*answersAt)(const std::string& address, std::string* why);
  bool (*store)(StoreScope scope, const std::string& key, const SecretText& text);
  std::optional<SecretText> (*find)(StoreScope scope, const std::string& key);
  bool (*remove)(StoreScope scope, const std::string& key);
};

inline constexpr int kSecretServiceModuleVersion = 1;
