/*
 * Opens a file once, judges it with fstat and reads it through the same descriptor, so what was
 * judged is what is read. The constructor settles status_, which Read hands back if it rules out
 * reading.
 */
#include "core/SmallFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

SmallFile::SmallFile(const std::string& path, std::size_t limit) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // status_ is still CannotOpen here.
  if (fd_ < 0 || fstat(fd_, &info_) != 0) return;
  if (!S_ISREG(info_.st_mode))
    status_ = SmallFileRead::NotRegular;
  else if (info_.st_size < 0 || std::size_t(info_.st_size) > limit)
    status_ = SmallFileRead::TooLarge;
  else
    status_ = SmallFileRead::Read;
}

SmallFile::~SmallFile() {
  if (fd_ >= 0) ::close(fd_);
}

SmallFileRead SmallFile::Read(std::string& bytes) {
  bytes.clear();
  if (status_ != SmallFileRead::Read) return status_;
  bytes.resize(std::size_t(info_.st_size));
  std::size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t got = ::read(fd_, bytes.data() + size, bytes.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return bytes.clear(), SmallFileRead::CannotOpen;
    // The file shrank since fstat: with 100 bytes expected and 60 read, the text is cut to 60.
    if (got == 0) break;
    size += std::size_t(got);
  }
  bytes.resize(size);
  return SmallFileRead::Read;
}

SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  return SmallFile(path, limit).Read(bytes);
}
