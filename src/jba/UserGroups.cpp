/*
 * Answers group membership from the system's user database; a missing login name is passed on as
 * null and so ends like a failed lookup, with a message and false.
 */
#include "jba/UserGroups.h"

#include <cstdio>
#include <string>

#include "system/UserDatabase.h"

bool CheckUserGroups(const char* user, const char* group) {
  const std::optional<SystemUser> account = user ? SystemLookupUser(user) : std::nullopt;
  if (!account) {
    std::fputs("groups: no such user.\n", stderr);
    return false;
  }
  return group && SystemUserIsInGroup(*account, group);
}

bool IsUserAdmin() {
  const std::optional<std::string> login = SystemGetLoginName();
  return CheckUserGroups(login ? login->c_str() : nullptr, SystemAdministratorsGroup());
}
