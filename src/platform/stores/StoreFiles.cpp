/*
 * Opens the folders of a store and reads, replaces, locks and sets aside the files in them.
 * StoreOpenFolder walks down one folder at a time without following links below the root, and the
 * file functions name their files relative to the resulting descriptor, so a folder swapped on the
 * path later does not redirect them. A save goes to a temporary file that is renamed over the old
 * one, and file identities tell a caller whether a file has changed since it was looked at.
 * Failures gather in one guarded list, which StoreTakeFailure empties into a single message.
 */
#include "stores/StoreFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "system/CFDate.h"

namespace {

std::mutex failureGuard;
std::vector<std::string> failures;

// write may take only part of the bytes or be interrupted, so the loop goes on with what is left.
// On false, errno holds the reason; a write of zero bytes sets it to ENOSPC, since the call itself
// reports no error.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

std::string Why(int error) { return std::string(" (") + std::strerror(error) + ")"; }

void NoteRefusedFolder(const std::string& path) {
  StoreNoteFailure(path + ": a link or another kind of file where a folder should be; refused");
}

void NoteRefusedFile(const std::string& path) {
  StoreNoteFailure(path + ": a link or another kind of file where a regular file should be; refused");
}

// One folder below an open one, never through a link. A folder this process made gets its mode
// on its descriptor: a name could be swapped for a link between the two steps, a descriptor not.
int OpenBelow(int parent, const std::string& parentPath, std::string_view name, mode_t mode, bool create) {
  const std::string component(name);
  const std::string path = parentPath + "/" + component;
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  bool made = false;
  int fd = openat(parent, component.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT && create) {
    // EEXIST means another process made the folder in between; it is opened like any existing one
    // and its mode is left alone.
    if (mkdirat(parent, component.c_str(), mode) == 0) {
      made = true;
    } else if (errno != EEXIST) {
      StoreNoteFailure("cannot make " + path + Why(errno));
      return -1;
    }
    fd = openat(parent, component.c_str(), kFlags);
  }
  if (fd < 0) {
    // A missing folder is noted only when it should have been made; for a plain lookup it is a
    // normal answer.
    if (errno == ELOOP || errno == ENOTDIR)
      NoteRefusedFolder(path);
    else if (create || errno != ENOENT)
      StoreNoteFailure("cannot open " + path + Why(errno));
    return -1;
  }
  struct stat st {};
  // mkdir applies the umask; a directory shared by all users must stay readable to them.
  if (made && fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) != mode) fchmod(fd, mode);
  return fd;
}

// The root itself, by the path the setting gives; the directories above it are the setting's.
int OpenRoot(const std::string& root, mode_t mode, bool create) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(root.c_str(), kFlags);
  if (fd >= 0 || errno != ENOENT || !create) {
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) NoteRefusedFolder(root);
    return fd;
  }
  // For /home/u/.config/app the parent is /home/u/.config, and the loop tries /home, /home/u and
  // /home/u/.config in turn. This counts on an absolute root without a trailing slash.
  const std::size_t slash = root.find_last_of('/');
  const std::string parentPath = slash == 0 ? "/" : root.substr(0, slash);
  // With the scope's mode, as a first save under ~/.config must not leave it open to others.
  for (std::size_t end = parentPath.find('/', 1);; end = parentPath.find('/', end + 1)) {
    // The result is not looked at: folders that exist fail with EEXIST, and a parent that could
    // not be made shows when it is opened below.
    mkdir(parentPath.substr(0, end).c_str(), mode & 0777);
    if (end == std::string::npos) break;
  }
  int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) {
    StoreNoteFailure("cannot make " + root + Why(errno));
    return -1;
  }
  fd = OpenBelow(parent, slash == 0 ? "" : parentPath, root.substr(slash + 1), mode, true);
  close(parent);
  return fd;
}

// Six characters, a length StoreRemoveStaleTemporaries relies on. The suffix need not be unique,
// because StoreReplaceFile creates with O_EXCL and tries another one on a clash.
std::string RandomSuffix() {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
    const auto seed = std::uint64_t(CFAbsoluteTimeGetCurrent() * 1e6) ^ std::uint64_t(getpid());
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (8 * i));
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += alphabet[b % (sizeof alphabet - 1)];
  return suffix;
}

}  // namespace

// Keeps at most 8 distinct lines; further ones are dropped until StoreTakeFailure empties the
// list.
void StoreNoteFailure(const std::string& line) {
  std::lock_guard<std::mutex> guard(failureGuard);
  // A stuck lock or a refused folder is met once per value; it is said once.
  if (failures.size() < 8 && std::find(failures.begin(), failures.end(), line) == failures.end())
    failures.push_back(line);
}

