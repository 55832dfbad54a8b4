/*
 * Supplies the scenario tests with file helpers and a way to start pdehost, leaving the child
 * process itself to vqtest::RunProgram. Failing to write a file or make a scratch directory
 * throws.
 */
#include "PdehostRun.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string PdehostPath() { return VQPDE_BINARY_DIR "/bin/pdehost"; }

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that can't be opened yields an empty string, not an error.
  text << in.rdbuf();
  return text.str();
}

std::string SampleScript(const std::string& name) { return ReadFileText(VQPDE_SOURCE_DIR "/samples/" + name); }

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // A failed open shows here too, since the stream stays failed through the insertion.
  if (!out) throw std::runtime_error("cannot write " + path);
}

ScratchDirectory::ScratchDirectory() : dir_("scenario") {
  if (dir_.path().empty()) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
}

PdehostRun RunPdehost(const std::vector<std::string>& args, const std::string& stdinText,
                      const std::function<bool()>& asUser,
                      const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> argv = {PdehostPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return vqtest::RunProgram(argv, stdinText, env, asUser);
}
