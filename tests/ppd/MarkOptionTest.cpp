/*
 * Marks choices of Marking.ppd through PPDMarkOption and reads the outcome back from libcups's
 * records. Each test starts from the default marks and an index built over the same PPD, then
 * compares the choices' flags, the choice libcups finds and the marked page sizes. The bool
 * returned does not mean success: it tells whether the choice asked for conflicts with what is
 * marked, so a mark that was made often answers false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PPDFixture.h"
#include "ppd/PPDConstraints.h"

namespace {

class MarkOptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ppd_ = OpenFixture("Marking.ppd");
    ASSERT_TRUE(ppd_);
    // The tests count on these marks: Duplex starts at None and Finishing at Staple.
    ppdMarkDefaults(ppd_.get());
    PPDConstraintIndexBuild(ppd_.get(), &index_);
  }
  bool MarkOption(const char* option, const char* choice) { return PPDMarkOption(ppd_.get(), &index_, option, choice); }
  // The marked choices of an option, by the flags.
  std::vector<std::string> Marked(const char* option) {
    std::vector<std::string> marked;
    ppd_option_t* o = ppdFindOption(ppd_.get(), option);
    // An unknown option gives an empty list, just like an option without marks. Names come in the
    // PPD's order, not the order of marking.
    for (int c = 0; o && c < o->num_choices; ++c) {
      if (o->choices[c].marked) marked.push_back(o->choices[c].choice);
    }
    return marked;
  }
  // What the rest of the bundle sees through libcups.
  std::string FoundMarked(const char* option) {
    ppd_choice_t* c = ppdFindMarkedChoice(ppd_.get(), option);
    return c ? c->choice : "";
  }
  std::vector<std::string> MarkedSizes() {
    std::vector<std::string> sizes;
    for (int s = 0; s < ppd_->num_sizes; ++s) {
      if (ppd_->sizes[s].marked) sizes.push_back(ppd_->sizes[s].name);
    }
    return sizes;
  }
  using Names = std::vector<std::string>;
  PPDHandle ppd_;
  // Entries are group, option and choice positions, so they only fit the PPD the index was built
  // from.
  PPDConstraintIndex index_;
};

TEST_F(MarkOptionTest, PickOneKeepsOneMark) {
  EXPECT_FALSE(MarkOption("duplex", "duplextumble"));
  EXPECT_EQ(Marked("Duplex"), Names{"DuplexTumble"});
  EXPECT_EQ(FoundMarked("Duplex"), "DuplexTumble");
}

TEST_F(MarkOptionTest, PickManyAddsMarks) {
  MarkOption("Finishing", "Fold");
  // Staple is the default mark; a pick-one option would have lost it to Fold.
  EXPECT_EQ(Marked("Finishing"), (Names{"Staple", "Fold"}));
}

TEST_F(MarkOptionTest, CustomPageSizeMarksCustomAfterSettingTheSize) {
  EXPECT_FALSE(MarkOption("PageSize", "Custom.200x300"));
  EXPECT_EQ(Marked("PageSize"), Names{"Custom"});
  EXPECT_EQ(FoundMarked("PageSize"), "Custom");
  EXPECT_EQ(MarkedSizes(), Names{"Custom"});
  ppd_size_t* custom = ppdPageSize(ppd_.get(), "Custom");
  ASSERT_NE(custom, nullptr);
  // Custom.200x300 reads as width by length, in points.
  EXPECT_FLOAT_EQ(custom->width, 200);
  EXPECT_FLOAT_EQ(custom->length, 300);
  EXPECT_EQ(Marked("PageRegion"), Names{});
}

TEST_F(MarkOptionTest, CustomPrefixOnlyMeansACustomSizeForPageSize) {
  // No such choice: nothing is marked, the answer is the conflict test for the given spelling.
  EXPECT_FALSE(MarkOption("Duplex", "Custom.1"));
  EXPECT_EQ(Marked("Duplex"), Names{"None"});
}

struct SourceCase {
  const char* name;
  const char* first[2];
  const char* then[2];
  // The option expected to end without a mark; in each case it is the one marked first.
  const char* cleared;
  friend void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }
};

class PaperSource : public MarkOptionTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(PaperSource, ClearsTheOtherOption) {
  const SourceCase& c = GetParam();
  MarkOption(c.first[0], c.first[1]);
  // Without this check the test could pass on an option that never had a mark to lose.
  ASSERT_EQ(Marked(c.first[0]), Names{c.first[1]});
  MarkOption(c.then[0], c.then[1]);
  EXPECT_EQ(Marked(c.then[0]), Names{c.then[1]});
  EXPECT_EQ(Marked(c.cleared), Names{});
  EXPECT_EQ(FoundMarked(c.cleared), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PaperSource,
    ::testing::Values(SourceCase{"slotClearsManualFeed", {"ManualFeed", "True"}, {"InputSlot", "Lower"}, "ManualFeed"},
                      SourceCase{"manualFeedClearsSlot", {"InputSlot", "Lower"}, {"ManualFeed", "True"}, "InputSlot"},
                      // Whatever the manual-feed choice, even its off choice.
                      SourceCase{
                          "manualFeedOffClearsSlot", {"InputSlot", "Lower"}, {"ManualFeed", "False"}, "InputSlot"},
                      SourceCase{"pageSizeClearsRegion", {"PageRegion", "A4"}, {"PageSize", "Letter"}, "PageRegion"},
                      SourceCase{"regionClearsPageSize", {"PageSize", "Letter"}, {"PageRegion", "A4"}, "PageSize"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarkOptionTest, PageSizeMarksTheMatchingSizeOnly) {
  MarkOption("PageSize", "a4");
  EXPECT_EQ(MarkedSizes(), Names{"A4"});
  // PageRegion moves the size mark too, so A4 must lose the one it got from PageSize.
  MarkOption("PageRegion", "Letter");
  EXPECT_EQ(MarkedSizes(), Names{"Letter"});
}

TEST_F(MarkOptionTest, AnswersTheConflictOfTheMarkedChoice) {
  MarkOption("MediaType", "Transparency");
  // A conflict is reported but does not stop the marking. Transparency has to be marked
  // beforehand, as the answer depends on the marks of the moment.
  EXPECT_TRUE(MarkOption("Duplex", "DuplexNoTumble"));
  EXPECT_EQ(Marked("Duplex"), Names{"DuplexNoTumble"});
  EXPECT_FALSE(MarkOption("Duplex", "None"));
  // The same conflict as libcups sees it.
  MarkOption("Duplex", "DuplexTumble");
  EXPECT_GT(ppdConflicts(ppd_.get()), 0);

  MarkOption("PageSize", "A4");
  EXPECT_TRUE(MarkOption("InputSlot", "Lower"));
}

TEST_F(MarkOptionTest, UnknownChoiceMarksNothingAndAnswersItsConflict) {
  MarkOption("MediaType", "Transparency");
  // The answer is looked up under the spelling given, Duplex:Phantom, so a constraint can match a
  // choice the option does not have.
  EXPECT_TRUE(MarkOption("Duplex", "Phantom"));
  EXPECT_EQ(Marked("Duplex"), Names{"None"});
}

TEST_F(MarkOptionTest, UnknownOptionOrNoPPDAnswersFalse) {
  // Transparency conflicts with DuplexTumble, so the false answers for that choice below come from
  // the missing argument and not from a lack of conflict.
  MarkOption("MediaType", "Transparency");
  EXPECT_FALSE(MarkOption("Phantom", "Duplex"));
  EXPECT_FALSE(PPDMarkOption(nullptr, &index_, "Duplex", "DuplexTumble"));
  EXPECT_FALSE(MarkOption(nullptr, "DuplexTumble"));
  // Without an index the choice is still marked.
  EXPECT_FALSE(PPDMarkOption(ppd_.get(), nullptr, "Duplex", "DuplexTumble"));
  EXPECT_EQ(Marked("Duplex"), Names{"DuplexTumble"});
}

}  // namespace
