/*
 * Does the stores' disk work with POSIX calls: directories are made level by level, files are read
 * whole into a string or replaced by a renamed temporary file, and damaged ones are renamed out of
 * the way. None of these functions takes a lock, so a caller that reads, changes and replaces a
 * file must hold a StoreLock across all the steps. Failures come back as results, and the only
 * lasting state is the descriptor a StoreLock owns.
 */
#include "stores/StoreFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "system/CFDate.h"

namespace {

// Gives a directory that can be opened in each case: "a/b" gives "a", "/b" gives "/" and a bare
// "b" gives ".".
std::string ParentDirectory(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// write may take fewer bytes than offered, so the view shrinks by what was taken: 10 bytes with 4
// written leave 6 for the next round. A result of 0 counts as failure, or the loop could spin
// forever.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat makes a dangling symbolic link count as taken. An error other than ENOENT also counts, so
// a name that could not be checked is not overwritten.
bool Exists(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

bool StoreMakeDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  // The search starts at 1 to skip a root slash: "/var/lib" is handled as "/var", then as the
  // whole path once find returns npos.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string prefix = path.substr(0, end);
    if (!prefix.empty() && !IsDirectory(prefix)) {
      // Another process may create the directory after the check above; EEXIST is then accepted if
      // a directory is there, and its mode is left alone.
      if (mkdir(prefix.c_str(), mode) == 0) {
        // mkdir applies the umask; a directory shared by all users must stay readable to them.
        chmod(prefix.c_str(), mode);
      } else if (errno != EEXIST || !IsDirectory(prefix)) {
        return false;
      }
    }
    if (end == std::string::npos) return true;
  }
}

StoreReadResult StoreReadFile(const std::string& path, std::string& bytes, StoreReadAccess access) {
  bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? StoreReadResult::Missing : StoreReadResult::Failed;
  struct stat st{};
  // The checks use the open descriptor, so they hold for the very file being read even if the path
  // is renamed meanwhile.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && access == StoreReadAccess::OwnerOnly)
    ok = st.st_uid == geteuid() && ((st.st_mode & 077) == 0 || fchmod(fd, 0600) == 0);
  char buffer[8192];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, std::size_t(n));
  }
  // A plain memset before the buffer goes out of scope could be optimized away; explicit_bzero is
  // not.
  explicit_bzero(buffer, sizeof buffer);
  close(fd);
  if (!ok) {
    // Wiping must come before clear, which sets the size to zero and would leave nothing for this
    // call to cover.
    explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
  }
  return ok ? StoreReadResult::Read : StoreReadResult::Failed;
}

bool StoreReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
  std::string temporary = path + ".tmp-XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The order matters: the mode is set before any content exists, and the content is flushed
  // before the rename, so a crash cannot leave the final name on a half-written file.
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  // close stands on the left so that it runs even when an earlier step failed.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk only with the directory.
  int dir = open(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new content is already in place here, so a failed directory flush does not turn the result
  // into a failure.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool StoreSetFileAside(const std::string& path) {
  // Moves the count from the 2001 epoch to the 1970 one that gmtime_r expects: 0 becomes
  // 978307200, stamped 20010101T000000Z.
  auto now = std::time_t(CFAbsoluteTimeGetCurrent() + kCFAbsoluteTimeIntervalSince1970);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string base = path + ".corrupt-" + stamp;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string aside = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    // The kernel checks and renames in one step, so a file set aside earlier is never replaced. A
    // taken name leads to "-1", "-2" and so on up to "-999".
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE; the caller holds the store's lock.
    if (Exists(aside)) continue;
    return rename(path.c_str(), aside.c_str()) == 0;
  }
  return false;
}

// '%' is itself encoded, which keeps the result unambiguous: "a/b" becomes "a%2Fb", "a%2Fb"
// becomes "a%252Fb", and ".." becomes "%2E.".
std::string StoreFileNameComponent(std::string_view name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // With a signed char, a byte such as 0xC3 would be negative and index outside hex.
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || (c == '.' && i > 0);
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

StoreLock::StoreLock(const std::string& path, mode_t mode, bool create) {
  // O_EXCL tells the creator apart from later openers, so only the process that made the file sets
  // its mode.
  int fd = create ? open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode) : -1;
  if (fd >= 0) {
    fchmod(fd, mode);
  } else {
    if (create) fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) return;
  int r;
  // Blocks until the other holder lets go; a signal only restarts the wait.
  do r = flock(fd, LOCK_EX);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    close(fd);
    return;
  }
  // Stored only once the lock is taken, so held() never reports a file that is merely open.
  fd_ = fd;
}

StoreLock::StoreLock(StoreLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
  // The lock this object held passes to other and is released when other is destroyed.
  std::swap(fd_, other.fd_);
  return *this;
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);
}
