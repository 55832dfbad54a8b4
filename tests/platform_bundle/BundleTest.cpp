#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "bundle/CFBundle.h"
#include "bundle/Language.h"
#include "core/CFString.h"

namespace {

const std::string kBundles = VQPDE_TEST_DATA "/bundles";

// Sets the locale variables for one test and puts the old ones back.
class ScopedEnvironment {
 public:
  // Clears the three variables before setting the given ones, so a test sees exactly the values it
  // names, whatever the shell had exported. The values may name only these three, because no
  // others are saved and restored.
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* old = std::getenv(name);
      // The text is copied before unsetenv, since the pointer from getenv need not stay valid once
      // the environment changes. nullopt keeps "was not set" apart from "was set to an empty
      // text".
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(name);
    }
    for (auto& [name, value] : values) ::setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    // The condition asks whether a value was saved, not whether it has text, so a variable that
    // was set but empty is set to empty again.
    for (auto& [name, value] : saved_) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bundle_.reset(CFBundleCreateWithPath(kBundles + "/Fixture.bundle", &error));
    ASSERT_TRUE(bundle_) << error;
    CFBundleSetPreferredLanguage("en");
  }
  void TearDown() override { CFBundleSetPreferredLanguage(nullptr); }

  // Returns the localized text as UTF-8. The copied string is released on return, while value and
  // table stay the caller's.
  std::string Localized(const char* key, CFStringRef value = nullptr, CFStringRef table = nullptr) {
    CFRef<CFStringRef> key16(CFStringCreateWithUTF8(key));
    CFRef<CFStringRef> s(CFBundleCopyLocalizedString(bundle_.get(), key16.get(), value, table));
    return CFStringGetUTF8(s.get());
  }

  // Gives the resource's path relative to the bundle, or "" when the lookup finds nothing. A null
  // argument is passed on as null, which is not the same as an empty name.
  std::string Resource(const char* name, const char* type, const char* folder = nullptr) {
    CFRef<CFStringRef> n(name ? CFStringCreateWithUTF8(name) : nullptr);
    CFRef<CFStringRef> t(type ? CFStringCreateWithUTF8(type) : nullptr);
    CFRef<CFStringRef> f(folder ? CFStringCreateWithUTF8(folder) : nullptr);
    CFRef<CFURLRef> url(CFBundleCopyResourceURL(bundle_.get(), n.get(), t.get(), f.get()));
    std::string path = CFURLGetPath(url.get());
    std::string root = CFURLGetPath(CFRef<CFURLRef>(CFBundleCopyBundleURL(bundle_.get())).get());
    // Cuts the bundle's own path off the front, leaving for example
    // "/Contents/Resources/Panel.nib". A path outside the bundle is returned whole, so it cannot
    // match an expected relative path by accident.
    return path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
  }

  CFRef<CFBundleRef> bundle_;
};

TEST_F(BundleTest, FoundByIdentifierWhileOpen) {
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.corvane.test.Fixture")), bundle_.get());
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.corvane.test.Other")), nullptr);

  // Opening the same folder again gives the same bundle.
  CFRef<CFBundleRef> again(CFBundleCreateWithPath(kBundles + "/./Fixture.bundle", nullptr));
  EXPECT_EQ(again.get(), bundle_.get());

  // Both references name the same bundle, so both have to go before the identifier stops being
  // found. The lookup itself must therefore not keep a bundle alive.
  bundle_.reset();
  again.reset();
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.corvane.test.Fixture")), nullptr);
}

TEST_F(BundleTest, InformationDictionary) {
  CFTypeRef version = CFBundleGetValueForInfoDictionaryKey(bundle_.get(), CFSTR("CFBundleShortVersionString"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(version)), "2.5.1");
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle_.get(), CFSTR("NoSuchKey")), nullptr);
  EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(bundle_.get())), 5);
  EXPECT_TRUE(CFEqual(CFBundleGetIdentifier(bundle_.get()), CFSTR("com.corvane.test.Fixture")));
  // The fixture names no executable.
  EXPECT_EQ(CFBundleCopyExecutableURL(bundle_.get()), nullptr);
}

