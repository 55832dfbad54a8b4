// Runs the built pdehost as a user would and keeps what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

#include "support/Programs.h"
#include "support/TempDir.h"

using PdehostRun = vqtest::ProgramRun;

// The pdehost next to the tests in the build tree.
std::string PdehostPath();
// stdinText is what standard input holds (empty: nothing). asUser runs in the child just before
// pdehost starts (to become another account); false from it ends the child with status 126. env
// is set on top of the tests' own environment.
PdehostRun RunPdehost(const std::vector<std::string>& args, const std::string& stdinText = "",
                      const std::function<bool()>& asUser = {},
                      const std::vector<std::pair<std::string, std::string>>& env = {});

// A directory of its own for one test, removed when the holder goes; a run never goes on without
// one, so failing to make it throws.
class ScratchDirectory {
 public:
  ScratchDirectory();
  std::string path() const { return dir_.path().string(); }

 private:
  vqtest::TempDir dir_;
};

std::string ReadFileText(const std::string& path);
// The text of a script the samples ship.
std::string SampleScript(const std::string& name);
void WriteFileText(const std::string& path, const std::string& text);
