// Where the preference store and the credential vault keep their files. One setting places both,
// so a test or a sandbox (pdehost --store DIR) confines everything they write to one directory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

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
// Empty when no location can be found (no home directory). For messages: the stores reach it
// through StoreScopeRoot, never by this path.
std::string StoreDirectory(StoreScope scope, const char* store);

// Where a scope's stores begin: the root directory, which may be given as any path, and the
// folders below it that lead to the scope's own ("any-user" or "current-user" under a set root,
// none for the standard locations). Everything from the root down is opened without following a
// link (stores/StoreFiles.h, StoreFolder). Empty root when no location can be found.
struct StoreRootPath {
  std::string root;
  std::vector<std::string> below;
};
StoreRootPath StoreScopeRoot(StoreScope scope);
// StoreDirectory for a root already worked out.
std::string StoreDirectoryAt(const StoreRootPath& where, const char* store);

// Whether this process may change what the scope keeps: the current user's own files always; the
// files shared by all users only when the real user belongs to the administrators' group
// (SystemRealUserIsAdministrator). Anyone else's process writes nothing there, not even a lock or
// a temporary file, whatever the file permissions would let it do (the superuser included).
bool StoreScopeWritable(StoreScope scope);

// Modes of what the stores create. The current user's: 0700 directories, 0600 files. The shared
// ones: 02775 directories (setgid, so everything made inside keeps the group the install step gave
// the top directory, the administrators' group) and 0664 files: every local user reads them, the
// group's members write them.
mode_t StoreDirectoryMode(StoreScope scope);
mode_t StoreFileMode(StoreScope scope);
