// A real local account for a test, made with useradd and removed again with userdel: no home
// directory, no login shell. Needs root.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace vqtest {

// Runs a shell command quietly; its exit status, or -1.
inline int QuietShell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LocalAccount {
 public:
  // group: a supplementary group for the account, or "" for none. Other tests may be adding
  // accounts at the same moment, and the user database is locked while they do: try again for a
  // while.
  LocalAccount(const std::string& name, const std::string& group) : name_(name) {
    const std::string command = "useradd -M -N -s /usr/sbin/nologin -c 'vqpde test account' " +
                                (group.empty() ? std::string() : "-G " + group + " ") + name;
    for (int attempt = 0; attempt < 40 && !made_; ++attempt) {
      made_ = QuietShell(command) == 0;
      if (!made_) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (passwd* entry = made_ ? getpwnam(name.c_str()) : nullptr) {
      uid_ = entry->pw_uid;
      gid_ = entry->pw_gid;
    }
  }
  ~LocalAccount() {
    for (int attempt = 0; attempt < 40 && made_; ++attempt) {
      made_ = QuietShell("userdel " + name_) != 0;
      if (made_) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
  LocalAccount(const LocalAccount&) = delete;
  LocalAccount& operator=(const LocalAccount&) = delete;

  bool made() const { return made_ && uid_ != 0; }
  const std::string& name() const { return name_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

  // In a child: becomes the account as a login would (all its groups), and checks that it can
  // run program.
  bool Become(const std::string& program) const {
    if (initgroups(name_.c_str(), gid_) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0) return false;
    // The test's session bus and keyring are not the account's.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/nonexistent", 1);
    return access(program.c_str(), X_OK) == 0;
  }

 private:
  std::string name_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace vqtest
