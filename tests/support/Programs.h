// Runs a program as a user would, with its standard streams in files, and keeps how it ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// A program started in the background. argv[0] is the program's path. stdinText is what standard
// input holds; env names variables set for the program on top of the caller's environment.
// beforeExec runs in the child just before the program starts (to become another account, say);
// false from it ends the child with status 126.
class RunningProgram {
 public:
  RunningProgram(std::vector<std::string> argv, const std::string& stdinText = "",
                 const std::vector<std::pair<std::string, std::string>>& env = {},
                 const std::function<bool()>& beforeExec = {})
      : scratch_("run") {
    if (scratch_.path().empty()) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    const std::string inPath = scratch_.path() / "stdin";
    std::ofstream(inPath, std::ios::binary) << stdinText;
    const std::string outPath = scratch_.path() / "stdout";
    const std::string errPath = scratch_.path() / "stderr";

    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (child_ == 0) {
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
  }
  ~RunningProgram() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return child_; }
  // What standard error holds so far.
  std::string ErrSoFar() const { return Slurp(scratch_.path() / "stderr"); }

  // Waits until the program ends; one still running after limit is killed, and its run says so.
  ProgramRun Wait(std::chrono::milliseconds limit = std::chrono::milliseconds::max()) {
    ProgramRun run;
    int status = 0;
    const auto end = limit == std::chrono::milliseconds::max() ? std::chrono::steady_clock::time_point::max()
                                                               : std::chrono::steady_clock::now() + limit;
    while (true) {
      const pid_t ended = waitpid(child_, &status, limit == std::chrono::milliseconds::max() ? 0 : WNOHANG);
      if (ended == child_) break;
      if (ended < 0 && errno != EINTR) throw std::runtime_error("waitpid: " + std::string(std::strerror(errno)));
      if (ended == 0 && std::chrono::steady_clock::now() >= end) {
        kill(child_, SIGKILL);
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        run.failure = "still running after " + std::to_string(limit.count()) + " ms; killed";
        break;
      }
      if (ended == 0) usleep(5000);
    }
    child_ = 0;
    if (run.failure.empty() && WIFEXITED(status))
      run.exitStatus = WEXITSTATUS(status);
    else if (run.failure.empty() && WIFSIGNALED(status))
      run.failure = std::string("killed by signal ") + strsignal(WTERMSIG(status));
    run.out = Slurp(scratch_.path() / "stdout");
    run.err = Slurp(scratch_.path() / "stderr");
    return run;
  }

 private:
  TempDir scratch_;
  pid_t child_ = 0;
};

inline ProgramRun RunProgram(std::vector<std::string> argv, const std::string& stdinText = "",
                             const std::vector<std::pair<std::string, std::string>>& env = {},
                             const std::function<bool()>& beforeExec = {}) {
  return RunningProgram(std::move(argv), stdinText, env, beforeExec).Wait();
}

}  // namespace vqtest
