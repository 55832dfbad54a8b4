// A D-Bus message bus of the test's own, standing in for the system bus: at a socket path the
// test chooses (the private cupsd's DBUS_SYSTEM_BUS_ADDRESS, say), open to every local account,
// stopped by its PID when the test lets go of it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/Files.h"

extern char** environ;

namespace vqtest {

class PrivateBus {
 public:
  explicit PrivateBus(const std::filesystem::path& socket) : socket_(socket) {
    config_ = socket.string() + ".conf";
    Spit(config_, R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)" +
                      socket.string() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow send_type="signal"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)");
    Start();
  }
  ~PrivateBus() { Stop(); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return pid_ > 0; }
  std::string address() const { return "unix:path=" + socket_.string(); }

  // Starts the bus (again); true once its socket is there.
  bool Start() {
    Stop();
    std::error_code error;
    std::filesystem::remove(socket_, error);
    const std::string option = "--config-file=" + config_;
    const char* argv[] = {"dbus-daemon", option.c_str(), "--nofork", "--nopidfile", "--nosyslog", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Its notes on fd limits it may not raise are no test's concern.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 500 && pid_ > 0 && !std::filesystem::exists(socket_, error); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pid_ > 0 && std::filesystem::exists(socket_, error);
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::filesystem::path socket_;
  std::string config_;
  pid_t pid_ = -1;
};

}  // namespace vqtest
