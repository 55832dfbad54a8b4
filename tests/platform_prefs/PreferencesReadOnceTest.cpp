// A dialog reads a preference file once: a save merges into what it read for as long as the file
// keeps the identity it was read with (device, inode, size, modification time), and reads it again
// when that changed, or when the file was written so recently that a change within the same clock
// tick would not show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/CFString.h"
#include "prefs/CFPreferences.h"
#include "stores/StoreRoot.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "system/SystemSeams.h"

namespace fs = std::filesystem;

namespace {

const CFStringRef kApp = CFSTR("com.corvane.mrt.vqpde.readonce");

std::string Plist(const char* b) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n") +
         "\t<key>A</key>\n\t<string>1</string>\n\t<key>B</key>\n\t<string>" + b + "</string>\n</dict>\n</plist>\n";
}

// Writes the file's bytes over it in place, keeping its inode and size, and gives it the
// modification time it had.
void RewriteInPlace(const fs::path& file, const std::string& bytes, bool keepTime) {
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  const int fd = open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
  if (keepTime) {
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
  }
  close(fd);
}

// The store under root, its file holding A and B = "2", last modified at that time.
fs::path StoreFile(const vqtest::TempDir& root, time_t modified) {
  StoresSetRootDirectory(root.path().string());
  const fs::path file = root.path() / "current-user/preferences/com.corvane.mrt.vqpde.readonce.plist";
  fs::create_directories(file.parent_path());
  vqtest::Spit(file, Plist("2"));
  EXPECT_TRUE(vqtest::SetModified(file, modified));
  return file;
}

std::string StoredB(const fs::path& file) {
  const std::string text = vqtest::Slurp(file);
  const auto at = text.find("<key>B</key>");
  if (at == std::string::npos) return "<none>";
  const auto open = text.find("<string>", at) + 8;
  return text.substr(open, text.find("</string>", open) - open);
}

TEST(PreferencesReadOnce, ASaveReadsTheFileAgainOnlyWhenItsIdentityChanged) {
  struct Case {
    const char* name;
    bool recentlyWritten;  // its time is not yet past when the dialog reads it
    bool keepTime;         // the other writer leaves the time as it was
    const char* expected;  // B in the file after the dialog's save
  } cases[] = {
      // Nothing tells the other write apart, so the dialog's save writes what it read.
      {"identity kept", false, true, "2"},
      {"time changed", false, false, "X"},
      {"written within the clock tick it was read in", true, true, "X"},
  };
  for (const Case& c : cases) {
    vqtest::TempDir root("prefs-once");
    ASSERT_FALSE(root.path().empty());
    const fs::path file = StoreFile(root, c.recentlyWritten ? time(nullptr) + 3600 : time(nullptr) - 3600);

    CFRef<CFTypeRef> a(CFPreferencesCopyValue(CFSTR("A"), kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    ASSERT_TRUE(a) << c.name;
    RewriteInPlace(file, Plist("X"), c.keepTime);
    CFPreferencesSetValue(CFSTR("C"), CFSTR("3"), kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    EXPECT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost)) << c.name;
    EXPECT_EQ(StoredB(file), c.expected) << c.name;
    EXPECT_NE(vqtest::Slurp(file).find("<key>C</key>"), std::string::npos) << c.name;
    StoresSetRootDirectory("");
  }
}

// A value set back to what the dialog read writes nothing while the file keeps its identity, and
// is written when another process changed the file in between.
TEST(PreferencesReadOnce, AValueSetAsReadIsWrittenOnlyOverAnotherWritersChange) {
  for (const bool keepTime : {true, false}) {
    vqtest::TempDir root("prefs-once");
    ASSERT_FALSE(root.path().empty());
    const fs::path file = StoreFile(root, time(nullptr) - 3600);
    CFRef<CFTypeRef> b(CFPreferencesCopyValue(CFSTR("B"), kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    ASSERT_TRUE(b);
    RewriteInPlace(file, Plist("X"), keepTime);
    CFPreferencesSetValue(CFSTR("B"), b.get(), kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    EXPECT_TRUE(CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    EXPECT_EQ(StoredB(file), keepTime ? "X" : "2") << keepTime;
    StoresSetRootDirectory("");
  }
}

// With nothing to save, a synchronize brings in another writer's values only when the file
// changed, and then does.
TEST(PreferencesReadOnce, ASynchronizeWithNothingToSaveReadsOnlyAChangedFile) {
  vqtest::TempDir root("prefs-once");
  ASSERT_FALSE(root.path().empty());
  const fs::path file = StoreFile(root, time(nullptr) - 3600);
  auto b = [] {
    CFRef<CFTypeRef> value(CFPreferencesCopyValue(CFSTR("B"), kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    return value ? CFStringGetUTF8(static_cast<CFStringRef>(value.get())) : "<none>";
  };
  EXPECT_EQ(b(), "2");
  RewriteInPlace(file, Plist("X"), true);
  CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
  EXPECT_EQ(b(), "2");
  ASSERT_TRUE(vqtest::SetModified(file, time(nullptr) - 60));
  CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
  EXPECT_EQ(b(), "X");
  StoresSetRootDirectory("");
}

}  // namespace
