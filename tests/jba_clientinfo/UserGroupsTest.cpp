/*
 * Checks how a user's membership in a group is decided, and with it who counts as an
 * administrator. The fixture replaces the system's login name, user, group and directory lookups
 * with callbacks over in-memory maps. The callbacks read the fixture's fields at each call, so a
 * test can change login_ or a group's members without installing them again. The tests cover the
 * routes into a group, the message for an unknown user, the absence of caching, and the agreement
 * between two administrator checks.
 */
#include <gtest/gtest.h>

#include <map>

#include "jba/UserGroups.h"
#include "system/SystemSeams.h"
#include "system/UserDatabase.h"

namespace {

// A small user and group database: gid 80 is the administrators' group of the build ("lpadmin"
// unless configured otherwise).
class UserGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    users_ = {{"anna", {"anna", 501, 80}},    // primary group admin
              {"ben", {"ben", 502, 20}},      // listed as a member of admin
              {"carla", {"carla", 503, 20}},  // admin only through the directory service
              {"dave", {"dave", 504, 20}},    // no administrator
              {"root", {"root", 0, 0}}};      // the superuser, an administrator only as a member
    const std::string admin = SystemAdministratorsGroup();
    // Only ben and root are in member lists. The wheel group has gid 10 while root's primary group
    // is 0, so root can belong to it through the list alone.
    groups_ = {{admin, {admin, 80, {"ben"}}}, {"staff", {"staff", 20, {}}}, {"wheel", {"wheel", 10, {"root"}}}};
    directoryGroups_ = {{"carla", {20, 80}}};
    SystemSeams seams;
    seams.loginName = [this]() -> std::optional<std::string> { return login_; };
    seams.lookupUser = [this](const std::string& name) -> std::optional<SystemUser> {
      // Counted before the search, so lookups of unknown names count too.
      ++userLookups_;
      auto found = users_.find(name);
      return found == users_.end() ? std::nullopt : std::optional(found->second);
    };
    seams.lookupGroup = [this](const std::string& name) -> std::optional<SystemGroup> {
      auto found = groups_.find(name);
      return found == groups_.end() ? std::nullopt : std::optional(found->second);
    };
    seams.groupsOfUser = [this](const SystemUser& user) {
      auto found = directoryGroups_.find(user.name);
      // A user without a directory entry belongs just to the primary group. This keeps the
      // directory from hiding a broken member-list check for ben.
      return found == directoryGroups_.end() ? std::vector<gid_t>{user.primaryGroup} : found->second;
    };
    SetSystemSeams(std::move(seams));
  }
  // The callbacks capture this and must not stay installed after the fixture is gone.
  void TearDown() override { ResetSystemSeams(); }

  // Left empty, it stands for a process whose login name can't be determined.
  std::optional<std::string> login_;
  int userLookups_ = 0;
  std::map<std::string, SystemUser> users_;
  std::map<std::string, SystemGroup> groups_;
  std::map<std::string, std::vector<gid_t>> directoryGroups_;
};

// Any one route is enough: anna by primary group, ben by member list, carla by directory. An
// unknown group or a null one is a plain "no" and, unlike an unknown user, writes nothing to
// standard error.
TEST_F(UserGroupsTest, PrimaryGroupMemberListAndDirectoryAllCount) {
  const struct {
    const char* user;
    const char* group;
    bool expected;
  } cases[] = {
      {"anna", "lpadmin", true},  {"ben", "lpadmin", true},   {"carla", "lpadmin", true},
      {"dave", "lpadmin", false}, {"root", "lpadmin", false}, {"root", "wheel", true},
      {"dave", "staff", true},    {"ben", "nogroup", false},  {"anna", nullptr, false},
  };
  ASSERT_STREQ(SystemAdministratorsGroup(), "lpadmin") << "the cases name the default group";
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CheckUserGroups(c.user, c.group), c.expected) << c.user << " in " << (c.group ? c.group : "(null)");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(UserGroupsTest, UnknownUserIsReportedOnStandardError) {
  // An empty name and a null one are treated like a name the database lacks, with the same
  // message.
  for (const char* user : {"nobody-here", "", static_cast<const char*>(nullptr)}) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(CheckUserGroups(user, "lpadmin"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "groups: no such user.\n");
  }
}

TEST_F(UserGroupsTest, IsUserAdminAsksAfreshEachTime) {
  for (const char* login : {"anna", "ben", "carla"}) {
    login_ = login;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsUserAdmin()) << login;
  }
  login_ = "dave";
  EXPECT_FALSE(IsUserAdmin());
  const int before = userLookups_;
  EXPECT_FALSE(IsUserAdmin());
  // Exactly one more user lookup per call, so a change in membership takes effect at the next
  // question.
  EXPECT_EQ(userLookups_, before + 1) << "nothing is cached between calls";

  // The superuser is no administrator until the group lists it.
  login_ = "root";
  EXPECT_FALSE(IsUserAdmin());
  // Changing the member list alone turns the answer around, since user id 0 carries no special
  // right here.
  groups_[SystemAdministratorsGroup()].members.push_back("root");
  EXPECT_TRUE(IsUserAdmin());

  login_.reset();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(IsUserAdmin());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "groups: no such user.\n");
}

// The stores ask the same question without the pane: both answers agree for every user.
TEST_F(UserGroupsTest, StoresAndPaneAgreeOnWhoIsAdministrator) {
  for (const char* login : {"anna", "ben", "carla", "dave", "root", "nobody-here"}) {
    login_ = login;
    ::testing::internal::CaptureStderr();
    // Only the two answers are compared. Standard error is captured because the unknown login can
    // produce a message, and the captured text is then dropped.
    EXPECT_EQ(SystemRealUserIsAdministrator(), IsUserAdmin()) << login;
    ::testing::internal::GetCapturedStderr();
  }
}

}  // namespace
