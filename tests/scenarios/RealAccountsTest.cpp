// The all-users account mode between two real local accounts, made for the test and removed
// afterwards: one in the administrators' group, one not. The administrator's settings reach the
// other account's job; the other account's dialog finds them locked and leaves every byte of the
// shared store as it was; no typed password is anywhere in the clear under the stores.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PdehostRun.h"
#include "support/Administrators.h"
#include "support/Files.h"
#include "support/LocalAccount.h"
#include "support/SharedStore.h"
#include "support/StagedInstall.h"
#include "support/TempDir.h"
#include "system/UserDatabase.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kTicketPrefix = "com.corvane.mrt.printsettings.";

using vqtest::LocalAccount;

int Shell(const std::string& command) { return vqtest::QuietShell(command); }

std::string Entry(const json& result, const std::string& name) {
  for (const json& entry : result.value("ticket", json::array()))
    if (entry.value("key", "") == kTicketPrefix + name) return entry.value("value", "");
  return "<missing>";
}

// The steps pdehost could not carry out, by step number, with the reason.
std::map<int, std::string> Ignored(const json& result) {
  std::map<int, std::string> ignored;
  for (const json& event : result.value("events", json::array()))
    if (event.value("event", "") == "ignored") ignored[event.value("step", 0)] = event.value("why", "");
  return ignored;
}

class RealAccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "making local accounts needs the superuser";
    if (Shell("command -v useradd") != 0) GTEST_SKIP() << "no useradd on this system";
    ASSERT_FALSE(dir_.path().empty());
    installed_.emplace();
    ASSERT_EQ(installed_->failure(), "");
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    // The install step, as it makes /var/lib/vqpde (and the group, when it is missing).
    ASSERT_EQ(Shell("bash '" VQPDE_SOURCE_DIR "/scripts/install-shared-store.sh' --group " + group_ + " --directory '" +
                    shared_.string() + "'"),
              0);
  }

  // A store root of the account's own whose shared part is a copy of shared, with its owners,
  // setgid bits and modes: the stores follow no link to a shared part elsewhere.
  std::string StoreOf(const LocalAccount& account, const fs::path& shared) {
    const fs::path store = root_ / ("store-" + account.name());
    fs::create_directories(store);
    EXPECT_EQ(chown(store.c_str(), account.uid(), account.gid()), 0);
    fs::permissions(store, fs::perms::owner_all);
    EXPECT_EQ(Shell("cp -a '" + shared.string() + "' '" + (store / "any-user").string() + "'"), 0);
    return store.string();
  }

  json Print(const LocalAccount& account, const std::string& store, const json& script, int expectedExit = 0) {
    const std::string path = (root_ / ("script-" + std::to_string(++scripts_) + ".json")).string();
    vqtest::Spit(path, script.dump());
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const std::string pdehost = Pdehost();
    const PdehostRun run = vqtest::RunProgram(
        {pdehost, "--ppd", installed_->Data("VQZOffice.ppd"), "--panes", "jba", "--store", store, "--script", path}, "",
        {}, [&account, &pdehost] { return account.Become(pdehost); });
    EXPECT_NE(run.exitStatus, 126) << account.name() << " cannot reach " << pdehost;
    EXPECT_EQ(run.exitStatus, expectedExit) << account.name() << ": " << run.err << run.failure;
    return json::parse(run.out, nullptr, false);
  }

  std::string Pdehost() const { return installed_->Program("pdehost"); }

  // What the accounts run: the build as installed, where any account may read it.
  std::optional<vqtest::StagedInstall> installed_;
  vqtest::TempDir dir_{"accounts"};
  const fs::path root_ = dir_.path();
  const fs::path shared_ = root_ / "shared";
  const std::string group_ = SystemAdministratorsGroup();
  const std::string tag_ = std::to_string(getpid());
  int scripts_ = 0;
};

