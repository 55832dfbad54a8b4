/*
 * Exercises the CFPreferences calls against real files under a temporary store root, with the host
 * name, clock and administrator check replaced by fixed ones. The helpers set, copy and
 * synchronize string values, then parse the resulting property list directly, so a test can
 * compare what the process sees with what reached the disk. A set value is visible at once but
 * pending until a synchronize merges it into the file under a lock; a batch postpones that write
 * to its outermost end. Tests needing a second writer or another user fork a child, because the
 * store's state belongs to the process.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CFArray.h"
#include "core/CFDictionary.h"
#include "core/CFNumber.h"
#include "core/CFString.h"
#include "plist/PropertyList.h"
#include "prefs/CFPreferences.h"
#include "stores/StoreFiles.h"
#include "stores/StoreRoot.h"
#include "support/Administrators.h"
#include "support/Children.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "system/SystemSeams.h"

namespace fs = std::filesystem;

namespace {

// The domain used unless a test passes another; its text appears in the file names that the tests
// expect.
const CFStringRef kApp = CFSTR("com.corvane.mrt.vqpde.test");

// The host and the clock as the fixture sets them.
std::string HostComponent() { return "printroom-pc"; }
// CFAbsoluteTime counts seconds from 2001-01-01 UTC. The 8766 days up to 2025 give 757382400, and
// 03:04:05 adds 11045. The names of set-aside files carry this moment as 20250101T030405Z.
constexpr CFAbsoluteTime kNow = 757393445.0;  // 2025-01-01 03:04:05 UTC

using vqtest::Slurp;
using vqtest::Spit;

// Reads through the API, so pending changes are included. Absence and a value of another type come
// back as marker texts, which lets one string comparison tell the cases apart. The copied value is
// owned by the CFRef and released on return.
std::string CopyString(CFStringRef key, CFStringRef user = kCFPreferencesCurrentUser,
                       CFStringRef host = kCFPreferencesCurrentHost, CFStringRef app = kApp) {
  CFRef<CFTypeRef> value(CFPreferencesCopyValue(key, app, user, host));
  if (!value) return "<none>";
  if (CFGetTypeID(value.get()) != CFStringGetTypeID()) return "<not a string>";
  return CFStringGetUTF8(static_cast<CFStringRef>(value.get()));
}

// Only changes the value in this process; a synchronize is needed to bring it to the file. A null
// text passes a null value, which removes the key.
void SetString(CFStringRef key, const char* text, CFStringRef user = kCFPreferencesCurrentUser,
               CFStringRef host = kCFPreferencesCurrentHost, CFStringRef app = kApp) {
  CFRef<CFStringRef> value(text ? CFStringCreateWithUTF8(text) : nullptr);
  CFPreferencesSetValue(key, value.get(), app, user, host);
}

// The keys and string values of a preference file, read as any other reader of it would.
std::map<std::string, std::string> FileEntries(const fs::path& path) {
  std::map<std::string, std::string> entries;
  CFRef<CFTypeRef> stored(CFPropertyListCreateFromFile(path.string(), nullptr));
  // A file that is missing, unparsable or not a dictionary gives an empty map, so an expected
  // non-empty map fails cleanly instead of crashing.
  if (!stored || CFGetTypeID(stored.get()) != CFDictionaryGetTypeID()) return entries;
  auto dictionary = static_cast<CFDictionaryRef>(stored.get());
  for (CFTypeRef key : CFDictionaryGetKeys(dictionary)) {
    CFTypeRef value = CFDictionaryGetValue(dictionary, key);
    // A value that is not a string is kept as a marker, so that the key still counts in whole-map
    // comparisons.
    entries[CFStringGetUTF8(static_cast<CFStringRef>(key))] =
        CFGetTypeID(value) == CFStringGetTypeID() ? CFStringGetUTF8(static_cast<CFStringRef>(value)) : "<other>";
  }
  return entries;
}

// Finds the copies the store makes of damaged files by the mark in their names, in no particular
// order. A missing directory gives an empty list, since iterating over it would throw.
std::vector<fs::path> SetAsideFiles(const fs::path& directory) {
  std::vector<fs::path> found;
  if (!fs::exists(directory)) return found;
  for (auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(entry.path());
  return found;
}

// Runs body in a child process; the child reports through its exit status only.
void RunInChild(const std::function<bool()>& body) {
  // Expectations that fail inside a child would not reach this process's test result, so the body
  // has to return false for any failure.
  vqtest::RunInChildren(1, [&](int) { return body(); });
}

// Gives each test an empty store of its own and a fixed system. The root and the seams are
// process-wide settings, so they are installed before a test touches the store and undone after
// it.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its own directory.
    ASSERT_FALSE(root_.empty());
    StoresSetRootDirectory(root_.string());
    SystemSeams seams;
    seams.hostName = [](std::string& name) {
      name = HostComponent();
      return true;
    };
    seams.clock = [] { return kNow; };
    // Needed by the tests that write the any-user scope from this process; without it their result
    // would depend on the account that runs them.
    vqtest::SetAdministrator(seams, true);  // the shared scope is written by administrators
    SetSystemSeams(seams);
  }
  void TearDown() override {
    ResetSystemSeams();
    StoresSetRootDirectory("");
  }

  // The directory of any-host files, one for each user scope. Current-host files lie one level
  // deeper, in ByHost.
  fs::path UserDir(bool anyUser = false) const {
    return root_ / (anyUser ? "any-user" : "current-user") / "preferences";
  }
  // The file of kApp for the current host, for example
  // com.corvane.mrt.vqpde.test.printroom-pc.plist. It matches the default user and host of
  // CopyString and SetString.
  fs::path ByHostFile(bool anyUser = false) const {
    return UserDir(anyUser) / "ByHost" / ("com.corvane.mrt.vqpde.test." + HostComponent() + ".plist");
  }

  // Must stay declared before root_: members are initialized in declaration order, and root_ takes
  // its path from this one.
  vqtest::TempDir dir_{"prefs"};
  const fs::path root_ = dir_.path();
};

// One combination of user and host, with the file it must produce and the exact modes of that file
// and its directory.
struct ScopeCase {
  const char* name;
  CFStringRef user;
  CFStringRef host;
  const char* relativeFile;  // "<host>" stands for the host name
  // Applies to the directory that directly holds the file, which is ByHost in the current-host
  // cases.
  fs::perms directoryMode;
  fs::perms fileMode;
  // Shows the case by name in test output; the framework would otherwise dump the bytes of the
  // struct.
  friend void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.name; }
};

class PreferencesScopeTest : public PreferencesTest, public ::testing::WithParamInterface<ScopeCase> {};

// Follows one value through a scope: visible before any save, stored as the file's only entry, and
// still visible after the synchronize. The value holds a letter that takes two bytes in UTF-8, so
// the encoding must survive both ways.
TEST_P(PreferencesScopeTest, SetValueIsSeenAtOnceAndSynchronizeWritesTheDomainFile) {
  const ScopeCase& c = GetParam();
  CFStringRef key = CFSTR("QueueAcom.corvane.mrt.printsettings.PrintTypeUserIDReference");
  SetString(key, "J\xC3\xBCrgen", c.user, c.host);
  EXPECT_EQ(CopyString(key, c.user, c.host), "J\xC3\xBCrgen");

  ASSERT_TRUE(CFPreferencesSynchronize(kApp, c.user, c.host));
  std::string relative = c.relativeFile;
  // The mark is 6 characters long and gives way to the host name. The any-host cases do not
  // contain it and keep their path as it is.
  if (auto at = relative.find("<host>"); at != std::string::npos) relative.replace(at, 6, HostComponent());
  fs::path file = root_ / relative;
  EXPECT_EQ(FileEntries(file), (std::map<std::string, std::string>{{CFStringGetUTF8(key), "J\xC3\xBCrgen"}}));
  // The comparison is exact. A shared file created as 0664 under a umask of 022 would end up as
  // 0644 and fail here, since the group could no longer write it.
  EXPECT_EQ(fs::status(file).permissions(), c.fileMode);
  EXPECT_EQ(fs::status(file.parent_path()).permissions(), c.directoryMode);
  EXPECT_EQ(CopyString(key, c.user, c.host), "J\xC3\xBCrgen");
}

// Mode 0700: nobody but the owner may list or enter the directory.
constexpr auto kPrivateDir = fs::perms::owner_all;
// Mode 0600, the matching mode for files in the user's own scope.
constexpr auto kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;
// Setgid and group-writable: the administrators' group that owns the top directory owns all within.
constexpr auto kSharedDir =
    fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec | fs::perms::set_gid;
// Mode 0664: the group may write, everybody else may only read.
constexpr auto kSharedFile = kPrivateFile | fs::perms::group_read | fs::perms::group_write | fs::perms::others_read;

INSTANTIATE_TEST_SUITE_P(
    Scopes, PreferencesScopeTest,
    ::testing::Values(ScopeCase{"currentUserCurrentHost", kCFPreferencesCurrentUser, kCFPreferencesCurrentHost,
                                "current-user/preferences/ByHost/com.corvane.mrt.vqpde.test.<host>.plist", kPrivateDir,
                                kPrivateFile},
                      ScopeCase{"currentUserAnyHost", kCFPreferencesCurrentUser, kCFPreferencesAnyHost,
                                "current-user/preferences/com.corvane.mrt.vqpde.test.plist", kPrivateDir, kPrivateFile},
                      ScopeCase{"anyUserCurrentHost", kCFPreferencesAnyUser, kCFPreferencesCurrentHost,
                                "any-user/preferences/ByHost/com.corvane.mrt.vqpde.test.<host>.plist", kSharedDir,
                                kSharedFile},
                      ScopeCase{"anyUserAnyHost", kCFPreferencesAnyUser, kCFPreferencesAnyHost,
                                "any-user/preferences/com.corvane.mrt.vqpde.test.plist", kSharedDir, kSharedFile}),
    [](const auto& info) { return std::string(info.param.name); });

// Stores one key in three of the four user and host combinations. The fourth must stay empty, and
// so must the any-application domain, which shows that a copy does not fall back to a neighbouring
// domain.
TEST_F(PreferencesTest, ScopesAndHostsAreSeparateDomains) {
  CFStringRef key = CFSTR("key");
  SetString(key, "mine", kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
  SetString(key, "everyone's", kCFPreferencesAnyUser, kCFPreferencesCurrentHost);
  SetString(key, "any host", kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
  EXPECT_EQ(CopyString(key, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost), "mine");
  EXPECT_EQ(CopyString(key, kCFPreferencesAnyUser, kCFPreferencesCurrentHost), "everyone's");
  EXPECT_EQ(CopyString(key, kCFPreferencesCurrentUser, kCFPreferencesAnyHost), "any host");
  EXPECT_EQ(CopyString(key, kCFPreferencesAnyUser, kCFPreferencesAnyHost), "<none>");
  EXPECT_EQ(CopyString(key, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost, kCFPreferencesAnyApplication),
            "<none>");
}

// Sends a number and a mixed array through the file, then compares the parsed file with the
// original number and with the array the API returns.
TEST_F(PreferencesTest, ValuesOfEveryPropertyListKindSurviveTheFile) {
  std::int32_t number = -42;
  CFRef<CFNumberRef> n(CFNumberCreate(kCFNumberSInt32Type, &number));
  CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
  CFArrayAppendValue(list.get(), CFSTR("a"));
  CFArrayAppendValue(list.get(), kCFBooleanTrue);
  CFPreferencesSetValue(CFSTR("number"), n.get(), kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
  CFPreferencesSetValue(CFSTR("list"), list.get(), kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
  // The store keeps its own copy: later changes to the caller's object do not reach it.
  CFArrayAppendValue(list.get(), CFSTR("added later"));
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));

  CFRef<CFTypeRef> stored(CFPropertyListCreateFromFile(ByHostFile().string(), nullptr));
  ASSERT_TRUE(stored);
  auto file = static_cast<CFDictionaryRef>(stored.get());
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(file, CFSTR("number")), n.get()));
  CFRef<CFTypeRef> copied(
      CFPreferencesCopyValue(CFSTR("list"), kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  ASSERT_TRUE(copied && CFGetTypeID(copied.get()) == CFArrayGetTypeID());
  // Two elements, not three: the string appended after the set call must have reached neither the
  // stored value nor the file.
  EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(copied.get())), 2);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(file, CFSTR("list")), copied.get()));
}

TEST_F(PreferencesTest, ReadsWhatIsAlreadyStored) {
  // Written before the first access to the domain, so the value can come from nowhere but the
  // file.
  Spit(ByHostFile(),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
       "<key>kept</key><string>from before</string></dict></plist>\n");
  EXPECT_EQ(CopyString(CFSTR("kept")), "from before");
  EXPECT_EQ(CopyString(CFSTR("absent")), "<none>");
}

TEST_F(PreferencesTest, NullValueRemovesTheKey) {
  SetString(CFSTR("gone"), "soon");
  SetString(CFSTR("stays"), "here");
  // Puts both keys on disk first. The removal below then has to delete an entry from the file, not
  // merely drop a pending change.
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));

  SetString(CFSTR("gone"), nullptr);
  EXPECT_EQ(CopyString(CFSTR("gone")), "<none>");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"stays", "here"}}));
  EXPECT_EQ(CopyString(CFSTR("gone")), "<none>");
}

// Shows how a synchronize merges: pending changes of this process are laid over the current file,
// and the keys it did not touch are taken from the file.
TEST_F(PreferencesTest, SynchronizeBringsInWhatAnotherProcessWrote) {
  // Reads the domain before the other process writes, so this process holds an older picture of it
  // than the file.
  EXPECT_EQ(CopyString(CFSTR("shared")), "<none>");
  SetString(CFSTR("shared"), "old");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));

  RunInChild([] {
    SetString(CFSTR("shared"), "theirs");
    SetString(CFSTR("other"), "written by the other process");
    return CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
  });
  // Not yet synchronized: this process still sees what it read.
  EXPECT_EQ(CopyString(CFSTR("other")), "<none>");

  // This process's own change wins for the key it touched; the other process's keys stay.
  SetString(CFSTR("shared"), "mine");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_EQ(CopyString(CFSTR("shared")), "mine");
  EXPECT_EQ(CopyString(CFSTR("other")), "written by the other process");
  EXPECT_EQ(FileEntries(ByHostFile()),
            (std::map<std::string, std::string>{{"shared", "mine"}, {"other", "written by the other process"}}));
}

// Each save has to reread the file under the lock before replacing it. If two writers started from
// the same old contents, the later save would drop the key the earlier one had just added.
TEST_F(PreferencesTest, TwoProcessesWritingAtOnceKeepEveryKey) {
  constexpr int kWriters = 2;
  constexpr int kKeysEach = 40;
  vqtest::RunInChildren(kWriters, [](int w) {
    bool ok = true;
    for (int i = 0; i < kKeysEach; ++i) {
      std::string key = "writer" + std::to_string(w) + "-key" + std::to_string(i);
      CFRef<CFStringRef> k(CFStringCreateWithUTF8(key));
      SetString(k.get(), key.c_str());
      // The call stands before ok in the condition so that it still runs after an earlier failure;
      // the other way round, the first failure would stop all later saves.
      ok = CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost) && ok;
    }
    return ok;
  });

  auto entries = FileEntries(ByHostFile());
  // 2 writers with 40 keys each make 80 entries. The size is checked before the loop below because
  // its map lookup inserts missing keys.
  EXPECT_EQ(entries.size(), std::size_t(kWriters * kKeysEach));
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kKeysEach; ++i) {
      std::string key = "writer" + std::to_string(w) + "-key" + std::to_string(i);
      EXPECT_EQ(entries[key], key);
    }
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_EQ(CopyString(CFSTR("writer1-key39")), "writer1-key39");
}

// A named file content that the store must treat as damaged. The bytes are a std::string so that
// they can hold a NUL.
struct DamageCase {
  const char* name;
  std::string bytes;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class PreferencesDamageTest : public PreferencesTest, public ::testing::WithParamInterface<DamageCase> {};

// A read alone must move the damaged file out of the way, with its bytes unchanged and the time in
// its name. After that the domain is empty and can be written normally.
TEST_P(PreferencesDamageTest, DamagedFileIsSetAsideAndTheNextWriteSucceeds) {
  Spit(ByHostFile(), GetParam().bytes);
  EXPECT_EQ(CopyString(CFSTR("anything")), "<none>");

  auto aside = SetAsideFiles(ByHostFile().parent_path());
  // Fatal on a mismatch, because the checks below use the first element.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Slurp(aside[0]), GetParam().bytes);
  EXPECT_EQ(aside[0].filename().string(), ByHostFile().filename().string() + ".corrupt-20250101T030405Z");

  SetString(CFSTR("fresh"), "start");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"fresh", "start"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PreferencesDamageTest,
    ::testing::Values(DamageCase{"garbage", "\x01\x02 not a property list"}, DamageCase{"empty", ""},
                      DamageCase{"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"},
                      DamageCase{"nulInAString",
                                 std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>"
                                             "<string>a\0b</string></dict></plist>",
                                             95)},
                      DamageCase{"nested50000Deep", std::string("<?xml version=\"1.0\"?><plist version=\"1.0\">") +
                                                        [] {
                                                          // Balanced tags, 50000 levels deep and 750000 bytes
                                                          // long. The reader has to turn this down without
                                                          // running out of stack, and the file must then be
                                                          // set aside like the other cases.
                                                          std::string s;
                                                          for (int i = 0; i < 50000; ++i) s += "<array>";
                                                          for (int i = 0; i < 50000; ++i) s += "</array>";
                                                          return s;
                                                        }() +
                                                        "</plist>"},
                      DamageCase{"notADictionary",
                                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string>"
                                 "</array></plist>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The damage comes after a successful save, so the store meets it while merging and not on a first
// read.
TEST_F(PreferencesTest, FileDamagedWhileRunningIsSetAsideAtSynchronize) {
  SetString(CFSTR("first"), "one");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  Spit(ByHostFile(), "damaged");
  SetString(CFSTR("second"), "two");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_EQ(SetAsideFiles(ByHostFile().parent_path()).size(), 1u);
  // The first key is gone: it had already been saved and was no longer a pending change, and the
  // file that held it was damaged. Only the change made since then is written to the new file.
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"second", "two"}}));

  // Damaged again within the same second: the earlier copy is kept too.
  Spit(ByHostFile(), "damaged again");
  SetString(CFSTR("third"), "three");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  fs::path dir = ByHostFile().parent_path();
  std::string aside = ByHostFile().filename().string() + ".corrupt-20250101T030405Z";
  EXPECT_EQ(Slurp(dir / aside), "damaged");
  // The clock is fixed, so both set-aside copies want the same name. The second gets -1 added and
  // does not overwrite the first.
  EXPECT_EQ(Slurp(dir / (aside + "-1")), "damaged again");
}

TEST_F(PreferencesTest, UnwritableAnyUserRootFailsCleanlyAndKeepsTheChange) {
  fs::path anyUser = root_ / "any-user";
  // A plain file in the directory's place stops even the superuser, whom file modes would not, so
  // the test works under either account.
  Spit(anyUser, "a file where the directory should be");

  SetString(CFSTR("admin"), "setting", kCFPreferencesAnyUser);
  EXPECT_FALSE(CFPreferencesSynchronize(kApp, kCFPreferencesAnyUser, kCFPreferencesCurrentHost));
  // A failed synchronize keeps the change pending. That is why the retry below, once the obstacle
  // is gone, writes it without a new set call.
  EXPECT_EQ(CopyString(CFSTR("admin"), kCFPreferencesAnyUser), "setting");
  EXPECT_EQ(Slurp(anyUser), "a file where the directory should be");
  EXPECT_FALSE(fs::exists(root_ / "current-user")) << "nothing may be written elsewhere";

  fs::remove(anyUser);
  EXPECT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesAnyUser, kCFPreferencesCurrentHost));
  EXPECT_EQ(FileEntries(ByHostFile(true)), (std::map<std::string, std::string>{{"admin", "setting"}}));
}

// The shared scope as a user who is not its administrator sees it: readable, not writable.
TEST_F(PreferencesTest, SharedScopeOfAnAdministratorIsReadButNotWrittenByOthers) {
  // Writing from a child leaves this process without any values of the domain, so the child forked
  // later has to read them from the file.
  RunInChild([] {
    SetString(CFSTR("admin"), "set by the administrator", kCFPreferencesAnyUser);
    return CFPreferencesSynchronize(kApp, kCFPreferencesAnyUser, kCFPreferencesCurrentHost);
  });
  fs::path shared = ByHostFile(true).parent_path();
  bool superuser = geteuid() == 0;
  if (superuser)
    fs::permissions(root_, kSharedDir);  // file modes do not stop the superuser: act as nobody
  else
    fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_exec);
  // Counted before and after the refused save, so that a temporary or set-aside file left behind
  // would show as well.
  auto before = std::distance(fs::directory_iterator(shared), fs::directory_iterator());

  RunInChild([superuser] {
    // The order matters: groups and group id go first, since after setuid the process may no
    // longer change them. A failure returns false, so the test cannot pass while still running as
    // the superuser.
    if (superuser && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return false;
    if (CopyString(CFSTR("admin"), kCFPreferencesAnyUser) != "set by the administrator") return false;
    SetString(CFSTR("admin"), "changed by a user", kCFPreferencesAnyUser);
    // The save has to fail, yet this process goes on seeing its own change, as after any failed
    // synchronize.
    return !CFPreferencesSynchronize(kApp, kCFPreferencesAnyUser, kCFPreferencesCurrentHost) &&
           CopyString(CFSTR("admin"), kCFPreferencesAnyUser) == "changed by a user";
  });
  // Gives the directory its write permission back, which removing the files in it requires.
  fs::permissions(shared, kSharedDir);
  EXPECT_EQ(FileEntries(ByHostFile(true)), (std::map<std::string, std::string>{{"admin", "set by the administrator"}}));
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), before);
}

// A key the file cannot hold is refused when set: kept, it would make every later write of its
// domain fail, or, cut at a NUL, replace another key's value.
TEST_F(PreferencesTest, KeysTheFileCannotHoldAreRefused) {
  // A high surrogate with no partner has no valid UTF-8 form.
  const UniChar lone[] = {u'k', 0xD800};
  // Cut at the NUL, this key would read as k, the key set below to a value that must survive.
  const UniChar withNul[] = {u'k', 0, u'x'};
  CFRef<CFStringRef> unpaired(CFStringCreateWithCharacters(lone, 2));
  CFRef<CFStringRef> nul(CFStringCreateWithCharacters(withNul, 3));
  SetString(CFSTR("k"), "kept");
  for (CFStringRef key : {unpaired.get(), nul.get()}) {
    SetString(key, "refused");
    EXPECT_EQ(CopyString(key), "<none>");
  }
  // Succeeds because the refused keys left nothing pending that could spoil the write.
  EXPECT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"k", "kept"}}));
}

// Each pair has one valid name and one unknown one, so the user and the host are checked
// separately. Set, copy and synchronize all have to refuse, and no directory may be created for
// them.
TEST_F(PreferencesTest, UnknownUserOrHostNamesAreRefused) {
  for (auto [user, host] : {std::pair{CFSTR("root"), kCFPreferencesCurrentHost},
                            std::pair{kCFPreferencesCurrentUser, CFSTR("otherhost")}}) {
    SetString(CFSTR("key"), "value", user, host);
    EXPECT_EQ(CopyString(CFSTR("key"), user, host), "<none>");
    EXPECT_FALSE(CFPreferencesSynchronize(kApp, user, host));
  }
  EXPECT_FALSE(fs::exists(root_ / "current-user"));
}

// An application name has to become a single file name. Slashes and a leading dot are
// percent-encoded, so ../../escape turns into %2E.%2F..%2Fescape. Encoding the leading dot also
// keeps an application called .GlobalPreferences apart from the any-application file.
TEST_F(PreferencesTest, ApplicationNamesStayInsideThePreferencesDirectory) {
  struct {
    CFStringRef application;
    const char* file;
  } cases[] = {
      {kCFPreferencesAnyApplication, ".GlobalPreferences.plist"},
      {CFSTR("com.corvane.mrt"), "com.corvane.mrt.plist"},
      {CFSTR("../../escape"), "%2E.%2F..%2Fescape.plist"},
      {CFSTR(".GlobalPreferences"), "%2EGlobalPreferences.plist"},
  };
  for (auto& c : cases) {
    SetString(CFSTR("key"), "value", kCFPreferencesCurrentUser, kCFPreferencesAnyHost, c.application);
    ASSERT_TRUE(CFPreferencesSynchronize(c.application, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    EXPECT_TRUE(fs::exists(UserDir() / c.file)) << c.file;
  }
  std::size_t files = 0;
  for (auto& entry : fs::recursive_directory_iterator(root_))
    if (entry.path().extension() == ".plist") ++files;
  // Four names must give four files. Two names sharing a file, or one landing outside the root,
  // would lower the count. Lock files end in .lock and are not counted.
  EXPECT_EQ(files, std::size(cases));
}

TEST_F(PreferencesTest, TheHostNameBecomesOneFileNameComponent) {
  SystemSeams seams;
  seams.hostName = [](std::string& name) {
    name = "../../lab/pc 7";
    return true;
  };
  // Replaces the host name given by the fixture; it must come before the first use of the store in
  // this test. TearDown resets it.
  SetSystemSeams(seams);
  SetString(CFSTR("key"), "value");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  // The same encoding as for application names, with the space written as %20. Dots inside the
  // name stay as they are.
  EXPECT_TRUE(fs::exists(UserDir() / "ByHost" / "com.corvane.mrt.vqpde.test.%2E.%2F..%2Flab%2Fpc%207.plist"));
}

// Files a dialog can read, or will be able to read later, are not damage: their values are kept.
const char kWithDate[] =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>kept</key><string>from before</string>"
    "<key>when</key><date>2024-05-06T07:08:09Z</date></dict></plist>";

TEST_F(PreferencesTest, AValueOfAnUnsupportedKindIsSkippedAndKeptInTheFile) {
  Spit(ByHostFile(), kWithDate);
  EXPECT_EQ(CopyString(CFSTR("kept")), "from before");
  // The value is present but is not a string, which is different from an absent key.
  EXPECT_EQ(CopyString(CFSTR("when")), "<not a string>");
  SetString(CFSTR("new"), "value");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_TRUE(SetAsideFiles(ByHostFile().parent_path()).empty());
  // The save rewrote the file to add a key, so the date has to be written back with the same text.
  EXPECT_NE(Slurp(ByHostFile()).find("<date>2024-05-06T07:08:09Z</date>"), std::string::npos);
  EXPECT_EQ(CopyString(CFSTR("kept")), "from before");
}

TEST_F(PreferencesTest, ALinkToTheUsersOwnFileIsFollowedAndStaysALink) {
  const fs::path real = root_ / "dotfiles" / "prefs.plist";
  Spit(real, kWithDate);
  fs::create_directories(ByHostFile().parent_path());
  fs::create_symlink(real, ByHostFile());
  EXPECT_EQ(CopyString(CFSTR("kept")), "from before");
  SetString(CFSTR("new"), "value");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  // A save puts a new file in place of the old one. Done at the path of the link, that would turn
  // the link into a regular file and leave the real file unchanged, so the save has to work on the
  // target.
  EXPECT_TRUE(fs::is_symlink(ByHostFile()));
  EXPECT_EQ(FileEntries(real),
            (std::map<std::string, std::string>{{"kept", "from before"}, {"when", "<other>"}, {"new", "value"}}));
  EXPECT_TRUE(SetAsideFiles(ByHostFile().parent_path()).empty());
}

// A file the user cannot read now (mode 000) gives no values this time and is left as it is; the
// save that would replace it fails instead.
TEST_F(PreferencesTest, AFileThatCannotBeReadNowIsLeftAloneNotSetAside) {
  Spit(ByHostFile(), kWithDate);
  fs::permissions(ByHostFile(), fs::perms::none);
  const bool superuser = geteuid() == 0;
  RunInChild([&] {
    // The superuser reads any file: act as nobody, owning the store as the user would.
    if (superuser) {
      // Ownership is handed over while the child still has the right to do it. lchown changes a
      // link itself and not its target. The iterator does not yield the root directory, so the
      // next statement changes that separately.
      for (auto& entry : fs::recursive_directory_iterator(root_)) lchown(entry.path().c_str(), 65534, 65534);
      if (chown(root_.c_str(), 65534, 65534) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
          setuid(65534) != 0)
        return false;
    }
    // An unreadable file looks like an empty domain to the reader. The save has to tell the two
    // apart, or it would replace the user's values with the one new key.
    if (CopyString(CFSTR("kept")) != "<none>") return false;
    SetString(CFSTR("new"), "value");
    return !CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost) &&
           CopyString(CFSTR("new")) == "value";
  });
  EXPECT_TRUE(SetAsideFiles(ByHostFile().parent_path()).empty());
  fs::permissions(ByHostFile(), fs::perms::owner_read | fs::perms::owner_write);
  // Readable again, the file must hold exactly its earlier bytes.
  EXPECT_EQ(Slurp(ByHostFile()), kWithDate);
}

// Another process (a stuck dialog, a backup tool) keeps the lock: reads go on without it, a save
// gives up after the bound and changes nothing, and the wait is paid once.
TEST_F(PreferencesTest, ALockHeldElsewhereIsWaitedForABoundedTimeOnly) {
  SetString(CFSTR("kept"), "stored");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  const std::string before = Slurp(ByHostFile());
  // The bound holds for the whole process, so the end of the test sets another value to keep this
  // short one from reaching later tests.
  StoreSetLockWait(200);
  // Opened without O_CREAT, so the lock file must already exist from the synchronize above. An
  // flock lock belongs to the opened file and not to the process, so this descriptor blocks the
  // store just as another process would.
  int holder = open((ByHostFile().string() + ".lock").c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);

  auto started = std::chrono::steady_clock::now();
  SetString(CFSTR("kept"), "changed");
  EXPECT_FALSE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_LT(waited, std::chrono::seconds(2)) << "one bounded wait, then single tries";
  EXPECT_EQ(Slurp(ByHostFile()), before);
  EXPECT_EQ(CopyString(CFSTR("kept")), "changed");

  // Closing the only descriptor releases the lock, and the change still pending can then be saved.
  close(holder);
  EXPECT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"kept", "changed"}}));
  StoreSetLockWait(2000);
}

// Only names made of this file's name, .tmp- and a bare suffix may be removed. A longer name, or
// the temporary file of another store, has to stay.
TEST_F(PreferencesTest, TemporaryFilesOfAKilledSaveGoAtTheNextSave) {
  const fs::path dir = ByHostFile().parent_path();
  const std::string name = ByHostFile().filename().string();
  Spit(dir / (name + ".tmp-Ab12Cd"), "half a save");
  Spit(dir / (name + ".tmp-Ab12Cd.keep"), "not ours");
  Spit(dir / "other.plist.tmp-Ab12Cd", "another store's");
  SetString(CFSTR("k"), "v");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_FALSE(fs::exists(dir / (name + ".tmp-Ab12Cd")));
  EXPECT_TRUE(fs::exists(dir / (name + ".tmp-Ab12Cd.keep")));
  EXPECT_TRUE(fs::exists(dir / "other.plist.tmp-Ab12Cd"));
}

// Writers killed at any moment of their saves: the file is always whole, and the temporary files
// they leave go at the next save.
TEST_F(PreferencesTest, SavesKilledMidwayLeaveAWholeFileAndNoTemporaries) {
  for (int round = 0; round < 40; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The loop has no exit: the child saves until it is killed and never returns into the test
    // framework.
    if (child == 0) {
      for (int i = 0;; ++i) {
        SetString(CFSTR("counter"), std::to_string(i).c_str());
        CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
      }
    }
    // Spreads the kills over different moments, from 2 ms to just under 17 ms: round 0 waits 2000
    // microseconds, round 1 waits 9919, round 2 waits 2838.
    usleep(useconds_t(2000 + (round * 7919) % 15000));
    kill(child, SIGKILL);
    // Waits until the child is really gone, so that it cannot still be writing in the next round
    // or during the final checks.
    waitpid(child, nullptr, 0);
  }
  SetString(CFSTR("after"), "the kills");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  EXPECT_EQ(FileEntries(ByHostFile())["after"], "the kills");
  // A file caught half written would have been taken for damage and set aside, so an empty list
  // shows that each reader found a whole one.
  EXPECT_TRUE(SetAsideFiles(ByHostFile().parent_path()).empty());
  for (auto& entry : fs::directory_iterator(ByHostFile().parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A file of a few hundred printers over years: opened whole, every entry found.
TEST_F(PreferencesTest, AFileOfFiftyThousandEntriesOpens) {
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
  for (int i = 0; i < 50000; ++i)
    xml += "<key>printer" + std::to_string(i) + "Reference</key><string>" + std::to_string(i) + "</string>";
  Spit(ByHostFile(), xml + "</dict></plist>");
  // The last entry is found only if the whole file was read; no limit on size or count may cut it
  // short.
  EXPECT_EQ(CopyString(CFSTR("printer49999Reference")), "49999");
  SetString(CFSTR("printer0Reference"), "changed");
  ASSERT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  auto entries = FileEntries(ByHostFile());
  // Replacing one value must neither add an entry nor lose any of the others.
  EXPECT_EQ(entries.size(), 50000u);
  EXPECT_EQ(entries["printer0Reference"], "changed");
}

}  // namespace

namespace {

// Gives 0 when the file cannot be examined, which the caller rules out before comparing.
ino_t Inode(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Shortens the calls below, which all use the current host and differ only in the user.
bool Synchronize(CFStringRef user = kCFPreferencesCurrentUser) {
  return CFPreferencesSynchronize(kApp, user, kCFPreferencesCurrentHost);
}

// Every save replaces the file, so an unchanged inode means nothing was written.
TEST_F(PreferencesTest, ASynchronizeThatChangesNothingWritesNothing) {
  SetString(CFSTR("job"), "2");
  SetString(CFSTR("user"), "alice");
  ASSERT_TRUE(Synchronize());
  const ino_t written = Inode(ByHostFile());
  ASSERT_NE(written, 0u);

  // Setting equal values again has to be recognized as no change, although the set calls were
  // made.
  SetString(CFSTR("job"), "2");
  SetString(CFSTR("user"), "alice");
  ASSERT_TRUE(Synchronize());
  EXPECT_EQ(Inode(ByHostFile()), written) << "the same values again";
  SetString(CFSTR("absent"), nullptr);
  ASSERT_TRUE(Synchronize());
  EXPECT_EQ(Inode(ByHostFile()), written) << "removing a key that is not there";

  SetString(CFSTR("user"), "bob");
  ASSERT_TRUE(Synchronize());
  EXPECT_NE(Inode(ByHostFile()), written);
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"job", "2"}, {"user", "bob"}}));
}

// A dialog's controls synchronize one by one inside a batch: the file is written when the batch
// ends, once, still merged under its lock with what another process wrote meanwhile.
TEST_F(PreferencesTest, ABatchWritesEachFileOnceWhenItEnds) {
  // The depth goes to 1 here, to 2 at the nested begin and back to 1 at the first end. Each
  // synchronize in between reports success without writing.
  CFPreferencesBeginBatch();
  SetString(CFSTR("job"), "2");
  EXPECT_TRUE(Synchronize());
  CFPreferencesBeginBatch();  // batches nest: only the outermost end writes
  SetString(CFSTR("user"), "alice");
  EXPECT_TRUE(Synchronize());
  SetString(CFSTR("admin"), "on", kCFPreferencesAnyUser);
  EXPECT_TRUE(Synchronize(kCFPreferencesAnyUser));
  EXPECT_TRUE(CFPreferencesEndBatch());
  EXPECT_FALSE(fs::exists(ByHostFile())) << "written before the batch ended";
  EXPECT_EQ(CopyString(CFSTR("user")), "alice") << "a pending value is seen at once";

  RunInChild([] {
    // The child starts as a copy of this process, inside its batch; as another dialog it has none.
    CFPreferencesEndBatch();
    SetString(CFSTR("other"), "written by the other process");
    // One end was enough to leave the inherited batch, as the nested one had already ended before
    // the fork, so this synchronize writes immediately.
    return Synchronize();
  });
  // The outermost end writes both domains used in the batch. The child has changed the file
  // meanwhile, so its key has to be merged in and not overwritten.
  EXPECT_TRUE(CFPreferencesEndBatch());
  EXPECT_EQ(
      FileEntries(ByHostFile()),
      (std::map<std::string, std::string>{{"job", "2"}, {"user", "alice"}, {"other", "written by the other process"}}));
  EXPECT_EQ(FileEntries(ByHostFile(true)), (std::map<std::string, std::string>{{"admin", "on"}}));
  EXPECT_TRUE(CFPreferencesEndBatch()) << "an end without a begin does nothing";
}

// The write happens at the end of the batch, so a failure is reported there and not by the
// synchronize calls inside it.
TEST_F(PreferencesTest, ABatchThatCannotWriteKeepsTheChangesForTheNextSynchronize) {
  fs::path anyUser = root_ / "any-user";
  Spit(anyUser, "a file where the directory should be");
  CFPreferencesBeginBatch();
  SetString(CFSTR("admin"), "setting", kCFPreferencesAnyUser);
  SetString(CFSTR("user"), "alice");
  Synchronize(kCFPreferencesAnyUser);
  Synchronize();
  // False as soon as one domain could not be written, even though the current user's file was
  // saved.
  EXPECT_FALSE(CFPreferencesEndBatch());
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"user", "alice"}}))
      << "one domain failing does not keep the other from being written";
  EXPECT_EQ(CopyString(CFSTR("admin"), kCFPreferencesAnyUser), "setting");

  fs::remove(anyUser);
  // The batch is over, but the change that failed is still pending, so an ordinary synchronize now
  // writes it.
  EXPECT_TRUE(Synchronize(kCFPreferencesAnyUser));
  EXPECT_EQ(FileEntries(ByHostFile(true)), (std::map<std::string, std::string>{{"admin", "setting"}}));
}

// A control that throws in the middle of a print's saves must not leave every later save held
// back: the batch ends as its scope is left.
TEST_F(PreferencesTest, ABatchScopeLeftByAnExceptionStillWrites) {
  try {
    // The guard begins a batch and its destructor ends it, so the value is written while the
    // exception unwinds the block.
    CFPreferencesBatch batch;
    SetString(CFSTR("job"), "2");
    EXPECT_TRUE(Synchronize());
    EXPECT_FALSE(fs::exists(ByHostFile()));
    throw std::runtime_error("a control failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"job", "2"}}));
  SetString(CFSTR("user"), "alice");
  EXPECT_TRUE(Synchronize());
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"job", "2"}, {"user", "alice"}}))
      << "no batch is left open";

  // An outer batch is opened by hand to show that a guard ends its batch once. The guard raises
  // the depth to 2, and its first End brings it back to 1. If the second End or the destructor
  // counted too, the outer batch would end as well.
  CFPreferencesBeginBatch();
  {
    CFPreferencesBatch inner;
    EXPECT_TRUE(inner.End());
    EXPECT_TRUE(inner.End());
  }
  SetString(CFSTR("user"), "bob");
  // Still inside the outer batch, so this reports success and the file keeps the older value until
  // the end below.
  EXPECT_TRUE(Synchronize());
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"job", "2"}, {"user", "alice"}}))
      << "a guard that was ended early ended the outer batch as well";
  EXPECT_TRUE(CFPreferencesEndBatch());
  EXPECT_EQ(FileEntries(ByHostFile()), (std::map<std::string, std::string>{{"job", "2"}, {"user", "bob"}}));
}

}  // namespace
