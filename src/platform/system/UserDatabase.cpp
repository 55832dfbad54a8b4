#include "system/UserDatabase.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// The reentrant lookups want a buffer of unknown size: grow it until the entry fits.
template <class Entry, class Lookup>
bool LookUp(Lookup lookup, Entry& entry, std::vector<char>& buffer) {
  // The entry's strings point into this buffer, so the caller owns it and keeps it while reading
  // the entry. The size doubles from 1024; ERANGE at 16 MiB counts as not found.
  buffer.resize(1024);
  for (;;) {
    Entry* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (std::size_t(1) << 24)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A name or ID without an entry is reported as error 0 with a null found, so both are tested.
    return error == 0 && found;
  }
}

std::optional<SystemUser> UserFromEntry(const passwd& entry) {
  if (!entry.pw_name || !*entry.pw_name) return std::nullopt;
  return SystemUser{entry.pw_name, entry.pw_uid, entry.pw_gid};
}

// The effective group and the supplementary groups of this process.
std::vector<gid_t> ProcessGroups() {
  std::vector<gid_t> groups;
  for (int tries = 0; tries < 4; ++tries) {
    const int count = getgroups(0, nullptr);
    if (count < 0) break;
    groups.resize(std::size_t(count));
    const int got = getgroups(count, groups.data());
    if (got >= 0) {
      groups.resize(std::size_t(got));
      break;
    }
    groups.clear();  // the list grew between the two calls
  }
  groups.push_back(getegid());
  return groups;
}

}  // namespace

std::optional<SystemUser> SystemGetRealUser() {
  // Tests name the user through the login seam and give the account through the user seam.
  if (const auto& source = CurrentSystemSeams().loginName) {
    // With this seam set, getuid is not asked; without a lookupUser seam the name goes to the real
    // database.
    const std::optional<std::string> name = source();
    return name ? SystemLookupUser(*name) : std::nullopt;
  }
  passwd entry{};
  std::vector<char> buffer;
  const uid_t uid = getuid();
  if (!LookUp([uid](passwd* e, char* b, std::size_t n, passwd** r) { return getpwuid_r(uid, e, b, n, r); }, entry,
              buffer))
    return std::nullopt;
  return UserFromEntry(entry);
}

std::optional<std::string> SystemGetLoginName() {
  // The seam's name is returned as given, without checking that an account exists for it.
  if (const auto& source = CurrentSystemSeams().loginName) return source();
  if (auto user = SystemGetRealUser()) return user->name;
  return std::nullopt;
}

std::optional<SystemUser> SystemLookupUser(const std::string& name) {
  if (const auto& source = CurrentSystemSeams().lookupUser) return source(name);
  if (name.empty()) return std::nullopt;
  passwd entry{};
  std::vector<char> buffer;
  if (!LookUp([&name](passwd* e, char* b, std::size_t n, passwd** r) { return getpwnam_r(name.c_str(), e, b, n, r); },
              entry, buffer))
    return std::nullopt;
  return UserFromEntry(entry);
}

std::optional<SystemGroup> SystemLookupGroup(const std::string& name) {
  if (const auto& source = CurrentSystemSeams().lookupGroup) return source(name);
  if (name.empty()) return std::nullopt;
  group entry{};
  std::vector<char> buffer;
  if (!LookUp([&name](group* e, char* b, std::size_t n, group** r) { return getgrnam_r(name.c_str(), e, b, n, r); },
              entry, buffer))
    return std::nullopt;
  SystemGroup result{entry.gr_name ? entry.gr_name : "", entry.gr_gid, {}};
  // The member array ends with a null pointer.
  for (char** member = entry.gr_mem; member && *member; ++member) result.members.emplace_back(*member);
  return result;
}

std::vector<gid_t> SystemGetGroupsOfUser(const SystemUser& user) {
  if (const auto& source = CurrentSystemSeams().groupsOfUser) return source(user);
  std::vector<gid_t> groups(32);
  for (;;) {
    int count = int(groups.size());
    const int found = getgrouplist(user.name.c_str(), user.primaryGroup, groups.data(), &count);
    if (found >= 0) {
      groups.resize(std::size_t(found));
      return groups;
    }
    // count now holds the number needed; guard against a service that keeps asking for more.
    if (std::size_t(count) <= groups.size())
      groups.resize(groups.size() * 2);
    else
      groups.resize(std::size_t(count));
    if (groups.size() > 65536) return {user.primaryGroup};
  }
}

bool SystemUserIsInGroup(const SystemUser& user, const std::string& group) {
  const std::optional<SystemGroup> entry = SystemLookupGroup(group);
  if (!entry) return false;
  if (entry->gid == user.primaryGroup) return true;
  if (std::find(entry->members.begin(), entry->members.end(), user.name) != entry->members.end()) return true;
  // A directory service may keep memberships that the group entry does not list. The process's
  // own user holds them already: its login asked the same services for them, and they are what
  // lets it write where the group may. Asking the services again would load their modules into
  // every dialog of a user who is not a member.
  const SystemSeams& seams = CurrentSystemSeams();
  const bool ownUser = !seams.loginName && !seams.lookupUser && !seams.groupsOfUser && user.uid == getuid();
  const std::vector<gid_t> groups = ownUser ? ProcessGroups() : SystemGetGroupsOfUser(user);
  return std::find(groups.begin(), groups.end(), entry->gid) != groups.end();
}

const char* SystemAdministratorsGroup() { return VQPDE_ADMIN_GROUP; }

bool SystemRealUserIsAdministrator() {
  const std::optional<SystemUser> user = SystemGetRealUser();
  return user && SystemUserIsInGroup(*user, SystemAdministratorsGroup());
}
