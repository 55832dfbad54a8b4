// Who counts as an administrator, for tests of what the stores let each user do: the build's
// administrators' group is answered with a group of its own that lists the process's real user,
// or nobody. The real user stays the real one, so a child that changes its user ID is judged as
// the user it became.
#pragma once

#include <string>
#include <vector>

#include "system/SystemSeams.h"
#include "system/UserDatabase.h"

namespace vqtest {

// A group ID that is nobody's primary group, so membership comes from the member list alone.
inline constexpr gid_t kAdministratorsGid = 2147000001;

// Fills the group seams of seams; the caller sets them (with its other seams) at once.
inline void SetAdministrator(SystemSeams& seams, bool administrator) {
  const auto user = SystemGetRealUser();
  const std::string name = user ? user->name : std::string();
  seams.lookupGroup = [name, administrator](const std::string& group) -> std::optional<SystemGroup> {
    if (group != SystemAdministratorsGroup()) return std::nullopt;
    SystemGroup entry{group, kAdministratorsGid, {}};
    if (administrator) entry.members.push_back(name);
    return entry;
  };
  seams.groupsOfUser = [](const SystemUser& account) { return std::vector<gid_t>{account.primaryGroup}; };
}

// For one test or one block: the real user is an administrator (or, with false, is not).
class ScopedAdministrator {
 public:
  explicit ScopedAdministrator(bool administrator = true) {
    SystemSeams seams = CurrentSystemSeams();
    SetAdministrator(seams, administrator);
    SetSystemSeams(std::move(seams));
  }
  ~ScopedAdministrator() {
    SystemSeams seams = CurrentSystemSeams();
    seams.lookupGroup = nullptr;
    seams.groupsOfUser = nullptr;
    SetSystemSeams(std::move(seams));
  }
  ScopedAdministrator(const ScopedAdministrator&) = delete;
  ScopedAdministrator& operator=(const ScopedAdministrator&) = delete;
};

}  // namespace vqtest
