// Where the preference store and the credential vault keep their files. One setting places both,
// so a test or a sandbox (pdehost --store DIR) confines everything they write to one directory.
#pragma once

#include <string>

// The two user scopes of the stores: the user who runs the process, and all users of the host.
enum class StoreScope { CurrentUser, AnyUser };

// A non-empty path puts the current user's files under "<path>/current-user" and those shared by
// all users under "<path>/any-user". The empty path restores the standard locations:
// "$XDG_CONFIG_HOME/vqpde" (default "~/.config/vqpde") and "/var/lib/vqpde". Set it before the
// stores are first used.
void StoresSetRootDirectory(const std::string& path);
// The path last set; empty for the standard locations.
std::string StoresGetRootDirectory();

// The directory of one store ("preferences", "credentials") for a scope under the current setting.
// Empty when no location can be found (no home directory).
std::string StoreDirectory(StoreScope scope, const char* store);