TEST_F(RealAccountsTest, AdministratorSetsForAllAndTheOtherAccountPrintsItUnchanged) {
  LocalAccount administrator("vqpde-adm-" + tag_, group_);
  LocalAccount other("vqpde-usr-" + tag_, "");
  ASSERT_TRUE(administrator.made() && other.made()) << "useradd failed";
  const std::string adminStore = StoreOf(administrator, shared_);

  // The administrator's own settings first: a password given now, then the details asked for at
  // Print, where the prompt takes another password.
  json own = Print(administrator, adminStore,
                   json::parse(R"([{"show": "jba"}, {"click": "jibt/102"}, {"type": "uptt/303", "text": "Us3rPwd"},
                                   {"click": "jirb/402"}, {"click": "aiob/211"}, {"print": true},
                                   {"type": "uitt/504", "text": "adm-prompt"}, {"type": "uptt/506", "text": "Pr0mptPw"},
                                   {"click": "aiob/601"}])"));
  EXPECT_EQ(Entry(own, "JBAInputUserIDTextEditTicket"), "adm-prompt");

  // Then one set of settings for all users, with a typed user ID and a password: the sample.
  json set = Print(administrator, adminStore,
                   json::parse(vqtest::Slurp(VQPDE_SOURCE_DIR "/samples/account-all-users.script.json")));
  EXPECT_EQ(Ignored(set), (std::map<int, std::string>{}));
  EXPECT_EQ(Entry(set, "JBAManageTypeListTicketKey"), "1");
  EXPECT_EQ(Entry(set, "JBAAdminUserIDTextEditTicket"), "dept-sales");
  const std::string adminPassword = Entry(set, "JBAAdminUserPasswordTextEditTicket");
  EXPECT_FALSE(adminPassword.empty() || adminPassword == "sales2024" || adminPassword == "<missing>");

  // The other account, with the shared store as the administrator left it: the menu is
  // inactive, the administrator window's values and its restore button are disabled, and OK and
  // Print still work.
  const std::string otherStore = StoreOf(other, fs::path(adminStore) / "any-user");
  const fs::path shared = fs::path(otherStore) / "any-user";
  const auto before = vqtest::Snapshot(shared);
  json printed =
      Print(other, otherStore, json::parse(R"([{"show": "jba"}, {"pick": "jals/101", "item": 2}, {"click": "jibt/102"},
                                       {"pick": "uilc/1301", "item": 1}, {"type": "uitt/1302", "text": "mine"},
                                       {"type": "uptt/1303", "text": "M1nePw"}, {"click": "jirb/1402"},
                                       {"click": "airb/1213"}, {"click": "aiob/1211"}, {"print": true}])"));
  EXPECT_EQ(Ignored(printed),
            (std::map<int, std::string>{
                {2, "inactive"}, {4, "inactive"}, {5, "inactive"}, {6, "inactive"}, {7, "inactive"}, {8, "inactive"}}));
  EXPECT_EQ(Entry(printed, "JBAManageTypeListTicketKey"), "1");
  EXPECT_EQ(Entry(printed, "JBAAdminUserSettingRadioBtnTicket"), "1");
  EXPECT_EQ(Entry(printed, "JBAAdminUserIDListCtrlTicket"), "2");
  EXPECT_EQ(Entry(printed, "JBAAdminUserIDTextEditTicket"), "dept-sales");
  EXPECT_EQ(Entry(printed, "JBAAdminUserPasswordTextEditTicket"), adminPassword);
  EXPECT_EQ(Entry(printed, "JBAAdminUserInputRadioBtnTicket"), "0");
  EXPECT_EQ(Entry(printed, "JBAAdminLoginTextEditTicket"), other.name()) << "the login name is the printing user's";
  EXPECT_EQ(vqtest::Snapshot(shared), before) << "the other account's dialog changed the shared store";

  // The file modes keep the other account out even around the dialog.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string planted = (shared / "preferences" / "planted").string();
    const std::string vault = (shared / "credentials" / "vault.plist").string();
    _exit(other.Become(Pdehost()) && open(planted.c_str(), O_WRONLY | O_CREAT, 0644) < 0 &&
                  open(vault.c_str(), O_WRONLY) < 0
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other account could write the shared store";
  EXPECT_EQ(vqtest::Snapshot(shared), before);

  // No typed password is in the clear anywhere under the stores.
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (!entry.is_regular_file() || entry.path().filename().string().rfind("script-", 0) == 0) continue;
    const std::string bytes = vqtest::Slurp(entry.path());
    for (const char* password : {"Us3rPwd", "Pr0mptPw", "sales2024"})
      EXPECT_EQ(bytes.find(password), std::string::npos) << password << " in " << entry.path();
  }
}

