#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "PPDFixture.h"
#include "ppd/PPDConstraints.h"

namespace {

TEST(VqHashTest, IsTheFiveTimesStringHashOverSignedBytes) {
  EXPECT_EQ(vqHash(""), 0u);
  EXPECT_EQ(vqHash(nullptr), 0u);
  EXPECT_EQ(vqHash("a"), 97u);
  EXPECT_EQ(vqHash("ab"), 583u);
  EXPECT_EQ(vqHash("PageSize:A4"), 1020543827u);
  // Bytes above 0x7F count as negative.
  EXPECT_EQ(vqHash("\xE9"), 0xFFFFFFE9u);
  EXPECT_EQ(vqHash("a\xE9"), 462u);
}

using Builder = void (*)(ppd_file_t*, PPDConstraintIndex*, int);

struct BuilderCase {
  const char* name;
  Builder builder;
  int constraint;  // line of Constraints.ppd
  std::vector<std::string> entries;
  friend void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }
};

class Builders : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(Builders, IndexTheSecondOptionAgainstTheFirst) {
  PPDHandle ppd = OpenFixture("Constraints.ppd");
  ASSERT_TRUE(ppd);
  PPDConstraintIndex index;
  GetParam().builder(ppd.get(), &index, GetParam().constraint);
  EXPECT_EQ(Entries(ppd.get(), index),
            std::multiset<std::string>(GetParam().entries.begin(), GetParam().entries.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Builders,
    ::testing::Values(
        // Punch has None, X, Y: only X and Y are keys. Tray's Auto sits at index 0 and Off is not
        // usable, so only Tray1 and Tray2 are pointed at.
        BuilderCase{
            "bothChoicesAbsent",
            xConst2Hash_O1O2,
            0,
            {"Punch:X -> Tray:Tray1", "Punch:X -> Tray:Tray2", "Punch:Y -> Tray:Tray1", "Punch:Y -> Tray:Tray2"}},
        // MediaType's Plain (index 0) and False are left out of the keys.
        BuilderCase{"firstChoiceOnly",
                    xConst2Hash_O1C1O2,
                    1,
                    {"MediaType:Transparency -> Duplex:DuplexNoTumble", "MediaType:Labels -> Duplex:DuplexNoTumble"}},
        BuilderCase{"secondChoiceOnly", xConst2Hash_O1O2C2, 2, {"MediaType:Transparency -> Staple:Back"}},
        // A named first choice counts even at index 0.
        BuilderCase{"bothChoicesAtIndexZero", xConst2Hash_O1C1O2C2, 3, {"Punch:X -> Tray:Auto"}},
        // Options and choices match whatever their case; the key keeps the line's spelling.
        BuilderCase{
            "bothChoicesSpelledOtherwise", xConst2Hash_O1C1O2C2, 4, {"Duplex:duplextumble -> MediaType:Transparency"}},
        BuilderCase{"unknownFirstOption", xConst2Hash_O1C1O2C2, 5, {}},
        BuilderCase{"unknownFirstChoice", xConst2Hash_O1C1O2, 6, {}},
        // With both choices absent the key takes the PPD's spelling of the option.
        BuilderCase{"optionSpelledOtherwise",
                    xConst2Hash_O1O2,
                    7,
                    {"Duplex:DuplexNoTumble -> Staple:Back", "Duplex:DuplexTumble -> Staple:Back"}},
        BuilderCase{"secondChoiceSpelledOtherwise", xConst2Hash_O1O2C2, 8, {"mediatype:labels -> Staple:Back"}},
        BuilderCase{"numberPastTheList", xConst2Hash_O1O2, 9, {}},
        BuilderCase{"negativeNumber", xConst2Hash_O1C1O2C2, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuilderTest, NullPPDOrIndexAddsNothing) {
  PPDHandle ppd = OpenFixture("Constraints.ppd");
  ASSERT_TRUE(ppd);
  PPDConstraintIndex index;
  for (Builder b : {xConst2Hash_O1O2, xConst2Hash_O1C1O2, xConst2Hash_O1O2C2, xConst2Hash_O1C1O2C2}) {
    b(nullptr, &index, 0);
    b(ppd.get(), nullptr, 0);
  }
  EXPECT_TRUE(index.empty());
}

// Large PPDs name the same pair in hundreds of lines; the key keeps the choice once, so a query
// reads each choice once.
TEST(BuilderTest, ALineBuiltAgainAddsNothing) {
  PPDHandle ppd = OpenFixture("Constraints.ppd");
  ASSERT_TRUE(ppd);
  PPDConstraintIndex once, twice;
  PPDConstraintIndexBuild(ppd.get(), &once);
  PPDConstraintIndexBuild(ppd.get(), &twice);
  PPDConstraintIndexBuild(ppd.get(), &twice);
  EXPECT_EQ(twice.size(), once.size());
  EXPECT_EQ(Entries(ppd.get(), twice), Entries(ppd.get(), once));
  EXPECT_EQ(twice.count("Punch:X"), once.count("Punch:X"));
}

// The builders look options up in a table of the PPD they are given; one index filled from two
// PPDs takes each PPD's own options.
TEST(BuilderTest, EachPPDIsLookedUpInItself) {
  PPDHandle constraints = OpenFixture("Constraints.ppd"), marking = OpenFixture("Marking.ppd");
  ASSERT_TRUE(constraints && marking);
  PPDConstraintIndex alone, shared;
  PPDConstraintIndexBuild(marking.get(), &alone);
  PPDConstraintIndexBuild(constraints.get(), &shared);
  PPDConstraintIndexBuild(marking.get(), &shared);
  ASSERT_FALSE(alone.empty());
  alone.ForEach([&](std::string_view key, const x_constraints& at) {
    const auto found = shared.Find(key);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                            [&](const x_constraints& c) {
                              return c.groupIndex == at.groupIndex && c.optionIndex == at.optionIndex &&
                                     c.choiceIndex == at.choiceIndex;
                            }))
        << key << " -> " << ChoiceName(marking.get(), at);
  });
}

class ConflictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ppd_ = OpenFixture("Constraints.ppd");
    ASSERT_TRUE(ppd_);
    PPDConstraintIndexBuild(ppd_.get(), &index_);
  }
  bool Conflicted(const char* option, const char* choice) {
    return IsPPDChoiceConflicted(ppd_.get(), &index_, option, choice);
  }
  PPDHandle ppd_;
  PPDConstraintIndex index_;
};

