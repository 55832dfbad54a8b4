#include "ResultFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "HostError.h"
#include "Owned.h"

namespace {

[[noreturn]] void CannotWrite(const std::string& path, int error) {
  throw HostError("--out: cannot write " + path + " (" + std::strerror(error) + ")");
}

struct Target {
  bool inPlace = false;
  // What is written in place, as it was found: an open by name meets whatever is there by then.
  dev_t device = 0;
  ino_t inode = 0;
  bool fifo = false;
  std::string directory;
  std::string name;
  // The mode of the file replaced, kept for the new one; none for a new name or a replaced link.
  bool keepMode = false;
  mode_t mode = 0;
};

bool Trusted(uid_t uid) { return uid == 0 || uid == geteuid(); }

// A link nobody but this user or root could have put there: theirs, in a directory of theirs
// that nobody else may write (/dev/stdout, a link of one's own in one's home). Such a link is the
// user's own choice of target, as the kernel's protected_symlinks rule has it; any other is
// replaced.
bool OwnLink(const std::string& directory, const struct stat& link) {
  struct stat dir {};
  return Trusted(link.st_uid) && stat(directory.c_str(), &dir) == 0 && Trusted(dir.st_uid) &&
         (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A FIFO or device to be written as it is: one of this user's or root's (/dev/null, a terminal,
// a pipe of one's own), or any in a directory nobody else may write. Another account's FIFO in
// /tmp would hand it the result, as the kernel's protected_fifos rule has it; it is replaced.
bool OwnDevice(const std::string& directory, const struct stat& device) {
  struct stat dir {};
  return Trusted(device.st_uid) ||
         (stat(directory.c_str(), &dir) == 0 && Trusted(dir.st_uid) && (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

Target Resolve(const std::string& path) {
  const std::filesystem::path given(path);
  Target target;
  target.directory = given.parent_path().string();
  if (target.directory.empty()) target.directory = ".";
  target.name = given.filename().string();
  if (target.name.empty() || target.name == "." || target.name == "..") CannotWrite(path, EISDIR);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) CannotWrite(path, errno);
    return target;
  }
  if (S_ISLNK(st.st_mode)) {
    struct stat end {};
    if (!OwnLink(target.directory, st) || stat(path.c_str(), &end) != 0) return target;
    if (!S_ISREG(end.st_mode)) {
      target.inPlace = !S_ISDIR(end.st_mode);
      if (!target.inPlace) CannotWrite(path, EISDIR);
      target.device = end.st_dev;
      target.inode = end.st_ino;
      target.fifo = S_ISFIFO(end.st_mode);
      return target;
    }
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(given, error);
    if (error) CannotWrite(path, error.value());
    return Resolve(real.string());
  }
  if (S_ISDIR(st.st_mode)) CannotWrite(path, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    target.inPlace = OwnDevice(target.directory, st);
    target.device = st.st_dev;
    target.inode = st.st_ino;
    target.fifo = S_ISFIFO(st.st_mode);
    return target;
  }
  target.keepMode = true;
  target.mode = st.st_mode & 0777;
  return target;
}

// Opens the device or FIFO Resolve found, and only that: whoever may write its directory (its
// owner, in another account's folder) could have put a link to one of this user's files there
// since.
UniqueFd OpenInPlace(const std::string& path, const Target& target, int flags) {
  errno = 0;
  UniqueFd fd(::open(path.c_str(), flags));
  if (!fd.valid()) CannotWrite(path, errno ? errno : EACCES);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) CannotWrite(path, errno);
  if (opened.st_dev != target.device || opened.st_ino != target.inode)
    throw HostError("--out: cannot write " + path + " (it was replaced while it was opened)");
  return fd;
}

}  // namespace

void CheckResultWritable(const std::string& path) {
  const Target target = Resolve(path);
  // Opening a FIFO is already news to its reader, and closing it again ends what the reader
  // gets (cat would be gone before the result came): only the right to write it is checked.
  if (target.inPlace && target.fifo) {
    if (::access(path.c_str(), W_OK) != 0) CannotWrite(path, errno);
    return;
  }
  if (target.inPlace) {
    const UniqueFd fd = OpenInPlace(path, target, O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // An empty write reaches the device: /dev/full refuses even that, /dev/null takes it.
    if (::write(fd.get(), "", 0) < 0) CannotWrite(path, errno);
    return;
  }
  if (::access(target.directory.c_str(), W_OK | X_OK) != 0) CannotWrite(path, errno);
  // A full disk would fail the result only after the stores had saved.
  struct statvfs space {};
  if (::statvfs(target.directory.c_str(), &space) == 0 && (geteuid() == 0 ? space.f_bfree : space.f_bavail) == 0)
    CannotWrite(path, ENOSPC);
}

void WriteResultFile(const std::string& path, std::string_view bytes) {
  const Target target = Resolve(path);
  if (target.inPlace) {
    // A FIFO whose reader left while the dialog ran would hold the open forever: without a
    // reader it fails at once, and the writes that follow block as a pipe's should.
    UniqueFd fd = OpenInPlace(path, target, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) CannotWrite(path, errno);
    const bool written = WriteAll(fd.get(), bytes);
    const int why = errno;
    if (!fd.Close() && written) CannotWrite(path, errno);
    if (!written) CannotWrite(path, why);
    return;
  }
  const UniqueFd dir(::open(target.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) CannotWrite(path, errno);
  // mkostemp creates with O_EXCL: a name someone else took, a link included, is never opened.
  std::string temporary = target.directory + "/." + target.name + ".XXXXXX";
  UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) CannotWrite(path, errno);
  mode_t mode = target.mode;
  if (!target.keepMode) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const std::string temporaryName = temporary.substr(temporary.find_last_of('/') + 1);
  bool ok = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  int why = errno;
  if (!fd.Close() && ok) {
    ok = false;
    why = errno;
  }
  if (ok && ::renameat(dir.get(), temporaryName.c_str(), dir.get(), target.name.c_str()) != 0) {
    ok = false;
    why = errno;
  }
  if (!ok) ::unlinkat(dir.get(), temporaryName.c_str(), 0);
  if (ok) ::fsync(dir.get());
  if (!ok) CannotWrite(path, why);
}
