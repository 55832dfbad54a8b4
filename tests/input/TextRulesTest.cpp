/*
 * Checks the text rules for input fields: how much room a text takes, its conversion from UTF-8 to
 * UTF-16 units, cutting it to a limit, and which characters a field admits. Most rules are run
 * over tables of small cases, each pairing an input with the expected answer, with the edge cases
 * beside the ordinary ones. Range tables are passed in as plain values, so the tests share no
 * changing state and can run in any order. The unit buffers handed to the checks end with a zero
 * unit, which marks the end of the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/TextRules.h"

namespace {

struct LengthCase {
  const char* name;
  std::string text;
  std::int32_t length;
  // Makes a failing case print its name instead of the raw bytes of the struct.
  friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
};

class LengthRule : public ::testing::TestWithParam<LengthCase> {};

// The length is a sum over UTF-16 units: one up to U+00FF, two from U+0100 on. "A" followed by an
// ideograph thus gives 1 + 2 = 3. Half-width katakana also count two, being U+FF61 and above in
// Unicode. A text that is not valid UTF-8 counts 0 as a whole, even when it starts with good
// characters.
TEST_P(LengthRule, CountsLikeThePrinter) { EXPECT_EQ(GetControlLength(GetParam().text.c_str()), GetParam().length); }

INSTANTIATE_TEST_SUITE_P(
    Cases, LengthRule,
    ::testing::Values(LengthCase{"empty", "", 0}, LengthCase{"ascii", "abc", 3},
                      LengthCase{"latinSmallE", "\xC3\xA9", 1}, LengthCase{"lastSingleByteUnit", "\xC3\xBF", 1},
                      LengthCase{"firstDoubleByteUnit", "\xC4\x80", 2}, LengthCase{"ideograph", "\xE6\x97\xA5", 2},
                      LengthCase{"ideographicSpace", "\xE3\x80\x80", 2},
                      LengthCase{"asciiThenIdeograph", "A\xE6\x97\xA5", 3},
                      LengthCase{"halfWidthKatakana", "\xEF\xBD\xB1", 2},
                      // Outside the BMP: two units, two each.
                      LengthCase{"surrogatePair", "\xF0\x9F\x98\x80", 4}, LengthCase{"invalidUtf8", "ab\xFF", 0},
                      LengthCase{"truncatedSequence", "a\xE6\x97", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LengthRuleTest, NullCountsZero) { EXPECT_EQ(GetControlLength(nullptr), 0); }

TEST(ConvertUTF8ToUnicodeTest, WritesUnitsAndTerminator) {
  UniChar out[8];
  // The filler shows how far the conversion writes: two units and the terminator take out[0] to
  // out[2], so out[3] must keep 0xEEEE.
  std::fill(std::begin(out), std::end(out), 0xEEEE);
  ASSERT_TRUE(ConvertUTF8ToUnicode("A\xE6\x97\xA5", out));
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"A\u65E5");
  EXPECT_EQ(out[3], 0xEEEE);
}

// Empty and null texts count as success but write nothing, not even a terminator. A caller that
// reads the buffer afterwards must have cleared it beforehand.
TEST(ConvertUTF8ToUnicodeTest, EmptyTextLeavesTheBufferAlone) {
  UniChar out[4] = {u'x', u'y', 0, 0};
  EXPECT_TRUE(ConvertUTF8ToUnicode("", out));
  EXPECT_TRUE(ConvertUTF8ToUnicode(nullptr, out));
  EXPECT_EQ(out[0], u'x');
}

TEST(ConvertUTF8ToUnicodeTest, RefusesInvalidTextAndTooSmallBuffers) {
  struct Case {
    const char* text;
    std::size_t capacity;
  };
  // The capacity includes the terminator: "abcd" needs five units, and a surrogate pair needs
  // three. On failure the first unit is zeroed, so the buffer reads as an empty text and not as a
  // partial one; with capacity 0 even that unit is left alone.
  for (Case c : {Case{"ab\xFF", 8}, Case{"abcd", 4}, Case{"\xF0\x9F\x98\x80", 2}, Case{"a", 0}}) {
    UniChar out[8] = {u'x', u'y'};
    EXPECT_FALSE(ConvertUTF8ToUnicode(c.text, out, c.capacity)) << c.text;
    EXPECT_EQ(out[0], c.capacity ? 0 : u'x') << c.text;
    EXPECT_EQ(out[1], u'y') << "nothing written past the cleared first unit: " << c.text;
  }
  // The smallest buffer that holds "abcd": four units and the terminator.
  UniChar exact[5] = {};
  EXPECT_TRUE(ConvertUTF8ToUnicode("abcd", exact));
}

TEST(CopyCutTest, KeepsTheFirstUnits) {
  struct Case {
    std::u16string text;
    CFIndex max;
    std::u16string kept;
  };
  // The limit counts UTF-16 units, not characters. "ab" and an emoji are four units, so a limit of
  // 3 would keep half a pair and gives "ab" instead, while 4 keeps the whole text. A negative
  // limit acts like 0 and still returns a string, an empty one.
  for (const Case& c : {Case{u"abcdef", 3, u"abc"}, Case{u"ab", 50, u"ab"}, Case{u"abc", 0, u""}, Case{u"abc", -1, u""},
                        Case{u"", 5, u""},
                        // A pair the cut would split is left out whole.
                        Case{u"ab\U0001F600", 3, u"ab"}, Case{u"ab\U0001F600", 4, u"ab\U0001F600"}}) {
    CFRef<CFStringRef> s(CFStringCreateWithUTF16(c.text));
    CFRef<CFStringRef> cut(CFStringCreateWithCopyCut(s.get(), c.max));
    ASSERT_TRUE(cut);
    EXPECT_EQ(CFStringGetUTF16(cut.get()), c.kept);
  }
  EXPECT_EQ(CFStringCreateWithCopyCut(nullptr, 5), nullptr);
}

// Sets just the ranges for whole texts; those for typed keys stay zeroed, so a result here cannot
// come from them.
TextEditFilterData FilterWithText(std::initializer_list<InputFilterRange> ranges) {
  TextEditFilterData f{};
  for (const auto& r : ranges) f.textRanges.ranges[f.textRanges.count++] = r;
  return f;
}

struct ValidateCase {
  const char* name;
  TextEditFilterData filter;
  std::u16string text;
  bool valid;
  friend void PrintTo(const ValidateCase& c, std::ostream* os) { *os << c.name; }
};

class ValidateInput : public ::testing::TestWithParam<ValidateCase> {};

// One unit outside the ranges refuses the whole text. An empty text has no unit to refuse, so it
// is valid even with no ranges at all.
TEST_P(ValidateInput, AdmitsOnlyUnitsInTheTextRanges) {
  EXPECT_EQ(validateInput(reinterpret_cast<const UniChar*>(GetParam().text.c_str()), GetParam().filter),
            GetParam().valid);
}

const TextEditFilterData kPrintable = FilterWithText({{0x20, 0x7E}});
const TextEditFilterData kNone = FilterWithText({});
// Pairs (0, 0) pad several of the pane tables; they admit only the code 0, which ends a text.
const TextEditFilterData kDigitsAndZeroPairs = FilterWithText({{0, 0}, {'0', '9'}, {0, 0}});
const TextEditFilterData kOnlyZeroPairs = FilterWithText({{0, 0}, {0, 0}});
// Bounds are compared as signed values: a reversed range admits nothing.
const TextEditFilterData kReversed = FilterWithText({{0x7E, 0x20}});
// The two characters of the doubleByte case fall in different ranges, U+3042 in the first and
// U+65E5 in the second, so each unit has to be tried against the whole table.
const TextEditFilterData kKanaAndIdeographs = FilterWithText({{0x3000, 0x30FF}, {0x4E00, 0x9FFF}});

INSTANTIATE_TEST_SUITE_P(Cases, ValidateInput,
                         ::testing::Values(ValidateCase{"printableAscii", kPrintable, u"abc", true},
                                           ValidateCase{"latinOutside", kPrintable, u"ab\u00E9", false},
                                           ValidateCase{"emptyIsValid", kPrintable, u"", true},
                                           ValidateCase{"countZeroRefusesText", kNone, u"a", false},
                                           ValidateCase{"countZeroAdmitsEmpty", kNone, u"", true},
                                           ValidateCase{"zeroPairsSkipped", kDigitsAndZeroPairs, u"0123", true},
                                           ValidateCase{"zeroPairsAdmitNoLetter", kDigitsAndZeroPairs, u"12a", false},
                                           ValidateCase{"onlyZeroPairs", kOnlyZeroPairs, u"1", false},
                                           ValidateCase{"reversedRange", kReversed, u"a", false},
                                           ValidateCase{"doubleByte", kKanaAndIdeographs, u"\u65E5\u3042", true},
                                           ValidateCase{"firstUnitOutside", kKanaAndIdeographs, u"a\u65E5", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValidateInputTest, ReadsNoMoreThanTwentyRanges) {
  TextEditFilterData f{};
  f.textRanges.count = 1000;  // a damaged count must not read past the table
  // The last slot of the table is the one that admits "a"; the slots before it are zero pairs.
  // Accepting "a" shows that the scan reaches index 19, and refusing "b" that nothing else
  // matches.
  f.textRanges.ranges[19] = {'a', 'a'};
  const UniChar a[] = {u'a', 0}, b[] = {u'b', 0};
  EXPECT_TRUE(validateInput(a, f));
  EXPECT_FALSE(validateInput(b, f));
  // A negative count acts like 0: "a" is refused although its range is still in the table.
  f.textRanges.count = -1;
  EXPECT_FALSE(validateInput(a, f));
}

TEST(IsAllSpaceTest, OnlyBlanks) {
  struct Case {
    std::u16string text;
    bool blank;
  };
  // Blank means U+0020 or the ideographic space U+3000. A tab and a no-break space are not blanks,
  // and an empty text passes as blank.
  for (const Case& c : {Case{u" ", true}, Case{u"\u3000", true}, Case{u" \u3000 ", true}, Case{u"", true},
                        Case{u" a", false}, Case{u"a ", false}, Case{u"\t", false}, Case{u"\u00A0", false}}) {
    EXPECT_EQ(IsAllSpace(reinterpret_cast<const UniChar*>(c.text.c_str())), c.blank);
  }
}

TEST(SingleCodeTest, ByteAndWordTests) {
  const InputFilterData digits = {2, {{'0', '9'}, {0, 0}}};
  // The range is filled in but the count is 0, so a digit must be refused: the count decides what
  // is read, not the contents of the table.
  const InputFilterData none = {0, {{'0', '9'}}};
  EXPECT_TRUE(ISByteValid('5', digits));
  EXPECT_FALSE(ISByteValid('a', digits));
  EXPECT_FALSE(ISByteValid(0, digits)) << "a zero-filled range admits no NUL";
  // The range runs up to 0x7F, yet that code is refused, so a control character stays out even
  // when a table covers it.
  EXPECT_FALSE(ISWordValid(0x7F, InputFilterData{1, {{0, 0x7F}}})) << "nor any other control character";
  EXPECT_FALSE(ISByteValid('5', none));
  EXPECT_TRUE(ISByteSpace(' ', kBlankCharacters));
  EXPECT_FALSE(ISByteSpace('x', kBlankCharacters));
  EXPECT_TRUE(ISWordSpace(0x3000, kBlankCharacters));
  EXPECT_FALSE(ISWordSpace(0x3001, kBlankCharacters));
  EXPECT_TRUE(ISWordValid(u'7', digits));
  EXPECT_FALSE(ISWordValid(u'7', none));
}

}  // namespace
