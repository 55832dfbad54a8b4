// The job-accounting fields' key rules: every key typed into a user-ID, login-name or password
// field, screened by the field's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "events/EventLog.h"
#include "input/KeyChecks.h"
#include "jba/JBASharedTables.h"
#include "support/Events.h"
#include "toolkit/Controls.h"
#include "toolkit/Windows.h"

namespace {

// Feeds single key codes to ScreenTypedKey, with a live edit-text control as the field, and
// compares both the filter's answer and the number of beeps. Each case pairs a key with the
// records that supply the length limit and the filter data. The fixture makes a window and field,
// Hold fills the field, and only then is the key screened. The recorded events are shared by all
// these steps, so setup and Hold drain them and Beeps counts only what the key itself caused.
struct FieldRecords {
  const TextEditIniData* ini;
  const TextEditFilterData* filter;
};

struct KeyCase {
  const char* name;
  FieldRecords field;
  std::size_t held;  // characters the field holds already
  // Sixteen bits wide, so a code such as 0x3041 reaches the filter whole and not cut down to its
  // low byte 0x41, the letter A.
  std::int16_t charCode;
  EventModifiers modifiers;
  // A null pointer is a different input from a pointer to modifiers of 0, so it needs its own
  // flag.
  bool noModifiers;  // the filter is called without modifiers
  ControlKeyFilterResult result;
  int beeps;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class JBAKeyFilter : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override {
    const Rect bounds = {100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window_), noErr);
    const Rect fieldBounds = {10, 10, 30, 200};
    ASSERT_EQ(CreateControlOfKind(window_, &fieldBounds, kControlKindEditText, &field_), noErr);
    TakeRecordedEvents();
  }
  // Disposing of the window takes its controls with it, so field_ needs no release of its own.
  void TearDown() override {
    DisposeWindow(window_);
    TakeRecordedEvents();
  }
  // Sets the text in one call, so a field can stand exactly at its limit before the key under test
  // arrives. A count of 0 leaves it empty.
  void Hold(std::size_t count) {
    CFRef<CFStringRef> text(CFStringCreateWithUTF8(std::string(count, 'a')));
    CFStringRef ref = text.get();
    // The data is the string reference itself, hence its address and the size of a reference, not
    // of the characters.
    ASSERT_EQ(SetControlData(field_, kControlEditTextPart, kControlEditTextCFStringTag, sizeof ref, &ref), noErr);
    TakeRecordedEvents();
  }
  static int Beeps() {
    int beeps = 0;
    // One event can stand for several beeps through its count; an event without a count adds one.
    for (const auto& e : vqtest::TakeEventsAsJSON())
      if (e["event"] == "beep") beeps += e.value("count", 1);
    return beeps;
  }

  WindowRef window_ = nullptr;
  ControlRef field_ = nullptr;
};

TEST_P(JBAKeyFilter, ScreensTheKey) {
  const KeyCase& c = GetParam();
  Hold(c.held);
  EventModifiers modifiers = c.modifiers;
  EXPECT_EQ(
      ScreenTypedKey(field_, c.charCode, c.noModifiers ? nullptr : &modifiers, c.field.ini->maxLength, *c.field.filter),
      c.result);
  EXPECT_EQ(Beeps(), c.beeps);
}

const FieldRecords kUserID = {&jbaWndUserIDEtxtIniData, &jbaWndUserIDEtxtFltrData};
const FieldRecords kPassword = {&jbaWndUserIDPwEtxtIniData, &jbaWndUserIDPwEtxtFltrData};

// The limits are tried from both sides: with 31 characters held a user ID takes one more, with 32
// it refuses; a password turns at 11 and 12. Backspace (8), delete (127) and the arrows (28, 29)
// must pass even in a full field, or it could not be edited. The case names become test names, so
// they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Keys, JBAKeyFilter,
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
        KeyCase{"NoModifiersGiven", kPassword, 0, 0xE9, 0, true, kControlKeyFilterBlockKey, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