// Covers an unreadable Info.plist, an existing folder without one and a folder that does not
// exist. Only a part of the message is compared, because the full path depends on where the test
// data lies.
TEST(BundleOpenTest, CorruptOrMissingInfoPlistNamesTheFile) {
  struct Case {
    std::string folder;
    std::string named;
  } cases[] = {
      {kBundles + "/Corrupt.bundle", "Corrupt.bundle/Contents/Info.plist"},
      {kBundles + "/Fixture.bundle/Contents/Resources", "Resources/Contents/Info.plist"},
      {kBundles + "/NoSuch.bundle", "NoSuch.bundle"},
  };
  for (const auto& c : cases) {
    std::string error;
    CFRef<CFBundleRef> bundle(CFBundleCreateWithPath(c.folder, &error));
    EXPECT_FALSE(bundle) << c.folder;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
  EXPECT_EQ(CFBundleCreate(kCFAllocatorDefault, nullptr), nullptr);
}

TEST_F(BundleTest, LocalizedStringsInEnglish) {
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"Title", "Print Type"},
      {"Quoted", "Say \"hi\" \\ there"},
      {"Lines", "one\ntwo\tthree"},
      {"Unicode", "\u00e9t\u00e9"},
      {"Bare", "Word"},
      {"Self", "Self"},
      {"Missing Key", "Missing Key"},
  };
  for (const auto& c : cases) EXPECT_EQ(Localized(c.key), c.expected) << c.key;
  // For a missing key the given value is returned, but an empty value counts as none and the key
  // comes back instead.
  EXPECT_EQ(Localized("Missing Key", CFSTR("given value")), "given value");
  EXPECT_EQ(Localized("Missing Key", CFSTR("")), "Missing Key");
  EXPECT_EQ(Localized("OK", nullptr, CFSTR("Buttons")), "Okay");
  // "Title" exists in the default table, yet a lookup in "Buttons" does not go on to search there.
  // The path used as a table name on the next line would reach the real entry "Print Type" if it
  // were followed; getting the key back shows that it was not.
  EXPECT_EQ(Localized("Title", nullptr, CFSTR("Buttons")), "Title");
  EXPECT_EQ(Localized("Title", nullptr, CFSTR("../English.lproj/Localizable")), "Title");
  EXPECT_EQ(CFBundleCopyLocalizedString(bundle_.get(), nullptr, CFSTR("v"), nullptr), nullptr);
  EXPECT_EQ(CFBundleCopyLocalizedString(nullptr, CFSTR("k"), CFSTR("v"), nullptr), nullptr);
}

// The fallback works key by key: "Title" is found in Japanese while "EnglishOnly" comes from the
// English table in the same session. A key in neither table comes back as itself.
TEST_F(BundleTest, JapaneseFallsBackToDevelopmentRegionPerKey) {
  ASSERT_TRUE(CFBundleSetPreferredLanguage("ja_JP"));
  EXPECT_EQ(Localized("Title"), "\u5370\u5237\u30bf\u30a4\u30d7");
  EXPECT_EQ(Localized("Unicode"), "\u65e5\u672c");
  EXPECT_EQ(Localized("EnglishOnly"), "only in English");
  EXPECT_EQ(Localized("Missing Key"), "Missing Key");
}

// A refused name leaves the earlier choice in place, so "en" still holds after both attempts.
// Passing null drops the choice and lets the environment decide.
TEST_F(BundleTest, PreferredLanguageRefusesPathsAndFollowsTheEnvironment) {
  EXPECT_FALSE(CFBundleSetPreferredLanguage("../ja"));
  EXPECT_FALSE(CFBundleSetPreferredLanguage("ja/x"));
  EXPECT_EQ(CFBundleGetPreferredLanguage(), "en");

  ScopedEnvironment env({{"LANG", "ja_JP.UTF-8"}});
  CFBundleSetPreferredLanguage(nullptr);
  EXPECT_EQ(CFBundleGetPreferredLanguage(), "ja_JP");
  EXPECT_EQ(Localized("Title"), "\u5370\u5237\u30bf\u30a4\u30d7");
}

