/*
 * Checks the popup-list, title and default-choice helpers against small fixture PPDs by reading
 * back the arrays and strings they hand out. The UIListTest cases share a PPD with its defaults
 * marked, a constraint index built from it and an empty array that the helpers append to. The
 * marks decide the conflict field of each entry, so a test that wants other conflicts marks its
 * choice before asking for the list. The title, default and encoding tests open their own PPDs and
 * need neither marks nor an index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PPDFixture.h"
#include "ppd/PPDUIList.h"

namespace {

// Copies the texts out, so the result stays valid after the array goes. The cast is unchecked:
// pass only arrays that hold nothing but strings.
std::vector<std::string> Strings(CFArrayRef entry) {
  std::vector<std::string> strings;
  for (CFIndex i = 0; i < CFArrayGetCount(entry); ++i) {
    strings.push_back(CFStringGetUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(entry, i))));
  }
  return strings;
}

using Names = std::vector<std::string>;

class UIListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ppd_ = OpenFixture("Constraints.ppd");
    // A fatal failure in SetUp keeps googletest from running the test body, so no test meets a
    // null PPD.
    ASSERT_TRUE(ppd_);
    ppdMarkDefaults(ppd_.get());
    PPDConstraintIndexBuild(ppd_.get(), &index_);
    array_.reset(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
  }
  PPDHandle ppd_;
  PPDConstraintIndex index_;
  CFRef<CFMutableArrayRef> array_;
};

TEST_F(UIListTest, AppendsOneEntryPerChoice) {
  // With Tray2 marked, the fixture's line "*Tray *Punch" puts both X and Y in conflict. Under the
  // default, Auto, Y would be free.
  ppdMarkOption(ppd_.get(), "Tray", "Tray2");
  // Starts at 5 although the array is empty, which shows that the helper adds to the count: 5 and
  // three choices make 8.
  std::int16_t count = 5;
  EXPECT_EQ(GetUIListFromPPD(ppd_.get(), &index_, "punch", array_.get(), &count), 0);
  EXPECT_EQ(count, 8);
  ASSERT_EQ(CFArrayGetCount(array_.get()), 3);
  auto entry = [&](CFIndex i) { return Strings(static_cast<CFArrayRef>(CFArrayGetValueAtIndex(array_.get(), i))); };
  // An entry holds the option's keyword, the choice's keyword, its text and the conflict flag. The
  // keyword is the PPD's "Punch", not the "punch" asked for.
  EXPECT_EQ(entry(0), (Names{"Punch", "None", "None", "ConflictFalse"}));
  EXPECT_EQ(entry(1), (Names{"Punch", "X", "Two Holes", "ConflictTrue"}));
  EXPECT_EQ(entry(2), (Names{"Punch", "Y", "Three Holes", "ConflictTrue"}));
}

TEST_F(UIListTest, AppendsAfterWhatIsThere) {
  CFArrayAppendValue(array_.get(), CFSTR("first"));
  std::int16_t count = 1;
  // A null index is allowed. Staple's three choices land at 1 to 3, behind the string already
  // there.
  GetUIListFromPPD(ppd_.get(), nullptr, "Staple", array_.get(), &count);
  EXPECT_EQ(count, 4);
  ASSERT_EQ(CFArrayGetCount(array_.get()), 4);
  EXPECT_EQ(Strings(static_cast<CFArrayRef>(CFArrayGetValueAtIndex(array_.get(), 3))),
            (Names{"Staple", "Back", "Back", "ConflictFalse"}));
}

// The calls share one array and one count, so an addition by any of them would show in the last
// two checks.
TEST_F(UIListTest, MissingOptionOrArrayChangesNothing) {
  std::int16_t count = 2;
  EXPECT_EQ(GetUIListFromPPD(ppd_.get(), &index_, "Phantom", array_.get(), &count), 0);
  EXPECT_EQ(GetUIListFromPPD(ppd_.get(), &index_, "Punch", nullptr, &count), 0);
  EXPECT_EQ(GetUIListFromPPD(nullptr, &index_, "Punch", array_.get(), &count), 0);
  EXPECT_EQ(GetUIListFromPPD(ppd_.get(), &index_, nullptr, array_.get(), &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(CFArrayGetCount(array_.get()), 0);
}

TEST_F(UIListTest, InitializeValueFillsTheList) {
  EXPECT_TRUE(InitializeValueFromPPD(ppd_.get(), &index_, array_.get(), "Duplex"));
  EXPECT_EQ(CFArrayGetCount(array_.get()), 3);
  // True comes back for an unknown option and a null PPD as well, so only the array's length tells
  // whether entries were added.
  EXPECT_TRUE(InitializeValueFromPPD(ppd_.get(), &index_, array_.get(), "Phantom"));
  EXPECT_TRUE(InitializeValueFromPPD(nullptr, &index_, array_.get(), "Duplex"));
  EXPECT_EQ(CFArrayGetCount(array_.get()), 3);
}

struct TextCase {
  const char* fixture;
  const char* option;
  const char* title;     // null: none
  const char* fallback;  // the default choice, null: none
  // googletest finds this by argument-dependent lookup and names a failing case with it.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.fixture << " " << c.option; }
};

class TitleAndDefault : public ::testing::TestWithParam<TextCase> {};

TEST_P(TitleAndDefault, ComeFromTheOption) {
  const TextCase& c = GetParam();
  PPDHandle ppd = OpenFixture(c.fixture);
  ASSERT_TRUE(ppd);
  // The placeholder tells a helper that writes null from one that leaves its output alone, which
  // the Phantom row depends on.
  CFStringRef title = CFSTR("untouched"), fallback = CFSTR("untouched");
  EXPECT_EQ(GetUITitleFromPPD(ppd.get(), c.option, &title), 0);
  EXPECT_EQ(GetUIDefaultFromPPD(ppd.get(), c.option, &fallback), 0);
  // The caller owns both strings. They are taken over before the assertions, which may return
  // early.
  CFRef<CFStringRef> ownedTitle(title), ownedDefault(fallback);
  ASSERT_EQ(title != nullptr, c.title != nullptr);
  ASSERT_EQ(fallback != nullptr, c.fallback != nullptr);
  if (c.title) {
    EXPECT_EQ(CFStringGetUTF8(title), c.title);
  }
  if (c.fallback) {
    EXPECT_EQ(CFStringGetUTF8(fallback), c.fallback);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TitleAndDefault,
                         ::testing::Values(TextCase{"Constraints.ppd", "tray", "Paper Tray", "Auto"},
                                           TextCase{"Constraints.ppd", "Staple", "Staple", "Off"},
                                           TextCase{"Constraints.ppd", "Phantom", nullptr, nullptr},
                                           // Declared Latin-1 text and undeclared Latin-1 text come out alike.
                                           TextCase{"NoEncoding.ppd", "Finish", "Finition f\u00e9e", "Matte"},
                                           TextCase{"Japanese.ppd", "Collate", "\u90e8\u5358\u4f4d", "True"}));

TEST(UITextTest, ChoiceTextsInThePPDsEncoding) {
  for (const char* fixture : {"NoEncoding.ppd", "Japanese.ppd"}) {
    PPDHandle ppd = OpenFixture(fixture);
    ASSERT_TRUE(ppd);
    CFRef<CFMutableArrayRef> array(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
    // Reads the first option of the first group unchecked, so both fixtures must begin with the
    // option under test.
    const char* option = ppd->groups[0].options[0].keyword;
    InitializeValueFromPPD(ppd.get(), nullptr, array.get(), option);
    ASSERT_EQ(CFArrayGetCount(array.get()), 2);
    EXPECT_EQ(Strings(static_cast<CFArrayRef>(CFArrayGetValueAtIndex(array.get(), 1)))[2],
              std::string(fixture) == "Japanese.ppd" ? "\u90e8\u5358\u4f4d\u3067\u5370\u5237" : "Brillant tr\u00e8s");
  }
}

TEST(UITextTest, NullOutputsAreTolerated) {
  PPDHandle ppd = OpenFixture("Constraints.ppd");
  ASSERT_TRUE(ppd);
  EXPECT_EQ(GetUITitleFromPPD(ppd.get(), "Tray", nullptr), 0);
  EXPECT_EQ(GetUIDefaultFromPPD(ppd.get(), "Tray", nullptr), 0);
  CFStringRef title = CFSTR("untouched");
  EXPECT_EQ(GetUITitleFromPPD(nullptr, "Tray", &title), 0);
  // A null PPD still resets the output to null.
  EXPECT_EQ(title, nullptr);
}

}  // namespace
