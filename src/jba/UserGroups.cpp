#include "jba/UserGroups.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "system/UserDatabase.h"

bool CheckUserGroups(const char* user, const char* group) {
  const std::optional<SystemUser> account = user ? SystemLookupUser(user) : std::nullopt;
  if (!account) {
    std::fputs("groups: no such user.\n", stderr);
    return false;
  }
  if (!group) return false;
  const std::optional<SystemGroup> entry = SystemLookupGroup(group);
  if (!entry) return false;
  if (entry->gid == account->primaryGroup) return true;
  if (std::find(entry->members.begin(), entry->members.end(), account->name) != entry->members.end()) return true;
  // A directory service may keep memberships that the group entry does not list.
  const std::vector<gid_t> groups = SystemGetGroupsOfUser(*account);
  return std::find(groups.begin(), groups.end(), entry->gid) != groups.end();
}

bool IsUserAdmin() {
  const std::optional<std::string> login = SystemGetLoginName();
  return CheckUserGroups(login ? login->c_str() : nullptr, "admin");
}
