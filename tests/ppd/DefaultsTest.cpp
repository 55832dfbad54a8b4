// Whether a PPD's marks are its defaults, as ppdMarkDefaults leaves them; a pane skips the
// conflict pass only when they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PPDFixture.h"
#include "ppd/PPDDefaults.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

// Marking.ppd with one line replaced, to reach libcups's rules for options that unmark others.
struct DefaultsCase {
  const char* name;
  const char* line;         // a line of Marking.ppd, or "" for the file as it is
  const char* replacement;  // what stands there instead
  friend void PrintTo(const DefaultsCase& c, std::ostream* os) { *os << c.name; }
};

class DefaultsAfterMarking : public ::testing::TestWithParam<DefaultsCase> {
 protected:
  void SetUp() override {
    std::string text = vqtest::Slurp(std::string(VQPDE_TEST_DATA) + "/ppd/helpers/Marking.ppd");
    if (*GetParam().line) {
      const std::size_t at = text.find(GetParam().line);
      ASSERT_NE(at, std::string::npos) << GetParam().line;
      text.replace(at, std::string(GetParam().line).size(), GetParam().replacement);
    }
    ASSERT_FALSE(dir_.path().empty());
    vqtest::Spit(dir_.path() / "case.ppd", text);
    ppd_ = OpenPPD((dir_.path() / "case.ppd").string());
    ASSERT_TRUE(ppd_);
  }
  vqtest::TempDir dir_{"ppd-defaults"};
  PPDHandle ppd_;
};

TEST_P(DefaultsAfterMarking, AreRecognisedUntilAMarkChanges) {
  ppd_file_t* ppd = ppd_.get();
  EXPECT_FALSE(PPDDefaultsAreMarked(ppd)) << "nothing is marked yet";
  ppdMarkDefaults(ppd);
  EXPECT_TRUE(PPDDefaultsAreMarked(ppd));

  ppdMarkOption(ppd, "Duplex", "DuplexTumble");
  EXPECT_FALSE(PPDDefaultsAreMarked(ppd));
  ppdMarkOption(ppd, "Duplex", "None");
  EXPECT_TRUE(PPDDefaultsAreMarked(ppd)) << "back to the default";

  // A pick-many option's second choice.
  ppdMarkOption(ppd, "Finishing", "Punch");
  EXPECT_FALSE(PPDDefaultsAreMarked(ppd));
  ppdMarkDefaults(ppd);

  // A flag set behind libcups's list of marks.
  ppd_option_t* duplex = ppdFindOption(ppd, "Duplex");
  ASSERT_TRUE(duplex);
  duplex->choices[duplex->num_choices - 1].marked = 1;
  EXPECT_FALSE(PPDDefaultsAreMarked(ppd));
  duplex->choices[duplex->num_choices - 1].marked = 0;
  EXPECT_TRUE(PPDDefaultsAreMarked(ppd));

  // The page sizes follow PageSize.
  ASSERT_GT(ppd->num_sizes, 1);
  for (int s = 0; s < ppd->num_sizes; ++s) ppd->sizes[s].marked = !ppd->sizes[s].marked;
  EXPECT_FALSE(PPDDefaultsAreMarked(ppd));
  PPDMarkDefaultsOnce(ppd);
  EXPECT_TRUE(PPDDefaultsAreMarked(ppd));
}

INSTANTIATE_TEST_SUITE_P(
    Marking, DefaultsAfterMarking,
    ::testing::Values(DefaultsCase{"asWritten", "", ""},
                      // ManualFeed True, marked after InputSlot, takes InputSlot's mark away.
                      DefaultsCase{"manualFeedTrue", "*DefaultManualFeed: False", "*DefaultManualFeed: True"},
                      // A default that names no choice leaves the option unmarked.
                      DefaultsCase{"unknownDefault", "*DefaultMediaType: Plain", "*DefaultMediaType: Vellum"},
                      // PageRegion keeps no mark of its own, whatever its default says.
                      DefaultsCase{"regionDefaultOtherThanSize", "*DefaultPageRegion: Letter",
                                   "*DefaultPageRegion: A4"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where libcups takes a path of its own, the answer is "not sure", so the pass runs again.
TEST(DefaultsTest, CustomDefaultValueIsNeverTakenForMarked) {
  PPDHandle ppd = OpenFixture("Marking.ppd");
  ASSERT_TRUE(ppd);
  ppdMarkDefaults(ppd.get());
  ppd_option_t* size = ppdFindOption(ppd.get(), "PageSize");
  ASSERT_TRUE(size);
  std::snprintf(size->defchoice, sizeof size->defchoice, "Custom.200x300");
  EXPECT_FALSE(PPDDefaultsAreMarked(ppd.get()));
}

TEST(DefaultsTest, NullPPDIsNotMarked) {
  EXPECT_FALSE(PPDDefaultsAreMarked(nullptr));
  PPDMarkDefaultsOnce(nullptr);
}

}  // namespace
