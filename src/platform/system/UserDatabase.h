// The user who runs the dialog and the system's user and group database. Lookups go through the
// C library's name services, so users and groups of a directory service count like local ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "system/SystemSeams.h"

// The name of the login session's user (getlogin); without a login session, as in a service or a
// CI job, the name of the process's real user. Never taken from the environment.
std::optional<std::string> SystemGetLoginName();

std::optional<SystemUser> SystemLookupUser(const std::string& name);
std::optional<SystemGroup> SystemLookupGroup(const std::string& name);
// Every group the user belongs to, the primary group included (getgrouplist).
std::vector<gid_t> SystemGetGroupsOfUser(const SystemUser& user);
