/*
 * Maps a store scope to its root folder, its write permission and its file modes. A single
 * mutex-guarded string holds the override path; while it is empty, locations are worked out afresh
 * on each call from the environment or the password database. StoreScopeRoot makes that choice,
 * and the directory functions only join its result into text.
 */
#include "stores/StoreRoot.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "system/UserDatabase.h"

namespace {

std::mutex rootLock;
std::string rootDirectory;

std::string HomeDirectory() {
  // An unset, empty or relative HOME falls through to the effective user's password entry.
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no limit to report, hence the fallback size.
  std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir == '/')
    return found->pw_dir;
  return {};
}

std::string StandardDirectory(StoreScope scope) {
  if (scope == StoreScope::AnyUser) return "/var/lib/vqpde";
  // XDG base directories ignore relative paths.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::string(config) + "/vqpde";
  std::string home = HomeDirectory();
  return home.empty() ? std::string() : home + "/.config/vqpde";
}

}  // namespace

void StoresSetRootDirectory(const std::string& path) {
  std::lock_guard<std::mutex> guard(rootLock);
  // A relative path would follow the process into every later working directory.
  std::error_code error;
  rootDirectory = path.empty() ? path : std::filesystem::absolute(path, error).lexically_normal().string();
  // On error absolute returns an empty path, which would select the standard locations, so the
  // path is kept as given.
  if (error) rootDirectory = path;
  while (rootDirectory.size() > 1 && rootDirectory.back() == '/') rootDirectory.pop_back();
}

std::string StoresGetRootDirectory() {
  std::lock_guard<std::mutex> guard(rootLock);
  return rootDirectory;
}

StoreRootPath StoreScopeRoot(StoreScope scope) {
  std::string root = StoresGetRootDirectory();
  if (root.empty()) return {StandardDirectory(scope), {}};
  return {root, {scope == StoreScope::AnyUser ? "any-user" : "current-user"}};
}

std::string StoreDirectory(StoreScope scope, const char* store) {
  return StoreDirectoryAt(StoreScopeRoot(scope), store);
}

std::string StoreDirectoryAt(const StoreRootPath& where, const char* store) {
  if (where.root.empty()) return {};
  std::string directory = where.root;
  // Root "/tmp/s" with below {"any-user"} and store "preferences" gives
  // "/tmp/s/any-user/preferences".
  for (const std::string& folder : where.below) directory += "/" + folder;
  return directory + "/" + store;
}

bool StoreScopeWritable(StoreScope scope) {
  // The current user's scope short-circuits, so only the shared scope costs a group lookup.
  return scope == StoreScope::CurrentUser || SystemRealUserIsAdministrator();
}

mode_t StoreDirectoryMode(StoreScope scope) { return scope == StoreScope::AnyUser ? 02775 : 0700; }

mode_t StoreFileMode(StoreScope scope) { return scope == StoreScope::AnyUser ? 0664 : 0600; }