TEST_F(ConflictTest, FollowsWhatIsMarked) {
  Mark(ppd_.get(), "Tray", "Auto");
  EXPECT_TRUE(Conflicted("Punch", "X"));  // Tray Auto *Punch X
  EXPECT_FALSE(Conflicted("Punch", "Y"));
  Mark(ppd_.get(), "Tray", "Tray2");
  EXPECT_TRUE(Conflicted("Punch", "Y"));
  Mark(ppd_.get(), "Tray", "Off");
  EXPECT_FALSE(Conflicted("Punch", "X"));
  EXPECT_FALSE(Conflicted("Punch", "None"));
}

TEST_F(ConflictTest, OnlyTheSecondOptionIsAsked) {
  Mark(ppd_.get(), "Tray", "Tray1");
  Mark(ppd_.get(), "Punch", "X");
  EXPECT_TRUE(Conflicted("Punch", "X"));
  EXPECT_FALSE(Conflicted("Tray", "Tray1"));
}

TEST_F(ConflictTest, KeysComparedExactly) {
  Mark(ppd_.get(), "MediaType", "Transparency");
  EXPECT_TRUE(Conflicted("Duplex", "duplextumble"));
  // The constraint spelled the choice in lower case, so the PPD's own keyword finds nothing.
  EXPECT_FALSE(Conflicted("Duplex", "DuplexTumble"));
  Mark(ppd_.get(), "Duplex", "DuplexNoTumble");
  EXPECT_TRUE(Conflicted("MediaType", "Labels"));
  EXPECT_FALSE(Conflicted("mediatype", "Labels"));
}

TEST_F(ConflictTest, MissingArgumentsAnswerNoConflict) {
  Mark(ppd_.get(), "Tray", "Tray1");
  EXPECT_FALSE(IsPPDChoiceConflicted(nullptr, &index_, "Punch", "X"));
  EXPECT_FALSE(IsPPDChoiceConflicted(ppd_.get(), nullptr, "Punch", "X"));
  EXPECT_FALSE(IsPPDChoiceConflicted(ppd_.get(), &index_, nullptr, "X"));
  EXPECT_FALSE(IsPPDChoiceConflicted(ppd_.get(), &index_, "Punch", nullptr));
  EXPECT_FALSE(Conflicted("Nothing", "X"));
}

TEST_F(ConflictTest, EntriesOfAnotherPPDAreIgnored) {
  // Positions that no choice of this PPD has, as an index built over a larger PPD would hold.
  index_.Add("Punch:Y", x_constraints{0, 0, 200});
  index_.Add("Punch:Y", x_constraints{0, 90, 0});
  index_.Add("Punch:Y", x_constraints{40, 0, 0});
  Mark(ppd_.get(), "Tray", "Auto");
  EXPECT_FALSE(Conflicted("Punch", "Y"));
}