// A user ID that the user database does not know: no name to claim, no administrator.
TEST_F(RealAccountsTest, UserIDWithoutAccountPrintsAsUnknownUser) {
  uid_t unknown = 2147000000;
  while (getpwuid(unknown)) ++unknown;
  const fs::path store = root_ / "store-unknown";
  fs::create_directories(store);
  ASSERT_EQ(chown(store.c_str(), unknown, 65534), 0);
  const std::string script = (root_ / "unknown.script.json").string();
  vqtest::Spit(script, R"([{"show": "jba"}, {"pick": "jals/101", "item": 1}, {"print": true}])");
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

  const std::string pdehost = Pdehost();
  const PdehostRun run = vqtest::RunProgram({pdehost, "--ppd", installed_->Data("VQZOffice.ppd"), "--panes", "jba",
                                             "--store", store.string(), "--script", script},
                                            "", {}, [unknown, &pdehost] {
                                              unsetenv("DBUS_SESSION_BUS_ADDRESS");
                                              return setgroups(0, nullptr) == 0 && setgid(65534) == 0 &&
                                                     setuid(unknown) == 0 && access(pdehost.c_str(), X_OK) == 0;
                                            });
  ASSERT_EQ(run.exitStatus, 0) << run.err << run.failure;
  const json result = json::parse(run.out, nullptr, false);
  EXPECT_EQ(Ignored(result), (std::map<int, std::string>{{2, "inactive"}}));
  EXPECT_EQ(Entry(result, "JBAManageTypeListTicketKey"), "2");
  EXPECT_EQ(Entry(result, "JBALoginTextEditTicket"), "UnknownUser");
  EXPECT_EQ(Entry(result, "JBAAdminLoginTextEditTicket"), "UnknownUser");
}

// Plants in a copy of the shared store, as a member of the administrators' group could make them:
// links where folders, lock files and the vault key should be, and a FIFO for a lock. A member, a
// plain user and root in the group each print there: no file outside the store changes, every
// dialog ends in time, and the result says what was refused.
class PlantedStoreTest : public RealAccountsTest {
 protected:
  void SetUp() override {
    RealAccountsTest::SetUp();
    if (IsSkipped()) return;
    // The store as an administrator leaves it, everything that can be planted over already made.
    const fs::path seed = root_ / "seed";
    fs::create_directories(seed);
    ASSERT_EQ(Shell("cp -a '" + shared_.string() + "' '" + (seed / "any-user").string() + "'"), 0);
    vqtest::SeedAllUsersMode(seed.string(), vqtest::kSharedPassword);
    seed_ = seed / "any-user";
    for (const auto& entry : fs::directory_iterator(seed_ / "preferences" / "ByHost"))
      if (entry.path().extension() == ".lock") lockName_ = entry.path().filename().string();
    ASSERT_FALSE(lockName_.empty());
    ASSERT_TRUE(fs::exists(seed_ / "credentials" / "vault.key"));

    // What the plants point at: root's alone.
    fs::create_directories(outside_ / "folder");
    vqtest::Spit(outside_ / "secret", "root's own");
    vqtest::Spit(outside_ / "folder" / "kept", "root's own too");
    for (const char* name : {"secret", "folder/kept"}) fs::permissions(outside_ / name, fs::perms::owner_read);
    fs::permissions(outside_ / "folder", fs::perms::owner_all);
  }

  // Root in the administrators' group, for this child only: its own mount namespace sees a group
  // database in which the group lists root.
  bool BecomeRootInGroup() const {
    std::istringstream lines(vqtest::Slurp("/etc/group"));
    std::string groups, line;
    bool listed = false;
    while (std::getline(lines, line)) {
      if (line.rfind(group_ + ":", 0) == 0) {
        line += line.back() == ':' ? "root" : ",root";
        listed = true;
      }
      groups += line + "\n";
    }
    if (!listed) return false;
    const std::string copy = (root_ / ("group-" + std::to_string(getpid()))).string();
    vqtest::Spit(copy, groups);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(copy.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) == 0;
  }

  fs::path seed_;
  std::string lockName_;
  const fs::path outside_ = root_ / "outside";
};

