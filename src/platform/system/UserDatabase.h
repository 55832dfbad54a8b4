// The user who runs the dialog and the system's user and group database. Lookups go through the
// C library's name services, so users and groups of a directory service count like local ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "system/SystemSeams.h"

// The account of the process's real user ID (getuid), from the user database; nothing when the
// user database has no entry for it. Never the terminal's login (getlogin), which after su, sudo
// or runuser names someone else, and never taken from the environment.
std::optional<SystemUser> SystemGetRealUser();
// The name of that account.
std::optional<std::string> SystemGetLoginName();

std::optional<SystemUser> SystemLookupUser(const std::string& name);
std::optional<SystemGroup> SystemLookupGroup(const std::string& name);
// Every group the user belongs to, the primary group included (getgrouplist).
std::vector<gid_t> SystemGetGroupsOfUser(const SystemUser& user);

// True when the group exists and the user belongs to it: as primary group, as a listed member, or
// through a directory service's memberships (for the process's own user, those its session holds:
// a membership given after its login counts from the next one, as for the files the group may
// write). The superuser gets no exception.
bool SystemUserIsInGroup(const SystemUser& user, const std::string& group);

// The name of the computer's administrators' group, a build setting (VQPDE_ADMIN_GROUP).
const char* SystemAdministratorsGroup();
// Whether the real user belongs to the administrators' group, asked afresh on every call. Only
// administrators may change what is kept for all users of the computer.
bool SystemRealUserIsAdministrator();
