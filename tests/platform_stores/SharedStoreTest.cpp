// What is kept for all users of the computer: administrators write it, everyone else only reads
// it, and a dialog of someone who is not an administrator leaves every byte under it as it was.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "credentials/CredentialStore.h"
#include "stores/StoreFiles.h"
#include "stores/StoreRoot.h"
#include "support/Administrators.h"
#include "support/Children.h"
#include "support/Files.h"
#include "support/SharedStore.h"
#include "support/TempDir.h"
#include "system/HostName.h"

namespace fs = std::filesystem;

namespace {

using vqtest::SaveSharedMode;
using vqtest::SaveSharedPassword;
using vqtest::SharedMode;
using vqtest::SharedPassword;

class SharedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    StoresSetRootDirectory(root_.string());
    vqtest::SeedAllUsersMode(root_.string(), vqtest::kSharedPassword);
  }
  void TearDown() override { StoresSetRootDirectory(""); }

  vqtest::TempDir dir_{"shared-store"};
  const fs::path root_ = dir_.path();
  const fs::path shared_ = root_ / "any-user";
};

// The sandbox lets this user write the directory, so only the stores' own refusal holds here.
TEST_F(SharedStoreTest, SomeoneElseReadsItAndChangesNoByte) {
  // Not even a lock file may appear: take away the ones the administrator's saves left.
  for (const auto& entry : fs::recursive_directory_iterator(shared_))
    if (entry.path().extension() == ".lock") fs::remove(entry.path());
  const auto before = vqtest::Snapshot(shared_);

  vqtest::RunInChildren(1, [](int) {
    vqtest::ScopedAdministrator notAdministrator(false);
    return SharedMode() == "1" && SharedPassword() == "adm1nPw" && !SaveSharedMode("2") && SharedMode() == "2" &&
           !SaveSharedPassword("m1ne") &&
           !CredentialStoreRemoveText(vqtest::kSharedPasswordKey, kCFPreferencesAnyUser) &&
           SharedPassword() == "adm1nPw";
  });
  EXPECT_EQ(vqtest::Snapshot(shared_), before);
}

// Another account reads the administrator's values through the files' modes alone, and the modes
// keep it from writing there even when it goes around the stores.
TEST_F(SharedStoreTest, AnotherAccountReadsButTheFileModesKeepItOut) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another account needs the superuser";
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  const auto before = vqtest::Snapshot(shared_);
  const fs::path preferences = shared_ / "preferences" / "ByHost";
  const fs::path vault = shared_ / "credentials" / "vault.plist";
  vqtest::RunInChildren(1, [&](int) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return false;
    if (SharedMode() != "1" || SharedPassword() != "adm1nPw" || SaveSharedMode("2") || SaveSharedPassword("m1ne"))
      return false;
    const std::string planted = (preferences / "planted").string();
    return open(planted.c_str(), O_WRONLY | O_CREAT, 0644) < 0 && open(vault.c_str(), O_WRONLY) < 0;
  });
  EXPECT_EQ(vqtest::Snapshot(shared_), before);
}

// What someone who may write the shared store could plant there, met by an administrator's save:
// refused and said, never followed or waited on, and nothing outside the store changes.
TEST(SharedStorePlants, AreRefusedAndSaidAndNothingOutsideChanges) {
  vqtest::TempDir dir("shared-plants");
  const fs::path outside = dir.path() / "outside";
  vqtest::Spit(outside / "file", "not the store's");
  fs::permissions(outside / "file", fs::perms::owner_read | fs::perms::owner_write);
  const auto before = vqtest::Snapshot(outside);
  const std::string host = [] {
    std::string name;
    return SystemGetHostName(name) ? StoreFileNameComponent(name) : std::string("localhost");
  }();
  const std::string lock = "preferences/ByHost/.GlobalPreferences." + host + ".plist.lock";
  auto link = [&](const fs::path& at) {
    fs::remove_all(at);
    fs::create_symlink(outside / "file", at);
  };
  auto fifo = [](const fs::path& at) {
    fs::remove_all(at);
    ASSERT_EQ(mkfifo(at.c_str(), 0664), 0);
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> plant;
    bool password;  // the plant is in the vault's way, not the preferences'
  } cases[] = {
      {"linked ByHost", [&](const fs::path& s) { link(s / "preferences/ByHost"); }, false},
      {"linked preferences", [&](const fs::path& s) { link(s / "preferences"); }, false},
      {"linked lock", [&](const fs::path& s) { link(s / lock); }, false},
      {"FIFO lock", [&](const fs::path& s) { fifo(s / lock); }, false},
      {"linked vault key", [&](const fs::path& s) { link(s / "credentials/vault.key"); }, true},
      {"FIFO vault lock", [&](const fs::path& s) { fifo(s / "credentials/vault.lock"); }, true},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = dir.path() / std::to_string(++number);
    vqtest::SeedAllUsersMode(root.string(), vqtest::kSharedPassword);
    c.plant(root / "any-user");
    const bool password = c.password;
    vqtest::RunInChildren(1, [&](int) {
      StoresSetRootDirectory(root.string());
      vqtest::ScopedAdministrator administrator;
      const bool saved = password ? vqtest::SaveSharedPassword("n3wPass") : vqtest::SaveSharedMode("2");
      const std::string said = StoreTakeFailure();
      if (saved || said.find("refused") == std::string::npos) {
        std::fprintf(stderr, "saved %d, said \"%s\"\n", saved, said.c_str());
        return false;
      }
      return true;
    });
    EXPECT_EQ(vqtest::Snapshot(outside), before);
  }
}

}  // namespace
