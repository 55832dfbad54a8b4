#include "PdehostRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string PdehostPath() { return VQPDE_BINARY_DIR "/bin/pdehost"; }

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

ScratchDirectory::ScratchDirectory() : dir_("scenario") {
  if (dir_.path().empty()) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
}

PdehostRun RunPdehost(const std::vector<std::string>& args, const std::string& stdinText,
                      const std::function<bool()>& asUser) {
  ScratchDirectory scratch;
  const std::string inPath = scratch.path() + "/stdin";
  const std::string outPath = scratch.path() + "/stdout";
  const std::string errPath = scratch.path() + "/stderr";
  WriteFileText(inPath, stdinText);

  std::vector<std::string> argv = {PdehostPath()};
  argv.insert(argv.end(), args.begin(), args.end());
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
    if (asUser && !asUser()) _exit(126);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid: " + std::string(std::strerror(errno)));

  PdehostRun run;
  if (WIFEXITED(status))
    run.exitStatus = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    run.failure = std::string("killed by signal ") + strsignal(WTERMSIG(status));
  run.out = ReadFileText(outPath);
  run.err = ReadFileText(errPath);
  return run;
}
