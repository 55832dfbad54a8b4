// The one way the programs around CUPS own what a C library hands out: a pointer released by the
// library's own function (Owned), an array that function releases with its count (OwnedArray), and
// a file descriptor (UniqueFd). Each releases at the end of its scope, on every path out of it, and
// none can be copied; a release that must happen earlier (a descriptor closed before its file is
// renamed) is a reset(), never a bare close(). WriteAll is the write loop every holder of a
// descriptor needs.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

// Calls Release on a pointer that is not null; what Release returns is of no use at that point.
template <auto Release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* handle) const {
    // libcups marks its PPD API deprecated; the file that opened the PPD has said why it uses it,
    // and the warning would otherwise point here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Release(handle);
#pragma GCC diagnostic pop
  }
};

// Owned<ipp_t, ippDelete>, Owned<http_t, httpClose>, Owned<ppd_file_t, ppdClose>, Owned<FILE, fclose>,
// Owned<void, dlclose> ...
template <typename T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<Release>>;

// The arrays libcups gives with a count and frees with it: OwnedArray<cups_dest_t, cupsFreeDests>,
// OwnedArray<cups_option_t, cupsFreeOptions>.
template <typename T, auto Release>
class OwnedArray {
 public:
  OwnedArray(int count, T* items) : count_(items ? count : 0), items_(items) {}
  ~OwnedArray() {
    if (items_) Release(count_, items_);
  }
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;

  int size() const { return count_; }
  T* get() const { return items_; }
  T& operator[](int i) const { return items_[i]; }

 private:
  int count_;
  T* items_;
};

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }

  // Closes the descriptor held, if any, and holds fd. errno is kept: the reason for a failure
  // that made the caller give up is read after the descriptor went.
  void reset(int fd = -1) {
    const int held = std::exchange(fd_, fd);
    if (held < 0) return;
    const int saved = errno;
    ::close(held);
    errno = saved;
  }

  // Closes now and says whether that went well (errno tells why not): a write to a file is only
  // known to have reached it once its descriptor closed without error.
  bool Close() {
    const int held = release();
    return held < 0 || ::close(held) == 0;
  }

 private:
  int fd_ = -1;
};

// Writes all of bytes, going on after an interrupted or partial write. False when it could not,
// errno saying why (ENOSPC for a write that took nothing).
inline bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}