// LC_ALL goes before LC_MESSAGES, and that before LANG. Codeset and modifier are cut off, so
// "fr_FR.UTF-8@euro" gives "fr_FR". "C" in LC_ALL gives no language even though LANG names one.
TEST(LanguageTest, EnvironmentOrder) {
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> env;
    const char* expected;
  } cases[] = {
      {{}, ""},
      {{{"LANG", "ja_JP.UTF-8"}}, "ja_JP"},
      {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR.UTF-8@euro"}}, "fr_FR"},
      {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ja_JP"}}, "ja_JP"},
      {{{"LANG", "ja_JP"}, {"LC_ALL", "C"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LANG", "../../etc"}}, ""},
      {{{"LANG", ""}, {"LC_MESSAGES", ""}, {"LC_ALL", ""}}, ""},
  };
  for (const auto& c : cases) {
    ScopedEnvironment env(c.env);
    EXPECT_EQ(LanguageFromEnvironment(), c.expected);
  }
}

// The most exact name comes first, then the bare language, then the long English name. The long
// name also leads back to the short one, and an unknown language yields just itself.
TEST(LanguageTest, FolderNames) {
  EXPECT_EQ(LprojNamesForLanguage("ja_JP"), (std::vector<std::string>{"ja_JP", "ja", "Japanese"}));
  EXPECT_EQ(LprojNamesForLanguage("en"), (std::vector<std::string>{"en", "English"}));
  EXPECT_EQ(LprojNamesForLanguage("English"), (std::vector<std::string>{"English", "en"}));
  EXPECT_EQ(LprojNamesForLanguage("xx"), (std::vector<std::string>{"xx"}));
  EXPECT_TRUE(LprojNamesForLanguage("").empty());
}

TEST_F(BundleTest, ResourcesByNameTypeAndFolder) {
  EXPECT_EQ(Resource("Panel", "nib"), "/Contents/Resources/Panel.nib");
  EXPECT_EQ(Resource("Panel", ".nib"), "/Contents/Resources/Panel.nib");
  EXPECT_EQ(Resource("Panel.nib", nullptr), "/Contents/Resources/Panel.nib");
  EXPECT_EQ(Resource("Guide", "htm", "Help"), "/Contents/Resources/Help/Guide.htm");
  EXPECT_EQ(Resource("Guide", "htm", "Help/"), "/Contents/Resources/Help/Guide.htm");
  // Guide.htm lies in Help, and without the folder argument it is not found: subfolders are not
  // searched.
  EXPECT_EQ(Resource("Guide", "htm"), "");
  EXPECT_EQ(Resource("Logo", "png", "Images"), "/Contents/Resources/Images/Logo.png");
  EXPECT_EQ(Resource("Missing", "nib"), "");

  CFBundleSetPreferredLanguage("ja");
  EXPECT_EQ(Resource("Panel", "nib"), "/Contents/Resources/ja.lproj/Panel.nib");
  EXPECT_EQ(Resource("Outside", "nib"), "/Contents/Resources/Outside.nib");
}

TEST_F(BundleTest, ResourceNamesNeverLeaveTheBundle) {
  struct Case {
    const char* name;
    const char* type;
    const char* folder;
  } cases[] = {
      {"../Info", "plist", nullptr},    {"..", nullptr, nullptr},
      {".", nullptr, nullptr},          {"Guide", "htm", "../Resources/Help"},
      {"Guide", "htm", "Help/../Help"}, {"Guide", "htm", "/Help"},
      {"Panel", "/nib", nullptr},       {"", "nib", nullptr},
      {"Help/Guide", "htm", nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Resource(c.name, c.type, c.folder), "") << c.name << " " << (c.folder ? c.folder : "");
}

}  // namespace
