// File handling shared by the stores: whole files replaced atomically, an advisory lock beside
// the data, damaged files set aside instead of overwritten, and names made safe for a path.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Creates the directory and any missing parents with exactly the given mode; true when the path
// is a directory afterwards (an existing one keeps its mode).
bool StoreMakeDirectories(const std::string& path, mode_t mode);

enum class StoreReadResult { Read, Missing, Failed };
// OwnerOnly is for files holding secrets: the file must also belong to this user, and looser
// modes are tightened to 0600.
enum class StoreReadAccess { Anyone, OwnerOnly };
// Reads the whole regular file; a symbolic link or any other kind of file is Failed. What passed
// through the read buffer, and the bytes of a read that failed, are wiped.
StoreReadResult StoreReadFile(const std::string& path, std::string& bytes,
                              StoreReadAccess access = StoreReadAccess::Anyone);

// Writes a temporary file in the same directory, flushes it to disk, renames it over path and
// flushes the directory, so that readers see the old or the new content and never a mix.
bool StoreReplaceFile(const std::string& path, std::string_view bytes, mode_t mode);

// Renames a file that cannot be used to "<path>.corrupt-<UTC time>" (a counter is added when that
// name is taken), so that nothing is lost and the next write starts afresh. True when moved.
bool StoreSetFileAside(const std::string& path);

// Encodes a name (an application ID, a host name) as one path component: letters, digits, '-',
// '_' and '.' stand as they are, every other byte and a leading '.' become "%XX". Distinct names
// stay distinct, and no name can climb out of its directory.
std::string StoreFileNameComponent(std::string_view name);

// An exclusive flock on "<path>", held until the object goes. With create, the lock file is
// created when it can be; a store only read by this user (another user's shared files) is locked
// through a read-only descriptor. Without create, an existing lock file is opened read-only and a
// missing one leaves the lock not held: a reader that may not write the store changes nothing.
class StoreLock {
 public:
  StoreLock() = default;
  StoreLock(const std::string& path, mode_t mode, bool create = true);
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  StoreLock(StoreLock&& other) noexcept;
  StoreLock& operator=(StoreLock&& other) noexcept;
  ~StoreLock();

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
