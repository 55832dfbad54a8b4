// Where the platform layer learns who and where the client is: the clock, the local time zone,
// the host and machine names, the resolver, the login name and the user and group database.
// Each service is asked through one small function of the platform layer (CFAbsoluteTimeGetCurrent,
// CFTimeZoneCopySystem, SystemGetHostName, CSCopyMachineName, SystemGetLoginName, SystemLookupUser,
// ...) that uses the real service unless a test has pointed it at a fixture here.
//
// Only code linked into a program can redirect a seam: no command-line flag, environment variable
// or file reaches them, so nobody running a dialog can claim another user's identity.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system/CFDate.h"

struct SystemUser {
  std::string name;
  uid_t uid = 0;
  gid_t primaryGroup = 0;
};

struct SystemGroup {
  std::string name;
  gid_t gid = 0;
  std::vector<std::string> members;
};

// Socket addresses (struct sockaddr_in or sockaddr_in6 bytes) in the resolver's order.
using SystemAddressList = std::vector<std::vector<std::uint8_t>>;

// An empty member leaves the real service in place.
struct SystemSeams {
  std::function<CFAbsoluteTime()> clock;
  // Returns a zone the caller releases.
  std::function<CFTimeZoneRef()> systemTimeZone;
  // false when the system has no host name to give.
  std::function<bool(std::string& name)> hostName;
  // The file holding the computer's pretty name; empty means /etc/machine-info.
  std::string machineInfoPath;
  // Resolves a host name to its addresses; 0 or a getaddrinfo error (EAI_...). Runs on a resolver
  // thread of its own, never on the thread that asked, and may take as long as it likes.
  std::function<int(const std::string& name, SystemAddressList& addresses)> resolve;
  // How long an asynchronous resolution may take before it is given up; 0 or less: no bound.
  std::optional<double> resolveTimeout;
  // The name of the real user's account; SystemGetRealUser then finds it through lookupUser.
  std::function<std::optional<std::string>()> loginName;
  std::function<std::optional<SystemUser>(const std::string& name)> lookupUser;
  std::function<std::optional<SystemGroup>(const std::string& name)> lookupGroup;
  // Every group the user belongs to, the primary group included.
  std::function<std::vector<gid_t>(const SystemUser& user)> groupsOfUser;
};

// Replaces all seams at once (members left empty go back to the real services). Call it on the
// thread that uses the services, with no resolution running.
void SetSystemSeams(SystemSeams seams);
void ResetSystemSeams();
const SystemSeams& CurrentSystemSeams();

// Two seconds unless a test set another bound.
inline constexpr double kDefaultResolveTimeout = 2.0;
