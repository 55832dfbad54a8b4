// vqpde-agent: runs in a person's desktop session and brings up the print dialog's panes for every
// job of theirs that a vqpde queue holds until it has the panes' entries.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "Agent.h"
#include "vqpde/Version.h"

namespace {

std::string ProgramBesideThisOne(const char* name) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(name) : (self.parent_path() / name).string();
}

// One agent per person and display: the autostart entry and the systemd unit may both start one
// in the same session, and two would open two windows for every job. Another session of the same
// person, on another display, has its own.
bool OnlyAgentOfThisSession() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return true;
  std::string display = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  if (display.empty() && std::getenv("DISPLAY")) display = std::getenv("DISPLAY");
  for (char& c : display)
    if (c == '/') c = '_';
  const std::string path = std::string(runtime) + "/vqpde-agent" + (display.empty() ? "" : "-" + display) + ".lock";
  // Kept open for the agent's whole life: the lock goes with the process.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Shows the print dialog's panes for every job of yours that a vqpde queue holds for them.",
               "vqpde-agent"};
  app.set_version_flag("--version", VersionLine("vqpde-agent"), "Print vqpde-agent's version and exit");
  std::string dialog = ProgramBesideThisOne("pdehost");
  app.add_option("--dialog", dialog, "The program started as `PROGRAM --gui --job ID` for each waiting job")
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << app.version() << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "vqpde-agent: %s\n", error.what());
    return 2;
  }
  if (!OnlyAgentOfThisSession()) {
    std::fprintf(stderr, "vqpde-agent: another agent already runs in this session\n");
    return 0;
  }
  return Agent(dialog).Run();
}
