// Reading a file of the bundle's or a property list's size in one go: opened without waiting (a
// pipe swapped in cannot hold the caller up), judged through the descriptor it is read from, and
// read with as few calls as its size allows.
#pragma once

#include <cstddef>
#include <string>

enum class SmallFileRead { Read, CannotOpen, NotRegular, TooLarge };

// The whole of path into bytes, when it is a regular file of at most limit bytes. A file that
// grows under the read is read up to its size at the open.
SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes);