// Hands out each kept line once, including those noted by other threads, since the list belongs to
// the whole process.
std::string StoreTakeFailure() {
  std::lock_guard<std::mutex> guard(failureGuard);
  std::string said;
  for (const std::string& line : failures) said += (said.empty() ? "" : "; ") + line;
  failures.clear();
  return said;
}

StoreFolder::StoreFolder(StoreFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), scope_(other.scope_) {}

// Swaps, so the descriptor held before is closed when other is destroyed; in StoreOpenFolder that
// is a temporary, which closes each parent folder as soon as the step to its child is done.
StoreFolder& StoreFolder::operator=(StoreFolder&& other) noexcept {
  std::swap(fd_, other.fd_);
  std::swap(path_, other.path_);
  std::swap(scope_, other.scope_);
  return *this;
}

StoreFolder::~StoreFolder() {
  if (fd_ >= 0) close(fd_);
}

std::string StoreFolder::PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

StoreFolder StoreOpenFolder(StoreScope scope, std::initializer_list<std::string_view> folders, StoreFolderOpen how) {
  const StoreRootPath where = StoreScopeRoot(scope);
  if (where.root.empty()) return {};
  const mode_t mode = StoreDirectoryMode(scope);
  const bool create = how == StoreFolderOpen::Create;
  StoreFolder folder(OpenRoot(where.root, mode, create), where.root, scope);
  // Once a step fails the folder holds no descriptor and the remaining steps do nothing, so the
  // caller gets an unopened folder rather than one partway down.
  auto descend = [&](std::string_view name) {
    if (!folder.opened()) return;
    const int fd = OpenBelow(folder.fd(), folder.path(), name, mode, create);
    folder = StoreFolder(fd, fd >= 0 ? folder.PathOf(name) : std::string(), scope);
  };
  for (const std::string& name : where.below) descend(name);
  for (std::string_view name : folders) descend(name);
  return folder;
}

namespace {

// The clock file times are taken from, read before the file is looked at: a write after the look
// leaves a time at least this.
timespec CoarseNow() {
  timespec now{};
  // The precise clock can run ahead of the coarse one and would make a file written in the current
  // tick look settled.
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool Earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

StoreFileIdentity IdentityOf(const struct stat& st, const timespec& lookedAt) {
  StoreFileIdentity identity;
  identity.exists = true;
  // A file stamped in the same tick as the look may be written again without its time changing, so
  // it is not settled: a time of 100.004 seen at 100.004 is not, seen at 100.008 it is.
  identity.settled = Earlier(st.st_mtim, lookedAt);
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modified = st.st_mtim;
  identity.owner = st.st_uid;
  identity.mode = st.st_mode;
  return identity;
}

// Absence counts as settled, so a file missing at both looks compares as unchanged.
StoreFileIdentity NoFile() {
  StoreFileIdentity identity;
  identity.settled = true;
  return identity;
}

}  // namespace

// An earlier identity that is not settled counts as changed even if all its values match; owner
// and mode take no part in the comparison.
bool StoreFileUnchanged(const StoreFileIdentity& was, const StoreFileIdentity& now) {
  if (!was.settled || was.exists != now.exists) return false;
  return !was.exists || (was.device == now.device && was.inode == now.inode && was.size == now.size &&
                         was.modified.tv_sec == now.modified.tv_sec && was.modified.tv_nsec == now.modified.tv_nsec);
}

StoreFileIdentity StoreIdentifyFile(const StoreFolder& folder, std::string_view name) {
  if (!folder.opened()) return NoFile();
  const timespec lookedAt = CoarseNow();
  struct stat st {};
  if (fstatat(folder.fd(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return NoFile();
    return StoreFileIdentity{};  // unknown: matches nothing
  }
  return IdentityOf(st, lookedAt);
}

StoreReadResult StoreReadFile(const StoreFolder& folder, std::string_view name, std::string& bytes,
                              StoreReadAccess access, StoreFileIdentity* identity) {
  bytes.clear();
  if (identity) *identity = StoreFileIdentity{};
  if (!folder.opened()) {
    if (identity) *identity = NoFile();
    return StoreReadResult::Missing;
  }
  const std::string file(name);
  const timespec lookedAt = CoarseNow();
  // O_NONBLOCK keeps a FIFO under this name from blocking the open; the regular-file check below
  // then refuses it.
  int fd = openat(folder.fd(), file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) {
      if (identity) *identity = NoFile();
      return StoreReadResult::Missing;
    }
    // A link where none may be, or a kind of file that cannot be opened as one.
    if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
      NoteRefusedFile(folder.PathOf(name));
      return StoreReadResult::Refused;
    }
    return StoreReadResult::Unreadable;
  }
  struct stat st {};
  // Kind and owner are checked on the open descriptor, so they hold for the very file that is
  // read. For OwnerOnly a mode such as 0644, where 0644 & 077 is 044, is narrowed to 0600 before
  // any byte is read; if that fails the result is Failed.
  StoreReadResult result = StoreReadResult::Read;
  if (fstat(fd, &st) != 0) {
    result = StoreReadResult::Unreadable;
  } else if (!S_ISREG(st.st_mode) || (access == StoreReadAccess::OwnerOnly && st.st_uid != geteuid())) {
    NoteRefusedFile(folder.PathOf(name));
    result = StoreReadResult::Refused;
  } else if (access == StoreReadAccess::OwnerOnly && (st.st_mode & 077) != 0 && fchmod(fd, 0600) != 0) {
    result = StoreReadResult::Failed;
  }
  if (result == StoreReadResult::Read) {
    // Taken before the bytes are read: a write during the read gives the file a later time, which
    // no longer matches this identity.
    if (identity) *identity = IdentityOf(st, lookedAt);
    // Large files (a store of many printers) are read without growing the string as they come.
    bytes.reserve(std::size_t(std::max<off_t>(st.st_size, 0)));
  }
  char buffer[8192];
  while (result == StoreReadResult::Read) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = StoreReadResult::Unreadable;
    if (n <= 0) break;
    bytes.append(buffer, std::size_t(n));
  }
  // Unlike a plain memset, this is not optimised away; the bytes of a partial read are wiped below
  // in the same way.
  explicit_bzero(buffer, sizeof buffer);
  close(fd);
  if (result != StoreReadResult::Read) {
    explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
    if (identity) *identity = StoreFileIdentity{};
  }
  return result;
}