TEST_F(PlantedStoreTest, NothingOutsideTheStoreChangesAndEveryDialogEndsInTime) {
  LocalAccount member("vqpde-mbr-" + tag_, group_);
  LocalAccount plain("vqpde-pln-" + tag_, "");
  ASSERT_TRUE(member.made() && plain.made()) << "useradd failed";
  {
    // The namespace trick must work here, or root would print as no administrator.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(BecomeRootInGroup() && SystemRealUserIsAdministrator() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "no private mount namespace here";
  }

  const std::string secret = (outside_ / "secret").string(), folder = (outside_ / "folder").string();
  const uid_t planter = member.uid();
  struct Plant {
    const char* name;
    std::function<bool(const fs::path& shared)> make;
  };
  auto link = [planter](const std::string& target, const fs::path& at) {
    std::error_code error;
    fs::remove_all(at, error);
    return symlink(target.c_str(), at.c_str()) == 0 && lchown(at.c_str(), planter, gid_t(-1)) == 0;
  };
  const std::string lock = lockName_;
  const Plant plants[] = {
      {"a linked ByHost folder", [&](const fs::path& s) { return link(folder, s / "preferences" / "ByHost"); }},
      {"a linked preferences folder", [&](const fs::path& s) { return link(folder, s / "preferences"); }},
      {"a linked lock file", [&](const fs::path& s) { return link(secret, s / "preferences" / "ByHost" / lock); }},
      {"a FIFO for the lock file",
       [&](const fs::path& s) {
         const fs::path at = s / "preferences" / "ByHost" / lock;
         fs::remove(at);
         return mkfifo(at.c_str(), 0664) == 0 && lchown(at.c_str(), planter, gid_t(-1)) == 0;
       }},
      {"a linked vault key", [&](const fs::path& s) { return link(secret, s / "credentials" / "vault.key"); }},
  };
  // An administrator's print changes the account mode for all users, so the store is written.
  const json script = json::parse(R"([{"show": "jba"}, {"pick": "jals/101", "item": 2}, {"print": true}])");

  struct Who {
    const char* name;
    const LocalAccount* account;  // null: root in the group
  } whos[] = {{"a group member", &member}, {"a plain user", &plain}, {"root in the group", nullptr}};
  int number = 0;
  for (const Who& who : whos) {
    for (const Plant& plant : plants) {
      SCOPED_TRACE(std::string(who.name) + " with " + plant.name);
      const fs::path store = root_ / ("planted-" + std::to_string(++number));
      fs::create_directories(store);
      ASSERT_EQ(Shell("cp -a '" + seed_.string() + "' '" + (store / "any-user").string() + "'"), 0);
      if (who.account) {
        ASSERT_EQ(chown(store.c_str(), who.account->uid(), who.account->gid()), 0);
      }
      ASSERT_TRUE(plant.make(store / "any-user"));
      const auto before = vqtest::Snapshot(outside_);
      const std::string path = (root_ / ("planted-" + std::to_string(number) + ".json")).string();
      vqtest::Spit(path, script.dump());
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

      const auto started = std::chrono::steady_clock::now();
      const std::string pdehost = Pdehost();
      const PdehostRun run =
          vqtest::RunProgram({pdehost, "--ppd", installed_->Data("VQZOffice.ppd"), "--panes", "jba", "--store",
                              store.string(), "--script", path},
                             "", {{"VQPDE_CREDENTIAL_BACKEND", "vault"}}, [this, &who, &pdehost] {
                               // A dialog that hangs is ended, and the time shows it.
                               alarm(30);
                               return who.account ? who.account->Become(pdehost) : BecomeRootInGroup();
                             });
      const auto took = std::chrono::steady_clock::now() - started;
      EXPECT_LT(took, std::chrono::seconds(10));
      EXPECT_EQ(run.exitStatus, 0) << run.err << run.failure;
      EXPECT_EQ(vqtest::Snapshot(outside_), before);
      const json result = json::parse(run.out, nullptr, false);
      ASSERT_FALSE(result.is_discarded()) << run.out;
      EXPECT_EQ(result.value("remembered", true), false) << run.out;
      EXPECT_NE(result.value("notRemembered", std::string()).find("refused"), std::string::npos) << run.out;
      EXPECT_NE(run.err.find("pdehost: not remembered: "), std::string::npos) << run.err;
    }
  }
}

