// The install step of the shared store, run as cmake --install and scripts/setup.sh run it, on a
// directory of the test's own and with a group that exists already.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Files.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

int RunInstallStep(const std::string& arguments) {
  const std::string command =
      "bash '" VQPDE_SOURCE_DIR "/scripts/install-shared-store.sh' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

class InstallStepTest : public ::testing::Test {
 protected:
  vqtest::TempDir dir_{"install-step"};
  const fs::path store_ = dir_.path() / "vqpde";
};

TEST_F(InstallStepTest, RefusesWhatItCannotDoRight) {
  const struct {
    std::string arguments;
    int status;
  } cases[] = {
      {"--group 'ad min' --directory " + store_.string(), 2},
      {"--group admin --directory relative/path", 2},
      {"--colour blue", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(RunInstallStep(c.arguments), c.status) << c.arguments;
  if (geteuid() != 0) {
    EXPECT_EQ(RunInstallStep("--directory " + store_.string()), 1) << "only root may run it";
  }
  EXPECT_FALSE(fs::exists(store_));
}

TEST_F(InstallStepTest, MakesTheStoreRootsForAGroupThatExistsAndHandsOverWhatIsThere) {
  if (geteuid() != 0) GTEST_SKIP() << "the store is given to root and the group";
  const gid_t gid = getgid();
  const std::string group = getgrgid(gid)->gr_name;
  // An earlier install's file, private by mistake, and a link that points out of the store.
  const fs::path earlier = store_ / "preferences" / "ByHost" / ".GlobalPreferences.host.plist";
  vqtest::Spit(earlier, "<plist/>");
  fs::permissions(earlier, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path earlierLock = store_ / "preferences" / "ByHost" / ".GlobalPreferences.host.plist.lock";
  vqtest::Spit(earlierLock, "");
  fs::permissions(earlierLock, fs::perms::all);
  const fs::path outside = dir_.path() / "outside";
  vqtest::Spit(outside, "not the store's");
  fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(store_ / "credentials");
  fs::create_symlink(outside, store_ / "credentials" / "link");

  ASSERT_EQ(RunInstallStep("--group " + group + " --directory " + store_.string()), 0);
  for (const char* sub : {"", "preferences", "preferences/ByHost", "credentials"}) {
    const struct stat st = StatOf(store_ / sub);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << sub;
    EXPECT_EQ(st.st_mode & 07777, 02775u) << sub;
    EXPECT_EQ(st.st_uid, 0u) << sub;
    EXPECT_EQ(st.st_gid, gid) << sub;
  }
  EXPECT_EQ(StatOf(earlier).st_mode & 07777, 0664u);
  EXPECT_EQ(StatOf(earlierLock).st_mode & 07777, 0660u) << "a lock others could open they could hold";
  EXPECT_EQ(StatOf(earlier).st_gid, gid);
  EXPECT_EQ(StatOf(outside).st_mode & 07777, 0600u) << "a link is never followed";

  // A group that is not there is never made: the install step stops and makes nothing.
  const std::string missing = "vqpde-no-group-" + std::to_string(getpid());
  const fs::path other = dir_.path() / "other";
  EXPECT_EQ(RunInstallStep("--group " + missing + " --directory " + other.string()), 1);
  EXPECT_EQ(getgrnam(missing.c_str()), nullptr);
  EXPECT_FALSE(fs::exists(other));

  // Run again, it changes nothing; a link in place of the store is refused.
  EXPECT_EQ(RunInstallStep("--group " + group + " --directory " + store_.string()), 0);
  const fs::path linked = dir_.path() / "linked";
  fs::create_symlink(store_, linked);
  EXPECT_EQ(RunInstallStep("--group " + group + " --directory " + linked.string()), 1);
}

}  // namespace
