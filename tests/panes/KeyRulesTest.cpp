// The key rules of both panes' text fields as their records give them: every key typed into a
// user ID, document name or password, screened by the one key check.
#include <gtest/gtest.h>

#include <string>

#include "events/EventLog.h"
#include "input/KeyChecks.h"
#include "jba/JBASharedTables.h"
#include "printtype/PrintTypeTables.h"
#include "support/KeyFields.h"
#include "toolkit/Controls.h"
#include "toolkit/Windows.h"

namespace {

struct FieldRecords {
  const TextEditIniData* ini;
  const TextEditFilterData* filter;
  bool password;  // a password field on screen
};

constexpr std::size_t kAsHeld = ~std::size_t(0);

struct KeyCase {
  const char* name;
  FieldRecords field;
  std::size_t held;  // digits the field holds already
  std::int16_t charCode;
  EventModifiers modifiers;
  bool noModifiers;  // the filter is called without modifiers
  ControlKeyFilterResult result;
  int beeps;
  std::size_t kept = kAsHeld;  // digits it holds after the key
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class KeyRules : public vqtest::KeyFieldsTest, public ::testing::WithParamInterface<KeyCase> {
 protected:
  static ResType TagOf(const FieldRecords& field) {
    return field.password ? kControlEditTextPasswordCFStringTag : kControlEditTextCFStringTag;
  }
  ControlRef FieldFor(const FieldRecords& field) const { return field.password ? password_ : field_; }
  void Hold(const FieldRecords& field, std::size_t count) {
    SetText(FieldFor(field), std::string(count, '1'), TagOf(field));
    TakeRecordedEvents();
  }
  std::size_t Held(const FieldRecords& field) const { return ClearText(FieldFor(field), TagOf(field)).size(); }
};

TEST_P(KeyRules, ScreensTheKey) {
  const KeyCase& c = GetParam();
  Hold(c.field, c.held);
  EventModifiers modifiers = c.modifiers;
  EXPECT_EQ(ScreenTypedKey(FieldFor(c.field), c.charCode, c.noModifiers ? nullptr : &modifiers, c.field.ini->maxLength,
                           *c.field.filter),
            c.result);
  EXPECT_EQ(Beeps(), c.beeps);
  EXPECT_EQ(Held(c.field), c.kept == kAsHeld ? c.held : c.kept);
}

const FieldRecords kUserID = {&jbaWndUserIDEtxtIniData, &jbaWndUserIDEtxtFltrData, false};
const FieldRecords kPassword = {&jbaWndUserIDPwEtxtIniData, &jbaWndUserIDPwEtxtFltrData, true};
const FieldRecords kPrintTypeUserID = {&printTypeUserNameIniData, &printTypeUserNameFilterData, false};
const FieldRecords kDocumentName = {&documentNameIniData, &documentNameFilterData, false};
const FieldRecords kPrintTypePassword = {&printTypePasswordIniData, &printTypePasswordFilterData, true};

INSTANTIATE_TEST_SUITE_P(
    PrintType, KeyRules,
    ::testing::Values(
        KeyCase{"EighthUserIDCharacter", kPrintTypeUserID, 7, 'a', 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"NinthUserIDCharacter", kPrintTypeUserID, 8, 'a', 0, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"LatinOneLetterIntoUserID", kPrintTypeUserID, 0, 0xE9, 0, false, kControlKeyFilterPassKey, 0},
        // The pane reads a key's low byte, its code in the printer's single-byte set.
        KeyCase{"UserIDReadsTheLowByte", kPrintTypeUserID, 0, 0x0141, 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"ThirteenthDocumentNameCharacter", kDocumentName, 12, 'a', 0, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"LetterIntoPassword", kPrintTypePassword, 3, 'a', 0, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"TwelfthDigit", kPrintTypePassword, 11, '5', 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"FullPasswordIsCutBack", kPrintTypePassword, 14, '5', 0, false, kControlKeyFilterBlockKey, 1, 12}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    JobAccounting, KeyRules,
    ::testing::Values(
        KeyCase{"LetterIntoEmptyUserID", kUserID, 0, 'a', 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"BlankAndTildeAreTheRangeEnds", kUserID, 5, ' ', 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"TildeIntoUserID", kUserID, 5, '~', 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"ThirtySecondCharacter", kUserID, 31, 'a', 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"ThirtyThirdCharacter", kUserID, 32, 'a', 0, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"TwelfthPasswordCharacter", kPassword, 11, 'x', 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"ThirteenthPasswordCharacter", kPassword, 12, 'x', 0, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"PasswordTakesLettersAndSymbols", kPassword, 3, '#', 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"BackspaceInFullField", kUserID, 32, 8, 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"DeleteInFullField", kPassword, 12, 127, 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"LeftArrowInFullField", kUserID, 32, 28, 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"RightArrowInFullField", kPassword, 12, 29, 0, false, kControlKeyFilterPassKey, 0},
        KeyCase{"LatinOneLetter", kUserID, 0, 0xE9, 0, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"DoubleByteLeadCode", kUserID, 0, 0x81, 0, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"DoubleByteCodeWhoseLowByteIsALetter", kUserID, 0, 0x3041, 0, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"ControlCharacter", kPassword, 0, 0x01, 0, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"CommandKeyAlonePassesWithABeep", kUserID, 0, 0xE9, cmdKey, false, kControlKeyFilterPassKey, 1},
        KeyCase{"CommandAndShift", kUserID, 0, 0xE9, cmdKey | shiftKey, false, kControlKeyFilterBlockKey, 1},
        KeyCase{"NoModifiersGiven", kPassword, 0, 0xE9, 0, true, kControlKeyFilterBlockKey, 1},
        KeyCase{"FullPasswordStaysAsItIs", kPassword, 14, 'x', 0, false, kControlKeyFilterBlockKey, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
