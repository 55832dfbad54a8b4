// The all-users account mode between two real local accounts, made for the test and removed
// afterwards: one in the administrators' group, one not. The administrator's settings reach the
// other account's job; the other account's dialog finds them locked and leaves every byte of the
// shared store as it was; no typed password is anywhere in the clear under the stores.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "PdehostRun.h"
#include "support/Files.h"
#include "support/LocalAccount.h"
#include "support/TempDir.h"
#include "system/UserDatabase.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kTicketPrefix = "com.corvane.mrt.printsettings.";

using vqtest::Shell;

// An account of the test's own that can reach pdehost.
struct LocalAccount : vqtest::LocalAccount {
  using vqtest::LocalAccount::LocalAccount;
  bool Become() const { return vqtest::LocalAccount::Become() && access(PdehostPath().c_str(), X_OK) == 0; }
};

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
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    // The install step, as it makes /var/lib/vqpde (and the group, when it is missing).
    ASSERT_EQ(Shell("bash '" VQPDE_SOURCE_DIR "/scripts/install-shared-store.sh' --group " + group_ + " --directory '" +
                    shared_.string() + "'"),
              0);
  }

  // A store root of the account's own whose shared part is the one shared store.
  std::string StoreOf(const LocalAccount& account) {
    const fs::path store = root_ / ("store-" + account.name());
    fs::create_directories(store);
    EXPECT_EQ(chown(store.c_str(), account.uid(), account.gid()), 0);
    fs::permissions(store, fs::perms::owner_all);
    fs::create_directory_symlink(shared_, store / "any-user");
    return store.string();
  }

  json Print(const LocalAccount& account, const std::string& store, const json& script, int expectedExit = 0) {
    const std::string path = (root_ / ("script-" + std::to_string(++scripts_) + ".json")).string();
    vqtest::Spit(path, script.dump());
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const PdehostRun run = RunPdehost(
        {"--ppd", VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd", "--panes", "jba", "--store", store, "--script", path}, "",
        [&account] { return account.Become(); });
    EXPECT_NE(run.exitStatus, 126) << account.name() << " cannot reach " << PdehostPath()
                                   << ": the build tree must be readable by every account";
    EXPECT_EQ(run.exitStatus, expectedExit) << account.name() << ": " << run.err << run.failure;
    return json::parse(run.out, nullptr, false);
  }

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
  const std::string adminStore = StoreOf(administrator);
  const std::string otherStore = StoreOf(other);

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

  // The other account: the menu is inactive, the administrator window's values and its restore
  // button are disabled, and OK and Print still work.
  const auto before = vqtest::Snapshot(shared_);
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
  EXPECT_EQ(vqtest::Snapshot(shared_), before) << "the other account's dialog changed the shared store";

  // The file modes keep the other account out even around the dialog.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string planted = (shared_ / "preferences" / "planted").string();
    const std::string vault = (shared_ / "credentials" / "vault.plist").string();
    _exit(other.Become() && open(planted.c_str(), O_WRONLY | O_CREAT, 0644) < 0 && open(vault.c_str(), O_WRONLY) < 0
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other account could write the shared store";
  EXPECT_EQ(vqtest::Snapshot(shared_), before);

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

  const PdehostRun run = RunPdehost({"--ppd", VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd", "--panes", "jba", "--store",
                                     store.string(), "--script", script},
                                    "", [unknown] {
                                      unsetenv("DBUS_SESSION_BUS_ADDRESS");
                                      return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(unknown) == 0 &&
                                             access(PdehostPath().c_str(), X_OK) == 0;
                                    });
  ASSERT_EQ(run.exitStatus, 0) << run.err << run.failure;
  const json result = json::parse(run.out, nullptr, false);
  EXPECT_EQ(Ignored(result), (std::map<int, std::string>{{2, "inactive"}}));
  EXPECT_EQ(Entry(result, "JBAManageTypeListTicketKey"), "2");
  EXPECT_EQ(Entry(result, "JBALoginTextEditTicket"), "UnknownUser");
  EXPECT_EQ(Entry(result, "JBAAdminLoginTextEditTicket"), "UnknownUser");
}

}  // namespace
