// Runs a program as a user would, with its standard streams in files, and keeps how it ended.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/Files.h"
#include "support/TempDir.h"

namespace vqtest {

struct ProgramRun {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string failure;  // how it ended when it did not exit (a signal), for messages
  std::string out;
  std::string err;
};

// argv[0] is the program's path. stdinText is what standard input holds; env names variables
// set for the program on top of the caller's environment. beforeExec runs in the child just before
// the program starts (to become another account, say); false from it ends the child with status 126.
inline ProgramRun RunProgram(std::vector<std::string> argv, const std::string& stdinText = "",
                             const std::vector<std::pair<std::string, std::string>>& env = {},
                             const std::function<bool()>& beforeExec = {}) {
  TempDir scratch("run");
  if (scratch.path().empty()) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
  const std::string inPath = scratch.path() / "stdin";
  const std::string outPath = scratch.path() / "stdout";
  const std::string errPath = scratch.path() / "stderr";
  std::ofstream(inPath, std::ios::binary) << stdinText;

  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (beforeExec && !beforeExec()) _exit(126);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid: " + std::string(std::strerror(errno)));

  ProgramRun run;
  if (WIFEXITED(status))
    run.exitStatus = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    run.failure = std::string("killed by signal ") + strsignal(WTERMSIG(status));
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  return run;
}

}  // namespace vqtest
