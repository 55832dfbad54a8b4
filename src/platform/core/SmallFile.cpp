#include "core/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return SmallFileRead::CannotOpen;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) return SmallFileRead::CannotOpen;
  if (!S_ISREG(st.st_mode)) return SmallFileRead::NotRegular;
  if (st.st_size < 0 || std::size_t(st.st_size) > limit) return SmallFileRead::TooLarge;
  bytes.resize(std::size_t(st.st_size));
  std::size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return bytes.clear(), SmallFileRead::CannotOpen;
    if (got == 0) break;
    size += std::size_t(got);
  }
  bytes.resize(size);
  return SmallFileRead::Read;
}
