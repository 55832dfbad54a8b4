/*
 * Exercises the credential store, which keeps a text under a key for the current user or for all
 * users, against its two backends: a vault of files under the store root and the Secret Service.
 * The fixtures build on StoreRootTest, which points the stores at a temporary directory before a
 * backend is chosen and resets both afterwards, because root, backend and environment are shared
 * by the whole process. CredentialStoreTest holds both backends to the same results through Find
 * and Store. The vault tests also reach around the store, changing its files directly or running
 * child processes, and then check what the next call makes of them. BackendChoiceTest takes the
 * session bus away to see which backend a setting leads to.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/CFData.h"
#include "core/CFDictionary.h"
#include "core/CFString.h"
#include "credentials/CredentialStore.h"
#include "plist/PropertyList.h"
#include "prefs/CFPreferences.h"
#include "stores/StoreFiles.h"
#include "stores/StoreRoot.h"
#include "support/Administrators.h"
#include "support/Children.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const CFStringRef kUserKey = CFSTR("Queue Acom.corvane.mrt.printsettings.PrintTypePasswordReference");
const CFStringRef kOtherKey = CFSTR("Queue Acom.corvane.mrt.printsettings.JBAUserPasswordTextEditReference");

// Turns a null result into a marker text, so a missing entry and a stored empty text compare
// differently.
std::string Find(CFStringRef key, CFStringRef user = kCFPreferencesCurrentUser) {
  CFRef<CFStringRef> text(CredentialStoreCopyText(key, user));
  return text ? CFStringGetUTF8(text.get()) : "<nothing>";
}

// The text is a C string and ends at its first NUL; tests that need a NUL inside the text or a
// null text call CredentialStoreSetText themselves.
bool Store(CFStringRef key, const char* text, CFStringRef user = kCFPreferencesCurrentUser) {
  CFRef<CFStringRef> value(CFStringCreateWithUTF8(text));
  return CredentialStoreSetText(key, value.get(), user);
}

using vqtest::Slurp;
using vqtest::Spit;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value clears the variable for the lifetime of the object. Objects for the same variable
  // may be nested, because each one puts back what it found and the inner one is destroyed first.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because the pointer from getenv may no longer be valid after the
    // setenv or unsetenv that follows.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  // Without a value when the variable was not set, which the destructor restores by unsetting it
  // rather than by setting it to an empty text.
  std::optional<std::string> old_;
};

// Gives each test a store root of its own, so that vault files from one test are not found by the
// next.
class StoreRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    StoresSetRootDirectory(root_.string());
  }
  void TearDown() override {
    // The backend choice outlives the test object. Left in place it would override the environment
    // variable that BackendChoiceTest expects to decide.
    CredentialStoreSetBackend(kCredentialBackendNone);
    StoresSetRootDirectory("");
  }
  // Mirrors the layout the vault uses below the root: current-user/credentials for one person,
  // any-user/credentials for all. Tests compare real files against it, so it has to follow a
  // change of that layout.
  fs::path VaultDir(bool anyUser = false) const {
    return root_ / (anyUser ? "any-user" : "current-user") / "credentials";
  }

  // Must stay declared before root_, which is initialized from it; members are initialized in the
  // order of their declaration.
  vqtest::TempDir dir_{"credentials"};
  const fs::path root_ = dir_.path();
  // Texts for all users are written by administrators only.
  vqtest::ScopedAdministrator administrator_;
};

// Both backends keep the same promises.
class CredentialStoreTest : public StoreRootTest, public ::testing::WithParamInterface<CredentialBackend> {
 protected:
  // Asks for the backend under test and goes on only if that one really became active. The vault
  // has to be available everywhere, while a Secret Service without a session bus skips the test.
  void SetUp() override {
    StoreRootTest::SetUp();
    CredentialStoreSetBackend(GetParam());
    std::string why;
    CredentialBackend active = CredentialStoreGetActiveBackend(&why);
    if (active == GetParam()) return;
    // With this variable set to 1, a missing session bus fails the test instead of skipping it, so
    // a run that is meant to cover the Secret Service cannot pass without it. Other reasons for
    // its absence fail in either case.
    const char* required = std::getenv("VQPDE_REQUIRE_SECRET_SERVICE");
    if (GetParam() == kCredentialBackendSecretService && !(required && std::string(required) == "1") &&
        why.find("no D-Bus session bus") != std::string::npos)
      GTEST_SKIP() << why << " (scripts/test.sh runs these tests inside a session with a keyring)";
    FAIL() << CredentialBackendGetName(GetParam()) << " is not available: " << why;
  }
  // GoogleTest calls this even after SetUp skipped or failed, hence the check that the backend is
  // active before anything is removed.
  void TearDown() override {
    // The Secret Service outlives the test's directory: leave nothing behind in the keyring.
    if (CredentialStoreGetActiveBackend() == GetParam())
      for (CFStringRef key : {kUserKey, kOtherKey})
        for (CFStringRef user : {kCFPreferencesCurrentUser, kCFPreferencesAnyUser})
          CredentialStoreRemoveText(key, user);
    // Comes last because it resets the root and the backend, and the removals above need both.
    StoreRootTest::TearDown();
  }
};

TEST_P(CredentialStoreTest, KeepsOneTextPerKeyAndScope) {
  EXPECT_EQ(Find(kUserKey), "<nothing>");
  ASSERT_TRUE(Store(kUserKey, "123456"));
  ASSERT_TRUE(Store(kUserKey, "654321", kCFPreferencesAnyUser));
  // Holds a two-byte and a three-byte UTF-8 sequence, so a conversion that only handles ASCII on
  // the way in or out would show.
  ASSERT_TRUE(Store(kOtherKey, "p\xC3\xA4ss \xE6\x97\xA5"));
  EXPECT_EQ(Find(kUserKey), "123456");
  EXPECT_EQ(Find(kUserKey, kCFPreferencesAnyUser), "654321");
  EXPECT_EQ(Find(kOtherKey), "p\xC3\xA4ss \xE6\x97\xA5");
  EXPECT_EQ(Find(kOtherKey, kCFPreferencesAnyUser), "<nothing>");

  // Replacing the text in one scope must leave the text under the same key in the other scope as
  // it was.
  ASSERT_TRUE(Store(kUserKey, "999"));
  EXPECT_EQ(Find(kUserKey), "999");
  EXPECT_EQ(Find(kUserKey, kCFPreferencesAnyUser), "654321");
  if (GetParam() == kCredentialBackendSecretService) {
    EXPECT_FALSE(fs::exists(VaultDir())) << "the Secret Service backend must not fall back to the vault";
  }
  // Checked for both backends: even with the Secret Service active, the text stored for all users
  // above has to land in the shared vault.
  EXPECT_TRUE(fs::exists(VaultDir(true) / "vault.plist")) << "texts for all users go to no one person's keyring";
}

TEST_P(CredentialStoreTest, EmptyTextsAndEmbeddedNulsComeBackWhole) {
  ASSERT_TRUE(Store(kUserKey, ""));
  EXPECT_EQ(Find(kUserKey), "");
  // The array has no terminator; its length of 3 is passed along, and the unit after the NUL shows
  // whether a later step cuts the text short.
  const UniChar withNul[] = {u'1', 0, u'2'};
  CFRef<CFStringRef> text(CFStringCreateWithCharacters(withNul, 3));
  ASSERT_TRUE(CredentialStoreSetText(kOtherKey, text.get(), kCFPreferencesCurrentUser));
  // The literal is split because \02 would be read as one octal escape. The explicit length of 3
  // keeps the bytes from the NUL on.
  EXPECT_EQ(Find(kOtherKey), std::string("1\0"
                                         "2",
                                         3));
}

// Removing a key that is no longer there counts as success, so callers need not look it up first.
// The other key's text has to survive the removal.
TEST_P(CredentialStoreTest, RemoveLeavesNothingAndMayBeRepeated) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  ASSERT_TRUE(Store(kOtherKey, "kept"));
  EXPECT_TRUE(CredentialStoreRemoveText(kUserKey, kCFPreferencesCurrentUser));
  EXPECT_EQ(Find(kUserKey), "<nothing>");
  EXPECT_EQ(Find(kOtherKey), "kept");
  EXPECT_TRUE(CredentialStoreRemoveText(kUserKey, kCFPreferencesCurrentUser));
}

TEST_P(CredentialStoreTest, RefusesWhatItCannotKeep) {
  CFRef<CFStringRef> text(CFStringCreateWithUTF8("123"));
  // 0xD800 is the first half of a surrogate pair without its second half, which has no valid UTF-8
  // form.
  const UniChar lone[] = {u'k', 0xD800};
  CFRef<CFStringRef> badKey(CFStringCreateWithCharacters(lone, 2));
  // Would be kept as the key cut at the NUL, the user key itself.
  std::u16string withNul = CFStringGetUTF16(kUserKey) + u'\0' + u"x";
  CFRef<CFStringRef> nulKey(CFStringCreateWithUTF16(withNul));
  // Stored before the refused calls, so that a key cut at its NUL would find or overwrite this
  // entry and be noticed.
  ASSERT_TRUE(Store(kUserKey, "kept"));
  struct {
    const char* name;
    CFStringRef key;
    CFStringRef user;
  } cases[] = {{"unknown user", kUserKey, CFSTR("someone")},
               {"null key", nullptr, kCFPreferencesCurrentUser},
               {"empty key", CFSTR(""), kCFPreferencesCurrentUser},
               {"unpaired surrogate", badKey.get(), kCFPreferencesCurrentUser},
               {"embedded NUL", nulKey.get(), kCFPreferencesCurrentUser}};
  // Each bad key or scope is tried both ways: storing must report failure, and looking up must
  // give null.
  for (auto& c : cases) {
    EXPECT_FALSE(CredentialStoreSetText(c.key, text.get(), c.user)) << c.name;
    EXPECT_EQ(CFRef<CFStringRef>(CredentialStoreCopyText(c.key, c.user)).get(), nullptr) << c.name;
  }
  // A null text is refused rather than taken as a removal; the last check of this test finds the
  // entry still there.
  EXPECT_FALSE(CredentialStoreSetText(kUserKey, nullptr, kCFPreferencesCurrentUser));
  EXPECT_FALSE(CredentialStoreRemoveText(nulKey.get(), kCFPreferencesCurrentUser));
  EXPECT_EQ(Find(kUserKey), "kept");
}

// The keyring does not live below the store root, so for the Secret Service this holds only if the
// root is part of what tells its items apart.
TEST_P(CredentialStoreTest, EachStoreRootIsASandboxOfItsOwn) {
  ASSERT_TRUE(Store(kUserKey, "in the first sandbox"));
  fs::path second = root_ / "second";
  StoresSetRootDirectory(second.string());
  EXPECT_EQ(Find(kUserKey), "<nothing>");
  ASSERT_TRUE(Store(kUserKey, "in the second sandbox"));
  // TearDown removes keys only under the root in force at that time, which is the first one again.
  // The second sandbox's entry therefore has to go here, or it would stay in the keyring.
  EXPECT_TRUE(CredentialStoreRemoveText(kUserKey, kCFPreferencesCurrentUser));
  StoresSetRootDirectory(root_.string());
  EXPECT_EQ(Find(kUserKey), "in the first sandbox");
}

INSTANTIATE_TEST_SUITE_P(Backends, CredentialStoreTest,
                         ::testing::Values(kCredentialBackendVault, kCredentialBackendSecretService),
                         [](const auto& info) {
                           // GoogleTest appends this to the test name and accepts only letters,
                           // digits and underscores, so the suffix cannot be spelled with a hyphen
                           // as in the setting secret-service.
                           return info.param == kCredentialBackendVault ? std::string("vault")
                                                                        : std::string("secretService");
                         });

using SecretServiceTest = CredentialStoreTest;

// The alias gives these tests a suite name of their own, instantiated for the Secret Service
// alone, while they keep the skip and cleanup of CredentialStoreTest. SetUp has already found the
// service active, so automatic must choose it too.
TEST_P(SecretServiceTest, AutomaticTakesTheSecretServiceWhenItAnswers) {
  CredentialStoreSetBackend(kCredentialBackendAutomatic);
  EXPECT_EQ(CredentialStoreGetActiveBackend(), kCredentialBackendSecretService);
  ASSERT_TRUE(Store(kUserKey, "123456"));
  EXPECT_EQ(Find(kUserKey), "123456");
  EXPECT_FALSE(fs::exists(VaultDir()));
}

INSTANTIATE_TEST_SUITE_P(Backends, SecretServiceTest, ::testing::Values(kCredentialBackendSecretService),
                         [](const auto&) { return std::string("secretService"); });

// Fixes the backend to the vault and adds helpers that edit vault.plist without the store. They
// are public, and VaultDir is made public again, because the functions in TamperCase work on the
// fixture from outside.
class VaultTest : public StoreRootTest {
 public:
  void SetUp() override {
    StoreRootTest::SetUp();
    CredentialStoreSetBackend(kCredentialBackendVault);
  }
  using StoreRootTest::VaultDir;

  // The vault file's entries, for a test to change behind the store's back.
  CFRef<CFMutableDictionaryRef> ReadVault(bool anyUser = false) {
    CFRef<CFTypeRef> root(CFPropertyListCreateFromFile((VaultDir(anyUser) / "vault.plist").string(), nullptr));
    // ASSERT macros need a function returning void, so this one records the failure and goes on; a
    // file that cannot be read then gives an empty dictionary.
    EXPECT_TRUE(root && CFGetTypeID(root.get()) == CFDictionaryGetTypeID());
    if (!root) return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable());
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutableCopy(static_cast<CFDictionaryRef>(root.get())));
  }
  // Writes straight to the file, not through the store, so the store learns of the change only
  // from the file itself.
  void WriteVault(CFDictionaryRef root, bool anyUser = false) {
    std::string xml;
    ASSERT_TRUE(CFPropertyListWriteXML(root, xml));
    Spit(VaultDir(anyUser) / "vault.plist", xml);
  }
  // Returns a copy. Changes to it reach the file only after it is set under "Entries" again and
  // the root goes through WriteVault, as ChangeEntry does.
  CFRef<CFMutableDictionaryRef> Entries(CFDictionaryRef root) {
    return CFRef<CFMutableDictionaryRef>(
        CFDictionaryCreateMutableCopy(static_cast<CFDictionaryRef>(CFDictionaryGetValue(root, CFSTR("Entries")))));
  }
  // Replaces one entry's sealed bytes with what change makes of them.
  void ChangeEntry(CFStringRef key, const std::function<void(std::string&)>& change) {
    auto root = ReadVault();
    auto entries = Entries(root.get());
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(entries.get(), key));
    ASSERT_NE(data, nullptr);
    // Built from pointer and length because sealed bytes may contain a NUL anywhere.
    std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), std::size_t(CFDataGetLength(data)));
    change(bytes);
    CFRef<CFDataRef> changed(CFDataCreate(reinterpret_cast<const std::uint8_t*>(bytes.data()), CFIndex(bytes.size())));
    CFDictionarySetValue(entries.get(), key, changed.get());
    CFDictionarySetValue(root.get(), CFSTR("Entries"), entries.get());
    WriteVault(root.get());
  }
};

// Both children add to the same file, 15 entries each. If a writer saved a list it had read before
// the other's save, entries would vanish, so all 30 must be found at the end.
TEST_F(VaultTest, TwoProcessesStoringAtOnceKeepEveryEntry) {
  constexpr int kEntriesEach = 15;
  vqtest::RunInChildren(2, [](int w) {
    bool ok = true;
    for (int i = 0; i < kEntriesEach; ++i) {
      std::string name = "writer" + std::to_string(w) + "-" + std::to_string(i);
      CFRef<CFStringRef> key(CFStringCreateWithUTF8(name));
      // Store stands on the left of the && so that it still runs after an earlier entry failed.
      ok = Store(key.get(), name.c_str()) && ok;
    }
    return ok;
  });
  // Key and text are the same name, from writer0-0 to writer1-14, so an entry that ended up under
  // the wrong key would show as well as a lost one.
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < kEntriesEach; ++i) {
      std::string name = "writer" + std::to_string(w) + "-" + std::to_string(i);
      CFRef<CFStringRef> key(CFStringCreateWithUTF8(name));
      EXPECT_EQ(Find(key.get()), name);
    }
}

// A print stores the remembered password every time; the same text again writes nothing (sealing
// would draw a fresh nonce and rewrite the file), and neither does removing what is not there.
TEST_F(VaultTest, StoringTheSameTextAgainWritesNothing) {
  // Serves as a sign of a write: a save puts a new file in place of the old one, which changes the
  // inode. Zero stands for a file that is not there.
  auto inode = [&] {
    struct stat st {};
    return stat((VaultDir() / "vault.plist").c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  ASSERT_TRUE(Store(kUserKey, "123456"));
  const ino_t written = inode();
  ASSERT_NE(written, 0u);
  ASSERT_TRUE(Store(kUserKey, "123456"));
  EXPECT_EQ(inode(), written);
  CFRef<CFStringRef> other(CFStringCreateWithUTF8("never stored"));
  ASSERT_TRUE(CredentialStoreRemoveText(other.get(), kCFPreferencesCurrentUser));
  EXPECT_EQ(inode(), written);

  // The counter-check: a different text does change the inode, so the equal inodes above really
  // mean that nothing was written.
  ASSERT_TRUE(Store(kUserKey, "654321"));
  EXPECT_NE(inode(), written);
  EXPECT_EQ(Find(kUserKey), "654321");
}

// A print stores each pane's passwords one by one inside a batch: the vault is written when the
// batch ends, once, and what was held back reads back meanwhile.
TEST_F(VaultTest, ABatchWritesTheVaultOnceWhenItEnds) {
  CFRef<CFStringRef> second(CFStringCreateWithUTF8("second")), third(CFStringCreateWithUTF8("third"));
  ASSERT_TRUE(Store(third.get(), "gone soon"));
  CredentialStoreBeginBatch();
  ASSERT_TRUE(Store(kUserKey, "123456"));
  // Batches nest. The depth goes from 1 to 2 here, the first end brings it back to 1 and writes
  // nothing, and only the second end, at 0, saves the vault.
  CredentialStoreBeginBatch();
  ASSERT_TRUE(Store(second.get(), ""));
  ASSERT_TRUE(CredentialStoreRemoveText(third.get(), kCFPreferencesCurrentUser));
  EXPECT_TRUE(CredentialStoreEndBatch());
  EXPECT_EQ(Find(kUserKey), "123456") << "held back, read back";
  EXPECT_EQ(Find(third.get()), "<nothing>");
  // Entry keys stand readable in the file and only the texts are sealed, so a search for the key's
  // name tells whether the removal has been written yet.
  EXPECT_NE(Slurp(VaultDir() / "vault.plist").find("third"), std::string::npos) << "written before the batch ended";
  EXPECT_TRUE(CredentialStoreEndBatch());
  EXPECT_EQ(Find(kUserKey), "123456");
  EXPECT_EQ(Find(second.get()), "");
  EXPECT_EQ(Find(third.get()), "<nothing>");
  EXPECT_EQ(Slurp(VaultDir() / "vault.plist").find("third"), std::string::npos);
  EXPECT_TRUE(CredentialStoreEndBatch()) << "an end without a begin does nothing";
}

// The current user's vault is its owner's alone; the one for all users is read by everyone and
// written by the administrators' group, which the setgid directory hands on to every file.
TEST_F(VaultTest, FilesArePrivateToTheirOwnerOrSharedForAllUsers) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  ASSERT_TRUE(Store(kUserKey, "654321", kCFPreferencesAnyUser));
  using fs::perms;
  // A lock others could open they could hold, stalling the administrators' saves: it is never theirs.
  const struct {
    bool anyUser;
    perms directory, file, lock;
  } cases[] = {
      {false, perms::owner_all, perms::owner_read | perms::owner_write, perms::owner_read | perms::owner_write},
      {true, perms::owner_all | perms::group_all | perms::others_read | perms::others_exec | perms::set_gid,
       perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read,
       perms::owner_read | perms::owner_write | perms::group_read | perms::group_write}};
  // In octal, the current user's directory is 0700 with 0600 for files and lock. The shared
  // directory is 02775 with 0664 for files and 0660 for the lock.
  for (const auto& c : cases) {
    EXPECT_EQ(fs::status(VaultDir(c.anyUser)).permissions(), c.directory) << c.anyUser;
    for (const char* file : {"vault.plist", "vault.key"})
      EXPECT_EQ(fs::status(VaultDir(c.anyUser) / file).permissions(), c.file) << file << " " << c.anyUser;
    EXPECT_EQ(fs::status(VaultDir(c.anyUser) / "vault.lock").permissions(), c.lock) << c.anyUser;
    EXPECT_EQ(fs::file_size(VaultDir(c.anyUser) / "vault.key"), 32u);
    // The text is nowhere in the clear.
    for (const char* file : {"vault.plist", "vault.key"}) {
      // Both texts are searched for in the files of both scopes, so one written to the wrong vault
      // in the clear would be found too.
      const std::string bytes = Slurp(VaultDir(c.anyUser) / file);
      EXPECT_EQ(bytes.find("123456"), std::string::npos) << file;
      EXPECT_EQ(bytes.find("654321"), std::string::npos) << file;
    }
  }
}

TEST_F(VaultTest, LooserModesAreTightenedBeforeUse) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  // The modes become 0775 for the directory, 0604 for the key and 0777 for the list. A lookup
  // alone, without a store, has to bring them back to 0700 and 0600.
  fs::permissions(VaultDir(),
                  fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(VaultDir() / "vault.key", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  fs::permissions(VaultDir() / "vault.plist", fs::perms::all);
  EXPECT_EQ(Find(kUserKey), "123456");
  EXPECT_EQ(fs::status(VaultDir()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(VaultDir() / "vault.key").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(VaultDir() / "vault.plist").permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // A vault already read is read again, and tightened, once its mode changed, though the change
  // leaves its modification time as it was.
  ASSERT_TRUE(vqtest::SetModified(VaultDir() / "vault.plist", time(nullptr) - 3600));
  EXPECT_EQ(Find(kUserKey), "123456");
  fs::permissions(VaultDir() / "vault.plist", fs::perms::all);
  EXPECT_EQ(Find(kUserKey), "123456");
  EXPECT_EQ(fs::status(VaultDir() / "vault.plist").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A dialog looks its passwords up before it stores them. Another process's store in between gives
// the vault a new identity, so the dialog's own store merges into what that process wrote.
TEST_F(VaultTest, AStoreAfterAnotherProcessStoredKeepsWhatItStored) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  ASSERT_TRUE(vqtest::SetModified(VaultDir() / "vault.plist", time(nullptr) - 3600));
  EXPECT_EQ(Find(kUserKey), "123456");
  // The child's store changes the file but not this process's memory, so what the lookup above
  // read is now out of date. Saving from it would drop the child's entry.
  vqtest::RunInChildren(1, [](int) { return Store(kOtherKey, "654321"); });
  CFRef<CFStringRef> third(CFStringCreateWithUTF8("third"));
  ASSERT_TRUE(Store(third.get(), "mine"));
  EXPECT_EQ(Find(kOtherKey), "654321");
  EXPECT_EQ(Find(third.get()), "mine");
  EXPECT_EQ(Find(kUserKey), "123456");
}

TEST_F(VaultTest, ALinkedVaultDirectoryIsRefused) {
  fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  // The target gets the very mode a vault directory should have, which leaves the link itself as
  // the reason for the refusal.
  fs::permissions(elsewhere, fs::perms::owner_all);
  fs::create_directories(VaultDir().parent_path());
  fs::create_directory_symlink(elsewhere, VaultDir());
  EXPECT_FALSE(Store(kUserKey, "123456"));
  EXPECT_EQ(Find(kUserKey), "<nothing>");
  // A refusal that came only after writing through the link would leave files here.
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// One way of damaging a stored vault. The name doubles as the test's suffix, so it has to be
// unique and alphanumeric.
struct TamperCase {
  const char* name;
  std::function<void(VaultTest&)> tamper;
  // GoogleTest finds this by argument-dependent lookup and prints the name; without it a parameter
  // would be shown as raw bytes.
  friend void PrintTo(const TamperCase& c, std::ostream* os) { *os << c.name; }
};

class VaultTamperTest : public VaultTest, public ::testing::WithParamInterface<TamperCase> {};

TEST_P(VaultTamperTest, ReadsAsNothingStoredAndTheNextStoreWorks) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  ASSERT_TRUE(Store(kOtherKey, "654321"));
  GetParam().tamper(*this);
  // Only this key is checked, because some cases damage its entry alone and leave the other one
  // readable, while others spoil the whole vault.
  EXPECT_EQ(Find(kUserKey), "<nothing>");
  EXPECT_EQ(Find(kUserKey, kCFPreferencesAnyUser), "<nothing>");

  // Damage must not block the store for good: whatever was changed, the next text has to be kept
  // and read back.
  ASSERT_TRUE(Store(kUserKey, "fresh"));
  EXPECT_EQ(Find(kUserKey), "fresh");
}

INSTANTIATE_TEST_SUITE_P(
    Tampering, VaultTamperTest,
    ::testing::Values(
        TamperCase{"ciphertextByteFlipped",
                   [](VaultTest& t) { t.ChangeEntry(kUserKey, [](std::string& b) { b[b.size() / 2 + 12] ^= 1; }); }},
        TamperCase{"nonceByteFlipped",
                   [](VaultTest& t) { t.ChangeEntry(kUserKey, [](std::string& b) { b[0] ^= 0x80; }); }},
        TamperCase{"tagByteFlipped",
                   [](VaultTest& t) { t.ChangeEntry(kUserKey, [](std::string& b) { b.back() ^= 1; }); }},
        TamperCase{"truncated", [](VaultTest& t) { t.ChangeEntry(kUserKey, [](std::string& b) { b.resize(20); }); }},
        TamperCase{"keyByteFlipped",
                   [](VaultTest& t) {
                     // The changed key keeps its length of 32 bytes, so a length check alone does
                     // not catch it; the keyCut case covers a wrong length.
                     std::string key = Slurp(t.VaultDir() / "vault.key");
                     key[3] ^= 1;
                     Spit(t.VaultDir() / "vault.key", key);
                   }},
        TamperCase{"keyCut", [](VaultTest& t) { Spit(t.VaultDir() / "vault.key", "short"); }},
        TamperCase{"keyRemoved", [](VaultTest& t) { fs::remove(t.VaultDir() / "vault.key"); }},
        TamperCase{"vaultNotAPropertyList", [](VaultTest& t) { Spit(t.VaultDir() / "vault.plist", "garbage"); }},
        TamperCase{"vaultHoldsATextWithANul",
                   [](VaultTest& t) {
                     using namespace std::string_literals;
                     // The s suffix makes a std::string of the literal's full length. As a plain C
                     // string it would end at the NUL between a and b, and the file would merely
                     // be cut off.
                     Spit(t.VaultDir() / "vault.plist",
                          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Entries</key><dict>"
                          "<key>k</key><string>a\0b</string></dict></dict></plist>"s);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VaultTest, AnEntryCopiedUnderAnotherKeyDoesNotOpen) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  ASSERT_TRUE(Store(kOtherKey, "654321"));
  auto root = ReadVault();
  auto entries = Entries(root.get());
  // The sealed bytes are moved unchanged and the key file is intact, so the entry can be rejected
  // only because it is bound to the key it was stored under. That it still opens under that key is
  // checked at the end.
  CFDictionarySetValue(entries.get(), kOtherKey, CFDictionaryGetValue(entries.get(), kUserKey));
  CFDictionarySetValue(root.get(), CFSTR("Entries"), entries.get());
  WriteVault(root.get());
  EXPECT_EQ(Find(kOtherKey), "<nothing>");
  EXPECT_EQ(Find(kUserKey), "123456");
}

TEST_F(VaultTest, AVaultCopiedIntoTheOtherScopeDoesNotOpen) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  // Creates the shared directory and its files, which the copies below then replace.
  ASSERT_TRUE(Store(kOtherKey, "shared", kCFPreferencesAnyUser));
  // Same key file and entries: only the scope bound into each entry differs.
  for (const char* file : {"vault.key", "vault.plist"})
    fs::copy_file(VaultDir() / file, VaultDir(true) / file, fs::copy_options::overwrite_existing);
  EXPECT_EQ(Find(kUserKey, kCFPreferencesAnyUser), "<nothing>");
  EXPECT_EQ(Find(kUserKey), "123456");
}

TEST_F(VaultTest, ALockHeldElsewhereCostsOneBoundedWaitAndChangesNothing) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  const std::string before = Slurp(VaultDir() / "vault.plist");
  StoreSetLockWait(200);
  // flock belongs to the open file description, so a lock taken through this separate open shuts
  // out the store in the same process just as another process's lock would. The file exists
  // already, made by the first store.
  int holder = open((VaultDir() / "vault.lock").c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  auto started = std::chrono::steady_clock::now();
  // All five must fail, yet together stay below two seconds, so repeated saves in a dialog cannot
  // add up to a long stall.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Store(kOtherKey, "654321"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // The text the vault holds already changes nothing, so it needs no lock.
  EXPECT_TRUE(Store(kUserKey, "123456"));
  EXPECT_EQ(Find(kUserKey), "123456");
  EXPECT_EQ(Slurp(VaultDir() / "vault.plist"), before);
  // Closing the only descriptor releases the lock, and the store that failed before must now
  // succeed.
  close(holder);
  EXPECT_TRUE(Store(kOtherKey, "654321"));
  EXPECT_EQ(Find(kOtherKey), "654321");
  // The wait applies to the whole process, so it is raised again for the tests that follow.
  StoreSetLockWait(2000);
}

TEST_F(VaultTest, TemporaryFilesOfAKilledSaveGoAtTheNextStore) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  Spit(VaultDir() / "vault.plist.tmp-Xy12Zw", "half an entry list");
  Spit(VaultDir() / "vault.key.tmp-Xy12Zw", "half a key");
  // Uses another key so that the vault is really written; storing the first text again would write
  // nothing.
  ASSERT_TRUE(Store(kOtherKey, "654321"));
  EXPECT_FALSE(fs::exists(VaultDir() / "vault.plist.tmp-Xy12Zw"));
  EXPECT_FALSE(fs::exists(VaultDir() / "vault.key.tmp-Xy12Zw"));
}

// A vault its owner cannot read now is kept for when it can be: no new key, nothing set aside.
TEST_F(VaultTest, AVaultThatCannotBeReadNowIsLeftAlone) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  const std::string key = Slurp(VaultDir() / "vault.key");
  for (const char* file : {"vault.key", "vault.plist"}) {
    fs::permissions(VaultDir() / file, fs::perms::none);
    // The superuser reads files whatever their mode, so in that case the child has to become an
    // ordinary user for the mode to matter.
    const bool superuser = geteuid() == 0;
    // Runs in a child because giving up the superuser's identity cannot be undone, and the checks
    // afterwards need it back.
    vqtest::RunInChildren(1, [&](int) {
      if (superuser) {
        // The order matters: ownership is handed over while still privileged, and the groups go
        // before the user id, since setuid takes away the right to change them. The iterator
        // leaves out root_ itself, which is changed separately.
        for (auto& entry : fs::recursive_directory_iterator(root_)) lchown(entry.path().c_str(), 65534, 65534);
        if (chown(root_.c_str(), 65534, 65534) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
            setuid(65534) != 0)
          return false;
      }
      return Find(kUserKey) == "<nothing>" && !Store(kOtherKey, "654321");
    });
    // Mode and ownership are put back before the checks, which must find the same key and text as
    // before.
    fs::permissions(VaultDir() / file, fs::perms::owner_read | fs::perms::owner_write);
    if (geteuid() == 0)
      for (auto& entry : fs::recursive_directory_iterator(root_)) lchown(entry.path().c_str(), 0, 0);
    EXPECT_EQ(Slurp(VaultDir() / "vault.key"), key) << file;
    EXPECT_EQ(Find(kUserKey), "123456") << file;
    for (auto& entry : fs::directory_iterator(VaultDir()))
      EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
  }
}

TEST_F(VaultTest, ADamagedVaultIsSetAsideNotOverwritten) {
  ASSERT_TRUE(Store(kUserKey, "123456"));
  Spit(VaultDir() / "vault.plist", "garbage");
  ASSERT_TRUE(Store(kOtherKey, "654321"));
  EXPECT_EQ(Find(kOtherKey), "654321");
  // Counts files whose names begin with the prefix; rfind with position 0 matches only at the
  // start. Exactly one is expected, still holding the damaged bytes.
  int aside = 0;
  for (auto& entry : fs::directory_iterator(VaultDir()))
    if (entry.path().filename().string().rfind("vault.plist.corrupt-", 0) == 0) {
      ++aside;
      EXPECT_EQ(Slurp(entry.path()), "garbage");
    }
  EXPECT_EQ(aside, 1);
}

// Names are matched with their case, so "Vault" is unknown. "none" is no setting either, although
// a backend value for it exists. For the known names, CredentialBackendGetName must give back the
// same spelling.
TEST(CredentialBackendNames, ParseTheThreeSettings) {
  struct {
    const char* name;
    bool known;
    CredentialBackend backend;
  } cases[] = {
      {"automatic", true, kCredentialBackendAutomatic}, {"secret-service", true, kCredentialBackendSecretService},
      {"vault", true, kCredentialBackendVault},         {"Vault", false, kCredentialBackendAutomatic},
      {"none", false, kCredentialBackendAutomatic},     {"", false, kCredentialBackendAutomatic}};
  for (auto& c : cases) {
    CredentialBackend parsed = kCredentialBackendAutomatic;
    EXPECT_EQ(CredentialBackendFromName(c.name, &parsed), c.known) << c.name;
    EXPECT_EQ(parsed, c.backend) << c.name;
    if (c.known) {
      EXPECT_STREQ(CredentialBackendGetName(parsed), c.name);
    }
  }
}

// Without a session bus: what each setting resolves to.
class BackendChoiceTest : public StoreRootTest {
 protected:
  // Both variables are cleared, because D-Bus clients that have no address look for a socket in
  // the runtime directory. As members they take effect before SetUp and are restored after
  // TearDown.
  ScopedEnv noBus_{"DBUS_SESSION_BUS_ADDRESS", nullptr};
  ScopedEnv noRuntime_{"XDG_RUNTIME_DIR", nullptr};
};

// Only automatic or no setting falls back to the vault. A backend asked for by name that cannot be
// reached gives none, and so does an unknown name, which the reason then quotes.
TEST_F(BackendChoiceTest, EnvironmentChoosesUnlessAFunctionDid) {
  struct {
    const char* environment;
    CredentialBackend expected;
    const char* reasonMentions;
  } cases[] = {{nullptr, kCredentialBackendVault, ""},
               {"automatic", kCredentialBackendVault, ""},
               {"vault", kCredentialBackendVault, ""},
               {"secret-service", kCredentialBackendNone, "no D-Bus session bus"},
               {"keychain", kCredentialBackendNone, "\"keychain\""}};
  for (auto& c : cases) {
    // Lives for one round of the loop, so each case starts from the environment as it was; a null
    // entry unsets the variable.
    ScopedEnv setting("VQPDE_CREDENTIAL_BACKEND", c.environment);
    std::string why;
    EXPECT_EQ(CredentialStoreGetActiveBackend(&why), c.expected) << (c.environment ? c.environment : "unset");
    EXPECT_NE(why.find(c.reasonMentions), std::string::npos) << why;
  }
  ScopedEnv setting("VQPDE_CREDENTIAL_BACKEND", "keychain");
  // The choice made by the function wins even over an environment value that would by itself lead
  // to no backend.
  CredentialStoreSetBackend(kCredentialBackendVault);
  EXPECT_EQ(CredentialStoreGetActiveBackend(), kCredentialBackendVault);
}

TEST_F(BackendChoiceTest, AutomaticFallsBackToTheVaultWhenTheBusDoesNotAnswer) {
  // Unlike the fixture's missing address, this one is present but names a socket that does not
  // exist. The temporary string may end with this statement, since setenv copies the value.
  ScopedEnv deadBus("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root_ / "no-bus").string()).c_str());
  CredentialStoreSetBackend(kCredentialBackendAutomatic);
  EXPECT_EQ(CredentialStoreGetActiveBackend(), kCredentialBackendVault);
  ASSERT_TRUE(Store(kUserKey, "123456"));
  EXPECT_TRUE(fs::exists(VaultDir() / "vault.plist"));
}

TEST_F(BackendChoiceTest, ASecretServiceThatIsNotThereStoresNothingAnywhere) {
  CredentialStoreSetBackend(kCredentialBackendSecretService);
  std::string why;
  EXPECT_EQ(CredentialStoreGetActiveBackend(&why), kCredentialBackendNone);
  EXPECT_NE(why.find("no D-Bus session bus"), std::string::npos) << why;
  EXPECT_FALSE(Store(kUserKey, "123456"));
  EXPECT_EQ(Find(kUserKey), "<nothing>");
  // Here removal reports failure, unlike the repeated removal of an absent key, because there is
  // no backend that could say whether the text is gone.
  EXPECT_FALSE(CredentialStoreRemoveText(kUserKey, kCFPreferencesCurrentUser));
  // Not even the directory for the scope may appear, which shows that the vault was not used in
  // place of the service.
  EXPECT_FALSE(fs::exists(root_ / "current-user"));
}

}  // namespace
