// Whole files read and written behind the back of the code under test.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace vqtest {

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file's content, making its directory first when it is not there.
inline void Spit(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives the file this access and modification time, such as an old one, so that its identity
// vouches for what a store read of it.
inline bool SetModified(const std::filesystem::path& file, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  return utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

// Every entry under a directory with its mode, owner and group and, for a file, its bytes: two
// snapshots are equal only when nothing under it was added, removed or changed.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& top) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    struct stat st {};
    lstat(entry.path().c_str(), &st);
    std::string& what = seen[std::filesystem::relative(entry.path(), top).string()];
    what = std::to_string(st.st_mode) + ":" + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
    if (entry.is_regular_file()) what += ":" + Slurp(entry.path());
  }
  return seen;
}

}  // namespace vqtest
