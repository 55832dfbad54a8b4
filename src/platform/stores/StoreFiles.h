// File handling shared by the stores: folders held open and walked without following links, whole
// files replaced atomically, an advisory lock beside the data, damaged files set aside instead of
// overwritten, and names made safe for a path.
//
// Below a store's root nothing is opened, changed or removed by path: every folder is opened
// through the one above it, every file through its folder, all with O_NOFOLLOW, and modes are set
// on descriptors. Whoever may write a store (the administrators' group, for the shared one) can
// plant links, FIFOs and swapped folders there; they are refused, never followed or waited on.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "stores/StoreRoot.h"

// What the stores could not do: one line naming the place, such as "/var/lib/vqpde/preferences/
// ByHost: a link or another kind of file where a folder should be" or "cannot write .../vault.plist
// (No space left on device)". Each distinct line is kept once, in the order met, until taken. A
// save that fails because this process may not change the scope (StoreScopeWritable) is no
// failure and notes nothing: nothing the user could change is lost.
void StoreNoteFailure(const std::string& line);
// The lines kept, joined by "; " into one, and forgets them; empty when nothing failed since the
// last take.
std::string StoreTakeFailure();

// A folder of a store, open. Move-only; closes on destruction.
class StoreFolder {
 public:
  StoreFolder() = default;
  StoreFolder(int fd, std::string path, StoreScope scope) : fd_(fd), path_(std::move(path)), scope_(scope) {}
  StoreFolder(const StoreFolder&) = delete;
  StoreFolder& operator=(const StoreFolder&) = delete;
  StoreFolder(StoreFolder&& other) noexcept;
  StoreFolder& operator=(StoreFolder&& other) noexcept;
  ~StoreFolder();

  bool opened() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  StoreScope scope() const { return scope_; }
  // For messages only.
  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view name) const;

 private:
  int fd_ = -1;
  std::string path_;
  StoreScope scope_ = StoreScope::CurrentUser;
};

// Opens the folders named (one component each) below the scope's root (StoreScopeRoot). With
// Create, missing folders are made and given exactly the scope's directory mode on their own
// descriptor; the directories above the root are made by path, as the setting names them. A
// folder that is missing without Create leaves the result not opened. Anything in the way that is
// not a folder (a link, a file, a FIFO) is refused and noted, and so is a folder that could not be
// made.
enum class StoreFolderOpen { Existing, Create };
StoreFolder StoreOpenFolder(StoreScope scope, std::initializer_list<std::string_view> folders, StoreFolderOpen how);

// Failed: the file is there but damaged or empty of what a store file holds; it may be set aside.
// Refused: it is no store file at all (a link, a FIFO, a device, a folder, another owner's file
// where only this user's may be); it is noted and left where it is. Unreadable: it cannot be read
// now (no permission, an I/O error) and must be left as it is.
enum class StoreReadResult { Read, Missing, Failed, Refused, Unreadable };
// OwnerOnly is for files holding secrets: the file must also belong to this user, and looser
// modes are tightened to 0600.
enum class StoreReadAccess { Anyone, OwnerOnly };
// What tells one state of a file from another without reading it: device, inode, size and
// modification time. A save replaces the file (a new inode); any other write leaves a new time or
// size. A file written within the clock tick in which it was looked at could be written again in
// that tick unseen, so such an identity is not settled and vouches for nothing.
struct StoreFileIdentity {
  bool exists = false;
  bool settled = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  // Not part of the state compared above: what a cache of a private file checks as well, since a
  // change of owner or mode leaves the modification time as it was.
  uid_t owner = 0;
  mode_t mode = 0;
};
// True when was is settled and now names the same state: the file still holds what was read with
// was, and need not be read again.
bool StoreFileUnchanged(const StoreFileIdentity& was, const StoreFileIdentity& now);
// The identity of the folder's entry of that name, as it is now, without following a link.
StoreFileIdentity StoreIdentifyFile(const StoreFolder& folder, std::string_view name);

// Reads the whole regular file; opening it never blocks. What passed through the read buffer, and
// the bytes of a read that failed, are wiped. identity, when given, receives the identity of what
// was read (of no file when it is Missing).
StoreReadResult StoreReadFile(const StoreFolder& folder, std::string_view name, std::string& bytes,
                              StoreReadAccess access = StoreReadAccess::Anyone, StoreFileIdentity* identity = nullptr);
// Whether the folder holds an entry of that name, of whatever kind.
bool StoreFileExists(const StoreFolder& folder, std::string_view name);

// Writes a new file of a random name in the folder, flushes it to disk, renames it over name and
// flushes the folder, so that readers see the old or the new content and never a mix. A failure
// is noted with its reason.
bool StoreReplaceFile(const StoreFolder& folder, std::string_view name, std::string_view bytes, mode_t mode);

// A file of the current user's store that is a symbolic link (dotfile managers make them) stands
// for its target when the link and the file it ends at belong to this user: the target's folder
// and name are returned then, so reads and atomic replacements go to the real file and keep the
// link. In the shared store, and for any other link, the file is taken as it is (and refused).
struct StoreFileRef {
  StoreFolder folder;
  std::string name;
};
StoreFileRef StoreFollowOwnLink(StoreFolder folder, std::string_view name);

// Removes "<name>.tmp-XXXXXX" files that a writer killed mid-save left behind. Only while the
// store's lock is held: every live writer holds it.
void StoreRemoveStaleTemporaries(const StoreFolder& folder, std::string_view name);

// Renames a file that cannot be used to "<name>.corrupt-<UTC time>" (a counter is added when that
// name is taken), so that nothing is lost and the next write starts afresh. True when moved.
bool StoreSetFileAside(const StoreFolder& folder, std::string_view name);

// Encodes a name (an application ID, a host name) as one path component: letters, digits, '-',
// '_' and '.' stand as they are, every other byte and a leading '.' become "%XX". Distinct names
// stay distinct, and no name can climb out of its directory.
std::string StoreFileNameComponent(std::string_view name);

// An exclusive flock on the lock file name in folder, held until the object goes. The lock file
// must be a regular file: it is opened without following a link and without blocking, and
// anything else is refused and noted. With create, it is created when it can be; a store only
// read by this user (another user's shared files) is locked through a read-only descriptor.
// Without create, an existing lock file is opened read-only and a missing one leaves the lock not
// held: a reader that may not write the store changes nothing.
// A lock that another process keeps is waited for a bounded time only (StoreSetLockWait); after
// one such wait on a path, later attempts on it in this process only try once, so a stuck holder
// costs a dialog one wait, not one per value.
void StoreSetLockWait(int milliseconds);

// Bounded: wait as above, for a save, and note a lock not had. TryOnce: for a read, which needs
// the lock only to set a damaged file aside and reads the atomically replaced file as well
// without it.
enum class StoreLockWait { Bounded, TryOnce };

class StoreLock {
 public:
  StoreLock() = default;
  StoreLock(const StoreFolder& folder, std::string_view name, mode_t mode, bool create = true,
            StoreLockWait wait = StoreLockWait::Bounded);
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  StoreLock(StoreLock&& other) noexcept;
  StoreLock& operator=(StoreLock&& other) noexcept;
  ~StoreLock();

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
