#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "events/EventLog.h"
#include "input/KeyChecks.h"
#include "support/KeyFields.h"
#include "toolkit/Controls.h"
#include "toolkit/UserActions.h"
#include "toolkit/Windows.h"

namespace {

// Printable ASCII and half-width katakana, as the pane tables admit them; the user-ID field of
// the print-type pane has room for 8.
const TextEditFilterData kNameFilter = {{2, {{0x20, 0x7E}, {0xA1, 0xDF}}}, {}, KeyScreen::kLowByte, nullptr};
// Also the double-byte lead code the toolkit gives for characters of a double-byte set.
const TextEditFilterData kDoubleByteFilter = {{2, {{0x20, 0x7E}, {0x81, 0x81}}}, {}, KeyScreen::kLowByte, nullptr};
// Digits, cut back when full: the print-type password.
const TextEditFilterData kPasswordFilter = {{1, {{'0', '9'}}}, {}, KeyScreen::kLowByte, nullptr, true};
constexpr std::int32_t kNameMax = 8;
constexpr std::int32_t kPasswordMax = 12;

ControlKeyFilterResult NameFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                  EventModifiers* modifiers) {
  return ScreenTypedKey(control, *charCode, modifiers, kNameMax, kNameFilter);
}
ControlKeyFilterResult PasswordFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                      EventModifiers* modifiers) {
  return ScreenTypedKey(control, *charCode, modifiers, kPasswordMax, kPasswordFilter);
}

using KeyChecksTest = vqtest::KeyFieldsTest;

struct KeyCase {
  const char* name;
  const char* text;  // what the field holds
  std::uint16_t charCode;
  EventModifiers modifiers;
  // When set, the check gets a null pointer instead of the modifiers, which is a case of its own
  // and differs from no key being held.
  bool nullModifiers;
  ControlKeyFilterResult result;
  int beeps;
  // GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class NameKeyCheck : public KeyChecksTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(NameKeyCheck, ScreensTheKey) {
  const auto& c = GetParam();
  SetText(field_, c.text);
  TakeRecordedEvents();
  EventModifiers modifiers = c.modifiers;
  EXPECT_EQ(
      ScreenTypedKey(field_, std::int16_t(c.charCode), c.nullModifiers ? nullptr : &modifiers, kNameMax, kNameFilter),
      c.result);
  EXPECT_EQ(Beeps(), c.beeps);
  EXPECT_EQ(ClearText(field_, kControlEditTextCFStringTag), c.text);
}