// An index of entries spread at random over the PPD's options, for a PPD without constraints
// of its own: every key of the PPD pointing at some choices of every other option.
PPDConstraintIndex SpreadIndex(ppd_file_t* ppd, unsigned seed) {
  std::mt19937 random(seed);
  PPDConstraintIndex index;
  for (int g = 0; g < ppd->num_groups; ++g) {
    for (int o = 0; o < ppd->groups[g].num_options; ++o) {
      const ppd_option_t& keyed = ppd->groups[g].options[o];
      for (int c = 0; c < keyed.num_choices; ++c) {
        const std::string key = std::string(keyed.keyword) + ":" + keyed.choices[c].choice;
        for (int g2 = 0; g2 < ppd->num_groups; ++g2)
          for (int o2 = 0; o2 < ppd->groups[g2].num_options; ++o2)
            for (int c2 = 0; c2 < ppd->groups[g2].options[o2].num_choices; ++c2)
              if ((g2 != g || o2 != o) && random() % 3 == 0)
                index.Add(key, x_constraints{std::uint16_t(g2), std::uint16_t(o2), std::uint16_t(c2)});
      }
    }
  }
  return index;
}

struct MarksCase {
  const char* name;
  const char* path;
  bool spread;  // entries at random instead of the PPD's constraints
  friend void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }
};

class QueriesFollowTheMarks : public ::testing::TestWithParam<MarksCase> {};

// A query may remember where it found an option's mark; whatever is marked afterwards, and
// however, it answers as reading the mark of every entry does.
TEST_P(QueriesFollowTheMarks, WhateverIsMarkedAndHow) {
  PPDHandle ppd = OpenPPD(GetParam().path);
  ASSERT_TRUE(ppd);
  PPDConstraintIndex index;
  if (GetParam().spread)
    index = SpreadIndex(ppd.get(), 7);
  else
    PPDConstraintIndexBuild(ppd.get(), &index);
  for (unsigned seed : {1u, 2u, 3u}) ExpectQueriesFollowTheMarks(ppd.get(), index, seed, 300);
}

INSTANTIATE_TEST_SUITE_P(
    PPDs, QueriesFollowTheMarks,
    ::testing::Values(MarksCase{"shippedSample", VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd", true},
                      // A pick-many option, page sizes and paper sources that clear each other.
                      MarksCase{"markingFixture", VQPDE_TEST_DATA "/ppd/helpers/Marking.ppd", true},
                      MarksCase{"markingFixtureConstraints", VQPDE_TEST_DATA "/ppd/helpers/Marking.ppd", false},
                      MarksCase{"constraintsFixture", VQPDE_TEST_DATA "/ppd/helpers/Constraints.ppd", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An option with more choices than a 16-bit position can name: the index must still be built
// (a 16-bit counter would never reach the end) and must not point at a wrong choice. libcups
// parses so many choices slowly under the sanitizers, so the PPD record is put together here.
TEST(LargeOptionTest, ChoicesBeyondSixteenBitPositionsAreLeftOut) {
  constexpr int kChoices = 65540;
  std::vector<ppd_choice_t> big(kChoices), punch(2);
  std::vector<ppd_option_t> options(2);
  auto setUp = [](ppd_option_t& option, const char* keyword, std::vector<ppd_choice_t>& choices) {
    std::memset(&option, 0, sizeof option);
    std::snprintf(option.keyword, sizeof option.keyword, "%s", keyword);
    option.num_choices = int(choices.size());
    option.choices = choices.data();
    for (ppd_choice_t& c : choices) {
      std::memset(&c, 0, sizeof c);
      c.option = &option;
    }
  };
  setUp(options[0], "Big", big);
  setUp(options[1], "Punch", punch);
  for (int c = 0; c < kChoices; ++c) std::snprintf(big[c].choice, sizeof big[c].choice, "C%d", c);
  std::strcpy(punch[0].choice, "None");
  std::strcpy(punch[1].choice, "X");
  ppd_group_t group;
  std::memset(&group, 0, sizeof group);
  group.num_options = 2;
  group.options = options.data();
  ppd_const_t line;
  std::memset(&line, 0, sizeof line);
  std::strcpy(line.option1, "Big");
  std::strcpy(line.option2, "Punch");
  std::strcpy(line.choice2, "X");
  ppd_file_t ppd;
  std::memset(&ppd, 0, sizeof ppd);
  ppd.num_groups = 1;
  ppd.groups = &group;
  ppd.num_consts = 1;
  ppd.consts = &line;

  PPDConstraintIndex index;
  xConst2Hash_O1O2C2(&ppd, &index, 0);
  EXPECT_EQ(index.count("Punch:X"), 65535u);  // positions 1 to 65535
  index.ForEach([](std::string_view, const x_constraints& at) { ASSERT_GE(at.choiceIndex, 1); });

  big[65537].marked = 1;
  EXPECT_FALSE(IsPPDChoiceConflicted(&ppd, &index, "Punch", "X"));
  big[65535].marked = 1;
  EXPECT_TRUE(IsPPDChoiceConflicted(&ppd, &index, "Punch", "X"));
}

}  // namespace