// Any error but ENOENT counts as existing, and so does a dangling link, so in doubt a name is not
// taken to be free.
bool StoreFileExists(const StoreFolder& folder, std::string_view name) {
  struct stat st {};
  return folder.opened() &&
         (fstatat(folder.fd(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT);
}

// Readers see either the old file or the complete new one, since the name changes hands in one
// rename. The data is synced before that rename, as otherwise a crash could leave the name on an
// empty or partial file. A link under the name is itself replaced, not its target.
bool StoreReplaceFile(const StoreFolder& folder, std::string_view name, std::string_view bytes, mode_t mode) {
  if (!folder.opened()) return false;
  const std::string file(name);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = file + ".tmp-" + RandomSuffix();
    fd = openat(folder.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    StoreNoteFailure("cannot write " + folder.PathOf(name) + Why(errno));
    return false;
  }
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  // Saved at once, because the close and unlinkat that follow may overwrite errno.
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && renameat(folder.fd(), temporary.c_str(), folder.fd(), file.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlinkat(folder.fd(), temporary.c_str(), 0);
    StoreNoteFailure("cannot write " + folder.PathOf(name) + Why(error));
    return false;
  }
  // The rename itself reaches the disk only with the directory.
  fsync(folder.fd());
  return true;
}

// Resolves a link in the current user's folder to the folder and name of its target, so that a
// later replace writes the target and keeps the link. Where a condition fails, the folder and name
// come back as given.
StoreFileRef StoreFollowOwnLink(StoreFolder folder, std::string_view name) {
  struct stat link {};
  const std::string file(name);
  if (!folder.opened() || folder.scope() != StoreScope::CurrentUser ||
      fstatat(folder.fd(), file.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode) ||
      link.st_uid != geteuid())
    return {std::move(folder), file};
  // The link lies in this user's own folder, which nobody else may write; where it points is the
  // user's choice, like any path the user gives.
  char* target = realpath(folder.PathOf(name).c_str(), nullptr);
  if (!target) return {std::move(folder), file};
  const std::string resolved = target;
  std::free(target);
  const std::size_t slash = resolved.find_last_of('/');
  const std::string directory = slash == 0 ? "/" : resolved.substr(0, slash);
  const std::string base = resolved.substr(slash + 1);
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) return {std::move(folder), file};
  // Checked through the opened folder, since the target may have changed after realpath: it must
  // be a regular file of this user.
  if (fstatat(fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return {std::move(folder), file};
  }
  return {StoreFolder(fd, directory, folder.scope()), base};
}

// Cannot tell a leftover from a temporary still being written, so it must not run while another
// process replaces the same file.
void StoreRemoveStaleTemporaries(const StoreFolder& folder, std::string_view name) {
  if (!folder.opened()) return;
  const std::string prefix = std::string(name) + ".tmp-";
  // A separate descriptor, because fdopendir takes it over and closedir closes it, while the one
  // in folder must stay open.
  const int fd = openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    std::string_view entryName = entry->d_name;
    // The random suffix's six characters, nothing else: a file of any other name is not ours.
    if (entryName.size() != prefix.size() + 6 || entryName.substr(0, prefix.size()) != prefix) continue;
    unlinkat(folder.fd(), entry->d_name, 0);
  }
  closedir(dir);
}

// Renames the file to its name plus .corrupt- and the UTC time; when that name is taken, -1, -2
// and so on are appended, so earlier copies are not overwritten.
bool StoreSetFileAside(const StoreFolder& folder, std::string_view name) {
  if (!folder.opened()) return false;
  const std::string file(name);
  auto now = std::time_t(CFAbsoluteTimeGetCurrent() + kCFAbsoluteTimeIntervalSince1970);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string base = file + ".corrupt-" + stamp;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string aside = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    if (renameat2(folder.fd(), file.c_str(), folder.fd(), aside.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE; the caller holds the store's lock.
    if (StoreFileExists(folder, aside)) continue;
    return renameat(folder.fd(), file.c_str(), folder.fd(), aside.c_str()) == 0;
  }
  return false;
}

// Different names give different results, because % itself becomes %25; a/b becomes a%2Fb. A
// leading dot is escaped too, so .. becomes %2E. and the result is neither a parent reference nor
// a hidden file.
std::string StoreFileNameComponent(std::string_view name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 (c == '.' && i > 0);
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

namespace {
std::mutex lockWaitGuard;
int lockWaitMilliseconds = 2000;
// Paths whose bounded wait ran out. They are then tried without waiting until a try succeeds, so a
// lock held for good costs the full wait once and not at every attempt.
std::set<std::string> stuckLocks;

// Polls for the lock: flock has no timeout of its own, and a signal-based one would disturb the
// host's own handlers.
bool TakeLock(int fd, const std::string& path, StoreLockWait mode) {
  if (mode == StoreLockWait::TryOnce) return flock(fd, LOCK_EX | LOCK_NB) == 0;
  int wait;
  {
    std::lock_guard<std::mutex> guard(lockWaitGuard);
    wait = stuckLocks.count(path) ? 0 : lockWaitMilliseconds;
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  // The pauses double from 1 to 32 ms and then stay at 50; the last one is cut to the time left.
  for (long pause = 1;; pause = std::min(pause * 2, 50L)) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (wait == 0) {
        std::lock_guard<std::mutex> guard(lockWaitGuard);
        stuckLocks.erase(path);
      }
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // From 5.9 s to 6.1 s this gives 1000 - 800 = 200 ms; the nanosecond part may be negative.
    long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= wait) break;
    timespec nap{0, std::min(pause, long(wait) - elapsed) * 1000000};
    nanosleep(&nap, nullptr);
  }
  std::lock_guard<std::mutex> guard(lockWaitGuard);
  stuckLocks.insert(path);
  return false;
}
}  // namespace

// Forgets the stuck locks, so each gets the new wait in full; negative values count as 0, a single
// try.
void StoreSetLockWait(int milliseconds) {
  std::lock_guard<std::mutex> guard(lockWaitGuard);
  lockWaitMilliseconds = std::max(milliseconds, 0);
  stuckLocks.clear();
}

// The lock is held only if fd_ is set at the end; each earlier return leaves the object without
// it.
StoreLock::StoreLock(const StoreFolder& folder, std::string_view name, mode_t mode, bool create, StoreLockWait wait) {
  if (!folder.opened()) return;
  const std::string file(name);
  const std::string path = folder.PathOf(name);
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  // Whoever can open a lock can hold it, read-only as well: in the shared store that would let any
  // account stall every administrator's save. Only those who may write the store need the lock.
  mode &= ~mode_t(S_IRWXO);
  // Exclusive creation tells whether this process made the file; only then is its mode set, which
  // undoes the umask.
  int fd = create ? openat(folder.fd(), file.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, mode) : -1;
  if (fd >= 0) {
    fchmod(fd, mode);
  } else {
    if (create) fd = openat(folder.fd(), file.c_str(), O_RDWR | kFlags);
    // flock works on a read-only descriptor too, so a user who may read the file but not write it
    // can still take the lock.
    if (fd < 0 && errno != ELOOP) fd = openat(folder.fd(), file.c_str(), O_RDONLY | kFlags);
  }
  struct stat st {};
  if (fd < 0 ? errno == ELOOP || errno == ENXIO : fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    NoteRefusedFile(path);
    if (fd >= 0) close(fd);
    return;
  }
  if (fd < 0) {
    if (create && wait == StoreLockWait::Bounded) StoreNoteFailure("cannot open " + path + Why(errno));
    return;
  }
  if (!TakeLock(fd, path, wait)) {
    if (wait == StoreLockWait::Bounded) StoreNoteFailure(path + ": held by another process; not had in time");
    close(fd);
    return;
  }
  fd_ = fd;
}

StoreLock::StoreLock(StoreLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
  std::swap(fd_, other.fd_);
  return *this;
}

// Closing the descriptor gives up the flock. The lock file stays on disk, since deleting it could
// let two processes hold locks on different files of the same name.
StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);
}
