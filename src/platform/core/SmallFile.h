// Reading a file of the bundle's or a property list's size in one go: opened without waiting (a
// pipe swapped in cannot hold the caller up), judged through the descriptor it is read from, and
// read with as few calls as its size allows.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

enum class SmallFileRead { Read, CannotOpen, NotRegular, TooLarge };

// A file opened and judged, for a caller that looks at what it is (to reuse what it read of it
// before) ahead of reading it.
class SmallFile {
 public:
  SmallFile(const std::string& path, std::size_t limit);
  ~SmallFile();
  SmallFile(const SmallFile&) = delete;
  SmallFile& operator=(const SmallFile&) = delete;

  // Read when the file is there to be read.
  SmallFileRead status() const { return status_; }
  // What the descriptor said of the file; meaningful once status() is Read.
  const struct stat& info() const { return info_; }
  // The whole file into bytes, up to its size at the open.
  SmallFileRead Read(std::string& bytes);

 private:
  int fd_ = -1;
  struct stat info_ {};
  SmallFileRead status_ = SmallFileRead::CannotOpen;
};

// The whole of path into bytes, when it is a regular file of at most limit bytes. A file that
// grows under the read is read up to its size at the open.
SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes);