// With a limit of 8, "abcdefg" has room for one more and "abcdefgh" has none. Deleting and the
// left and right arrows pass even then, but the up arrow does not. A code outside the ranges
// passes with the command key alone, yet still beeps; adding shift, or passing no modifiers,
// blocks it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameKeyCheck,
    ::testing::Values(KeyCase{"roomLeft", "abcdefg", 'x', 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"full", "abcdefgh", 'x', 0, false, kControlKeyFilterBlockKey, 1},
                      // Double-byte characters count two: four of them fill eight.
                      KeyCase{"fullOfDoubleBytes", "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5", 'x', 0, false,
                              kControlKeyFilterBlockKey, 1},
                      KeyCase{"katakanaCode", "abc", 0xB1, 0, false, kControlKeyFilterPassKey, 0},
                      // Only the low byte is tested: 0x0141 reads as "A".
                      KeyCase{"lowByteOnly", "abc", 0x0141, 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"backspaceWhenFull", "abcdefgh", 8, 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"forwardDeleteWhenFull", "abcdefgh", 127, 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"leftArrowWhenFull", "abcdefgh", 28, 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"rightArrowWhenFull", "abcdefgh", 29, 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"upArrow", "abcdefgh", 30, 0, false, kControlKeyFilterBlockKey, 1},
                      KeyCase{"outsideRanges", "abc", 0xE9, 0, false, kControlKeyFilterBlockKey, 1},
                      KeyCase{"commandKeyAlone", "abc", 0x16, cmdKey, false, kControlKeyFilterPassKey, 1},
                      KeyCase{"commandWithShift", "abc", 0x16, cmdKey | shiftKey, false, kControlKeyFilterBlockKey, 1},
                      KeyCase{"noModifiers", "abc", 0x16, 0, true, kControlKeyFilterBlockKey, 1},
                      // An admitted key with the command key held still counts as typed.
                      KeyCase{"commandLetterWhenFull", "abcdefgh", 'v', cmdKey, false, kControlKeyFilterBlockKey, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class PasswordKeyCheck : public KeyChecksTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PasswordKeyCheck, AdmitsDigitsUpToTheLimit) {
  const auto& c = GetParam();
  SetText(password_, c.text, kControlEditTextPasswordCFStringTag);
  TakeRecordedEvents();
  EventModifiers modifiers = c.modifiers;
  EXPECT_EQ(ScreenTypedKey(password_, std::int16_t(c.charCode), c.nullModifiers ? nullptr : &modifiers, kPasswordMax,
                           kPasswordFilter),
            c.result);
  EXPECT_EQ(Beeps(), c.beeps);
}

// Eleven digits leave room for a twelfth; twelve do not. A letter is refused with a beep, and as
// with names, the command key lets it pass while the beep stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordKeyCheck,
    ::testing::Values(KeyCase{"roomLeft", "12345678901", '5', 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"full", "123456789012", '5', 0, false, kControlKeyFilterBlockKey, 1},
                      KeyCase{"letter", "123", 'a', 0, false, kControlKeyFilterBlockKey, 1},
                      KeyCase{"letterWithCommandKey", "123", 'a', cmdKey, false, kControlKeyFilterPassKey, 1},
                      KeyCase{"letterNoModifiers", "123", 'a', 0, true, kControlKeyFilterBlockKey, 1},
                      KeyCase{"backspaceWhenFull", "123456789012", 8, 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"leftArrow", "123", 28, 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"rightArrow", "123", 29, 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"forwardDelete", "123", 127, 0, false, kControlKeyFilterPassKey, 0},
                      KeyCase{"upArrow", "123", 30, 0, false, kControlKeyFilterBlockKey, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyChecksTest, FullPasswordFieldIsCutBackToItsLimit) {
  struct Case {
    const char* held;
    const char* kept;
  };
  // A paste can put more into the field than typing allows; the next digit cuts it back.
  for (Case c : {Case{"123456789012", "123456789012"}, Case{"12345678901234", "123456789012"},
                 Case{"12345678901\xE6\x97\xA5", "12345678901"}}) {
    SetText(password_, c.held, kControlEditTextPasswordCFStringTag);
    EXPECT_EQ(ScreenTypedKey(password_, '7', nullptr, kPasswordMax, kPasswordFilter), kControlKeyFilterBlockKey)
        << c.held;
    EXPECT_EQ(ClearText(password_, kControlEditTextPasswordCFStringTag), c.kept) << c.held;
  }
}

// The checks as the panes install them: every typed key goes through the field's filter first.
TEST_F(KeyChecksTest, InstalledFiltersScreenTypedKeys) {
  ControlKeyFilterUPP name = NameFilter, password = PasswordFilter;
  ASSERT_EQ(SetControlData(field_, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof name, &name), noErr);
  ASSERT_EQ(SetControlData(password_, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof password, &password),
            noErr);

  // é is refused; ｱ is admitted by its single-byte code but counts two, so "cdef" fills the 8.
  UserTypeText(field_,
               "ab\xC3\xA9\xEF\xBD\xB1"
               "cdefghij");
  EXPECT_EQ(ClearText(field_, kControlEditTextCFStringTag),
            "ab\xEF\xBD\xB1"
            "cdef");
  EXPECT_EQ(Beeps(), 5);
  UserPressKey(field_, kBackspaceCharCode);
  UserTypeText(field_, "z");
  EXPECT_EQ(ClearText(field_, kControlEditTextCFStringTag),
            "ab\xEF\xBD\xB1"
            "cdez");

  UserTypeText(password_, "12a34567890123");
  EXPECT_EQ(ClearText(password_, kControlEditTextPasswordCFStringTag), "123456789012");
  EXPECT_EQ(Beeps(), 2);
}

// A double-byte character one byte short of the limit gets through the key check; the whole-text
// check of the field refuses it later.
TEST_F(KeyChecksTest, DoubleByteCharacterOneShortOfTheLimitPasses) {
  ControlKeyFilterUPP filter = [](ControlRef control, std::int16_t*, std::int16_t* charCode,
                                  EventModifiers* modifiers) {
    return ScreenTypedKey(control, *charCode, modifiers, kNameMax, kDoubleByteFilter);
  };
  ASSERT_EQ(SetControlData(field_, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof filter, &filter), noErr);
  SetText(field_, "abcdefg");
  UserTypeText(field_, "\xE6\x97\xA5");
  EXPECT_EQ(ClearText(field_, kControlEditTextCFStringTag), "abcdefg\xE6\x97\xA5");
}

}  // namespace