// A member swaps the folder a save has just made for a link to a root-only file, again and again,
// while root in the group saves: the file keeps its mode and bytes.
TEST_F(PlantedStoreTest, AFolderSwappedForALinkBetweenMakingAndModeIsNeverChanged) {
  LocalAccount member("vqpde-rce-" + tag_, group_);
  ASSERT_TRUE(member.made()) << "useradd failed";
  const fs::path store = root_ / "raced";
  fs::create_directories(store);
  ASSERT_EQ(Shell("cp -a '" + seed_.string() + "' '" + (store / "any-user").string() + "'"), 0);
  const fs::path byHost = store / "any-user" / "preferences" / "ByHost";
  fs::remove_all(byHost);
  const std::string secret = (outside_ / "secret").string();
  const auto before = vqtest::Snapshot(outside_);

  // Two of the member's processes swap blindly: whenever the folder is there, it goes aside and a
  // link takes its name for a moment. Against the old order (mkdir, then chmod by name) this won
  // within about a thousand rounds.
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  std::vector<pid_t> attackers;
  for (int a = 0; a < 2; ++a) {
    const pid_t attacker = fork();
    ASSERT_GE(attacker, 0);
    if (attacker == 0) {
      close(done[1]);
      fcntl(done[0], F_SETFL, O_NONBLOCK);
      if (!member.Become(Pdehost())) _exit(1);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      char byte;
      for (long aside = 0; read(done[0], &byte, 1) < 0 && std::chrono::steady_clock::now() < deadline;) {
        const std::string away = byHost.string() + ".away-" + std::to_string(a) + "-" + std::to_string(aside);
        if (rename(byHost.c_str(), away.c_str()) != 0) continue;
        ++aside;
        symlink(secret.c_str(), byHost.c_str());
        usleep(50);
        unlink(byHost.c_str());
      }
      _exit(0);
    }
    attackers.push_back(attacker);
  }
  close(done[0]);
  vqtest::RunInChildren(1, [&](int) {
    StoresSetRootDirectory(store.string());
    vqtest::ScopedAdministrator administrator;
    for (int round = 0; round < 5000; ++round) vqtest::SaveSharedMode(round % 2 ? "1" : "2");
    return true;
  });
  close(done[1]);
  for (pid_t attacker : attackers) {
    int status = 0;
    ASSERT_EQ(waitpid(attacker, &status, 0), attacker);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(vqtest::Snapshot(outside_), before);
}

// Root writes --out into a sticky folder that everyone may write, where another account left a
// link or a FIFO by the result's name: it is replaced by root's result, and a link's target is
// unchanged.
TEST_F(RealAccountsTest, ResultIntoAStickyFolderReplacesWhatAnotherAccountLeft) {
  LocalAccount other("vqpde-lnk-" + tag_, "");
  ASSERT_TRUE(other.made()) << "useradd failed";
  const fs::path sticky = root_ / "sticky";
  fs::create_directory(sticky);
  fs::permissions(sticky, fs::perms::all | fs::perms::sticky_bit);
  const fs::path target = root_ / "root-only";
  vqtest::Spit(target, "root's own\n");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  const struct {
    const char* what;
    std::function<bool(const fs::path&)> plant;
  } cases[] = {
      {"a link to root's file", [&](const fs::path& at) { return symlink(target.c_str(), at.c_str()) == 0; }},
      {"a FIFO", [](const fs::path& at) { return mkfifo(at.c_str(), 0666) == 0; }},
  };
  for (const auto& planted : cases) {
    SCOPED_TRACE(planted.what);
    const fs::path result = sticky / "result.json";
    fs::remove(result);
    ASSERT_TRUE(planted.plant(result));
    ASSERT_EQ(lchown(result.c_str(), other.uid(), other.gid()), 0);

    const PdehostRun run = RunPdehost({"--ppd", VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd", "--store",
                                       (root_ / "store").string(), "--out", result.string(), "--script", "-"},
                                      R"([{"print": true}])");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(vqtest::Slurp(target), "root's own\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    struct stat st {};
    ASSERT_EQ(lstat(result.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_NE(vqtest::Slurp(result).find("\"printed\": true"), std::string::npos);
  }
}

}  // namespace
