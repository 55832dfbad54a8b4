// Runs the built pdehost as a user would and keeps what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

struct PdehostRun {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string failure;  // how it ended when it did not exit (a signal), for messages
  std::string out;
  std::string err;
};

// The pdehost next to the tests in the build tree.
std::string PdehostPath();
// stdinText is what standard input holds (empty: nothing).
PdehostRun RunPdehost(const std::vector<std::string>& args, const std::string& stdinText = "");

// A directory of its own for one test, removed when the holder goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
