// The build as cmake --install lays it out, staged in a temporary directory that every local
// account can enter. Tests that run a program as another account run it from here: the checkout
// and its build tree may sit in a directory only their owner can read (a clone under /root).
#pragma once

#include <filesystem>
#include <string>

#include "support/Programs.h"
#include "support/TempDir.h"

namespace vqtest {

class StagedInstall {
 public:
  StagedInstall() : dir_("install") {
    if (dir_.path().empty()) {
      failure_ = "mkdtemp failed";
      return;
    }
    namespace fs = std::filesystem;
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    // Staged (DESTDIR), so nothing is made outside the directory, not even the shared store.
    const ProgramRun run = RunProgram({"/usr/bin/cmake", "--install", VQPDE_BINARY_DIR, "--prefix", "/usr"}, "",
                                      {{"DESTDIR", dir_.path().string()}});
    if (run.exitStatus != 0) failure_ = "cmake --install: " + run.failure + run.out + run.err;
  }

  // Empty when the installation is there; else why not.
  const std::string& failure() const { return failure_; }
  // An installed program of bin/.
  std::string Program(const std::string& name) const { return (dir_.path() / "usr/bin" / name).string(); }
  // An installed administrator's program of sbin/.
  std::string AdministratorProgram(const std::string& name) const { return (dir_.path() / "usr/sbin" / name).string(); }
  // An installed sample of share/vqpde/.
  std::string Data(const std::string& name) const { return (dir_.path() / "usr/share/vqpde" / name).string(); }

 private:
  TempDir dir_;
  std::string failure_;
};

}  // namespace vqtest
