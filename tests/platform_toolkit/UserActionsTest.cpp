/*
 * Plays a user's clicks, typing, pasting and key presses into controls and checks what changes:
 * values, text, focus, hits and the recorded events. Setup steps record events too, and Events()
 * empties the record as it returns it, so tests call it once to discard those before the action
 * they examine. The typing tests put a logging filter on one edit field; it reports through a
 * global pointer that the fixture sets before a test and clears after it. The last tests follow
 * the keyboard focus through the whole window, using keys sent to the window rather than to a
 * field.
 */
#include <functional>
#include <string>
#include <vector>

#include "ToolkitFixture.h"

namespace {

const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};

// Returning eventNotHandledErr lets the hit travel on to other handlers, so counting does not
// change what the control does with it. The user data must point to an int that outlives the
// handler's last call.
OSStatus CountHit(EventHandlerCallRef, EventRef, void* count) {
  ++*static_cast<int*>(count);
  return eventNotHandledErr;
}

// One way to make the check box refuse a click. The arrange step runs on the shown window just
// before the click, and why is the reason expected in the recorded event.
struct IgnoreCase {
  const char* name;
  std::function<void(WindowRef)> arrange;
  const char* why;
};

class IgnoredInput : public ToolkitTest, public ::testing::WithParamInterface<IgnoreCase> {};

TEST_P(IgnoredInput, ChangesNothingAndIsRecorded) {
  WindowRef window = ShownMain();
  ControlRef box = Control(window, "chck", 1);
  int hits = 0;
  InstallEventHandler(GetControlEventTarget(box), CountHit, 1, kHit, &hits, nullptr);
  GetParam().arrange(window);
  // Drops what showing the window and arranging the case recorded, so that the comparison below
  // sees the click alone.
  Events();
  EXPECT_EQ(UserClickControl(box), userActionIgnoredErr);
  EXPECT_EQ(GetControlValue(box), 0);
  EXPECT_EQ(hits, 0);
  // Compares the whole list, so a second event or an extra field in this one fails the test as
  // well.
  EXPECT_EQ(Events(),
            (std::vector<vqtest::EventJSON>{{{"event", "ignored"}, {"control", "chck/1"}, {"why", GetParam().why}}}));
}

// The parent cases expect the same reasons as the control's own state: the check box sits in the
// pane, and what counts is whether it can act, not which level prevents it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredInput,
    ::testing::Values(IgnoreCase{"inactive", [](WindowRef w) { DeactivateControl(Control(w, "chck", 1)); }, "inactive"},
                      IgnoreCase{"hidden", [](WindowRef w) { HideControl(Control(w, "chck", 1)); }, "hidden"},
                      IgnoreCase{"parentInactive", [](WindowRef w) { DeactivateControl(Control(w, "pane", 1)); },
                                 "inactive"},
                      IgnoreCase{"parentHidden", [](WindowRef w) { HideControl(Control(w, "pane", 1)); }, "hidden"},
                      IgnoreCase{"windowHidden", [](WindowRef w) { HideWindow(w); }, "hidden"}),
    [](const auto& info) { return std::string(info.param.name); });

// The field is never changed itself. It follows the pane down and back up, which shows that a
// parent's state is taken into account without being lost on the way back.
TEST_F(ToolkitTest, InsideAnInactiveParentAControlCountsAsInactive) {
  WindowRef window = ShownMain();
  ControlRef pane = Control(window, "pane", 1), field = Control(window, "edit", 1);
  DeactivateControl(pane);
  HideControl(pane);
  EXPECT_FALSE(IsControlActive(field));
  EXPECT_FALSE(IsControlVisible(field));
  // Two separate states were taken away, so two calls are needed to bring the field back.
  ActivateControl(pane);
  ShowControl(pane);
  EXPECT_TRUE(IsControlActive(field));
  EXPECT_TRUE(IsControlVisible(field));
  // The window's own visibility is apart.
  HideWindow(window);
  EXPECT_TRUE(IsControlVisible(field));
}

struct CharCodeCase {
  char32_t character;
  std::uint16_t code;
};

// The conversion needs no window, hence no toolkit fixture here.
class TypedCharCode : public ::testing::TestWithParam<CharCodeCase> {};

TEST_P(TypedCharCode, IsWhatTheKeyTablesExpect) {
  EXPECT_EQ(CharCodeForTypedCharacter(GetParam().character), GetParam().code);
}

// The half-width katakana U+FF61 to U+FF9F move down by 0xFEC0 to one byte: 0xFF71 becomes 0xB1
// and 0xFF9F becomes 0xDF. U+FF60 and U+FFA0 lie one step outside either end and give 0x81, like
// the other characters here that have no single-byte code.
INSTANTIATE_TEST_SUITE_P(Cases, TypedCharCode,
                         ::testing::Values(CharCodeCase{U'a', 0x61}, CharCodeCase{U' ', 0x20},
                                           CharCodeCase{U'\u00E9', 0xE9}, CharCodeCase{U'\u00A0', 0xA0},
                                           CharCodeCase{U'\uFF61', 0xA1},  // first half-width katakana
                                           CharCodeCase{U'\uFF71', 0xB1}, CharCodeCase{U'\uFF9F', 0xDF},
                                           CharCodeCase{U'\uFF60', 0x81}, CharCodeCase{U'\uFFA0', 0x81},
                                           CharCodeCase{U'\u3042', 0x81},  // low byte 0x42 would pass as "B"
                                           CharCodeCase{U'\u3000', 0x81}, CharCodeCase{U'\U0001F600', 0x81}));

// A filter that notes every key and passes those the test allows.
struct FilterLog {
  // Character code and modifiers in order of arrival. Blocked keys are here too, because the
  // filter logs before it decides.
  std::vector<std::pair<std::int16_t, EventModifiers>> keys;
  // Passes everything until a test puts its own rule here.
  std::function<bool(std::int16_t)> passes = [](std::int16_t) { return true; };
};
// The filter's signature has no room for user data, so it finds its log here. It must be set
// whenever a key can reach the filter.
FilterLog* gFilterLog = nullptr;

// The beep for a blocked key comes from this filter. Tests that block keys must therefore expect
// beep events.
ControlKeyFilterResult LoggingFilter(ControlRef field, std::int16_t*, std::int16_t* charCode, EventModifiers* mods) {
  gFilterLog->keys.emplace_back(*charCode, *mods);
  if (gFilterLog->passes(*charCode)) return kControlKeyFilterPassKey;
  SysBeep(10);
  return kControlKeyFilterBlockKey;
}

class TypingTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // Set before the filter is installed, so that no key can meet a null log.
    gFilterLog = &log_;
    window_ = ShownMain();
    field_ = Control(window_, "edit", 1);
    ControlKeyFilterUPP filter = LoggingFilter;
    // The data is the function pointer itself, so the call takes the address of the variable and
    // the size of a pointer.
    ASSERT_EQ(SetControlData(field_, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof filter, &filter),
              noErr);
  }
  void TearDown() override {
    // The log is a member of the fixture and goes with it, so the global must not keep pointing
    // there.
    gFilterLog = nullptr;
    ToolkitTest::TearDown();
  }
  // The field hands out a string that the caller must release, so the UTF-8 copy is made first.
  std::string Text() {
    CFStringRef text = nullptr;
    GetControlData(field_, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
    std::string utf8 = CFStringGetUTF8(text);
    CFRelease(text);
    return utf8;
  }
  FilterLog log_;
  WindowRef window_ = nullptr;
  ControlRef field_ = nullptr;
};

TEST_F(TypingTest, EachKeyGoesThroughTheFilterWithItsCodeAndModifiers) {
  // Seven bytes but three characters, of one, three and three bytes. The filter is asked once per
  // character.
  EXPECT_EQ(UserTypeText(field_, "d\xEF\xBD\xB1\xE3\x81\x82", shiftKey), noErr);  // d, katakana A, hiragana a
  EXPECT_EQ(log_.keys, (std::vector<std::pair<std::int16_t, EventModifiers>>{
                           {0x64, shiftKey}, {0xB1, shiftKey}, {0x81, shiftKey}}));
  // The text gets the characters themselves, not their codes; 0x81 alone could not be turned back
  // into the hiragana.
  EXPECT_EQ(Text(), "abcd\xEF\xBD\xB1\xE3\x81\x82");
  auto events = Events();
  ASSERT_FALSE(events.empty());
  // Typing moves the focus to the field first, before the keys take effect.
  EXPECT_EQ(events[0], (vqtest::EventJSON{{"event", "focus"}, {"window", "Main"}, {"control", "edit/1"}}));
}

TEST_F(TypingTest, BlockedKeyBeepsNamingTheFieldAndLaterKeysStillCome) {
  log_.passes = [](std::int16_t code) { return code != 'x'; };
  // The two x are blocked and the y between them is typed, so "abc" becomes "abcy". A blocked key
  // does not end the typing.
  UserTypeText(field_, "xyx");
  EXPECT_EQ(Text(), "abcy");
  auto events = Events();
  int beeps = 0;
  for (const auto& e : events)
    if (e["event"] == "beep") {
      // One event can stand for several beeps through its count; without a count it stands for
      // one. Adding them up gives two either way.
      beeps += e.value("count", 1);
      EXPECT_EQ(e["control"], "edit/1");
    }
  EXPECT_EQ(beeps, 2);
  SysBeep(10);  // outside a key: no field to name
  EXPECT_EQ(Events(), (std::vector<vqtest::EventJSON>{{{"event", "beep"}}}));
}

// With | as the insertion point: "abc|" goes left twice to "a|bc", X gives "aX|bc", Delete takes
// the b after the point, and two Backspaces take X and a, leaving "|c".
TEST_F(TypingTest, EditingKeysMoveAndDeleteAroundTheInsertionPoint) {
  UserFocusField(field_);  // insertion point at the end of "abc"
  UserPressKey(field_, kLeftArrowCharCode);
  UserPressKey(field_, kLeftArrowCharCode);
  UserTypeText(field_, "X");
  EXPECT_EQ(Text(), "aXbc");
  UserPressKey(field_, kDeleteCharCode);
  EXPECT_EQ(Text(), "aXc");
  UserPressKey(field_, kBackspaceCharCode);
  UserPressKey(field_, kBackspaceCharCode);
  UserPressKey(field_, kBackspaceCharCode);  // nothing left before the insertion point
  EXPECT_EQ(Text(), "c");
  // The first arrow moves past the c and the second has nowhere to go, so the d lands at the end.
  UserPressKey(field_, kRightArrowCharCode);
  UserPressKey(field_, kRightArrowCharCode);
  UserTypeText(field_, "d");
  EXPECT_EQ(Text(), "cd");
  // A blocked editing key does nothing.
  log_.passes = [](std::int16_t code) { return code != kBackspaceCharCode; };
  UserPressKey(field_, kBackspaceCharCode);
  EXPECT_EQ(Text(), "cd");
  // The command key passes the filter but types nothing.
  UserPressKey(field_, 'q', cmdKey);
  EXPECT_EQ(Text(), "cd");
  // The filter was asked about the key and let it through, so the unchanged text is not its doing.
  EXPECT_EQ(log_.keys.back(), (std::pair<std::int16_t, EventModifiers>{'q', cmdKey}));
}

TEST_F(TypingTest, PasteReplacesTheTextWhenTheFilterLetsCommandVThrough) {
  // Pasting replaces "abc" as a whole instead of adding to it. The filter sees one command-V and
  // none of the pasted characters.
  EXPECT_EQ(UserPasteText(field_, "pasted"), noErr);
  EXPECT_EQ(Text(), "pasted");
  EXPECT_EQ(log_.keys, (std::vector<std::pair<std::int16_t, EventModifiers>>{{'v', cmdKey}}));
  log_.passes = [](std::int16_t) { return false; };
  UserPasteText(field_, "refused");
  EXPECT_EQ(Text(), "pasted");
  // The byte 0xFF occurs nowhere in valid UTF-8.
  EXPECT_EQ(UserPasteText(field_, "\xFF"), paramErr);
}

TEST_F(TypingTest, TabMovesTheFocusAndReturnPressesTheDefaultButton) {
  UserFocusField(field_);
  UserPressKey(field_, kTabCharCode);
  ControlRef focus = nullptr;
  GetKeyboardFocus(window_, &focus);
  EXPECT_EQ(focus, Control(window_, "pswd", 1));
  EXPECT_TRUE(log_.keys.empty());  // the filter never saw the tab

  int hits = 0;
  InstallEventHandler(GetControlEventTarget(Control(window_, "ok  ", 1)), CountHit, 1, kHit, &hits, nullptr);
  // The carriage return inside the text acts as the Return key: it presses the default button and
  // leaves no character in the field.
  UserTypeText(field_, "z\r");
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(Text(), "abcz");
}

TEST_F(TypingTest, WrongKindsAndIgnoredFields) {
  EXPECT_EQ(UserTypeText(Control(window_, "chck", 1), "a"), paramErr);
  EXPECT_EQ(UserClickControl(field_), paramErr);
  // C0 AF is an overlong form of the slash, which UTF-8 forbids.
  EXPECT_EQ(UserTypeText(field_, "\xC0\xAF"), paramErr);
  DeactivateControl(field_);
  Events();
  EXPECT_EQ(UserTypeText(field_, "a"), userActionIgnoredErr);
  EXPECT_EQ(Text(), "abc");
  // Covers the malformed text above as well: both calls were refused before a single key reached
  // the filter.
  EXPECT_TRUE(log_.keys.empty());
  EXPECT_EQ(Events()[0]["why"], "inactive");
}

}  // namespace

namespace {

// Gives the focused control as signature and number, such as "popu/1", or "none" when nothing has
// the focus.
std::string FocusName(WindowRef window) {
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  ControlID id{0, 0};
  if (!focus) return "none";
  GetControlID(focus, &id);
  return FormatControlID(id);
}

TEST_F(ToolkitTest, TabVisitsEveryControlThatCanActInReadingOrderAndShiftTabGoesBack) {
  WindowRef window = ShownMain();
  // Eight stops, then the first again to show the wrap. The radio group appears once, through
  // radi/1.
  const std::vector<std::string> forward = {"popu/1", "chck/1", "radi/1", "edit/1", "pswd/1",
                                            "edit/2", "cncl/1", "ok  /1", "popu/1"};
  for (const std::string& expected : forward) {
    ASSERT_EQ(UserPressWindowKey(window, kTabCharCode), noErr);
    EXPECT_EQ(FocusName(window), expected);
  }
  // From a field, with shift held, back past the radio group (one stop) to the check box.
  UserFocusField(Control(window, "edit", 1));
  UserPressWindowKey(window, kTabCharCode, shiftKey);
  EXPECT_EQ(FocusName(window), "radi/1");
  UserPressKey(Control(window, "edit", 1), kTabCharCode, shiftKey);  // the field's own key
  // One step back from the radio group lands on the check box.
  UserPressWindowKey(window, kTabCharCode, shiftKey);
  EXPECT_EQ(FocusName(window), "chck/1");
  // What cannot act is passed over.
  DeactivateControl(Control(window, "edit", 1));
  HideControl(Control(window, "pswd", 1));
  UserFocusField(Control(window, "edit", 2));
  // Both stops before edit/2 are out, pswd/1 hidden and edit/1 inactive, so a single step goes
  // back to the radio group.
  UserPressWindowKey(window, kTabCharCode, shiftKey);
  EXPECT_EQ(FocusName(window), "radi/1");
}

TEST_F(ToolkitTest, KeysActOnTheFocusedControl) {
  WindowRef window = ShownMain();
  ControlRef popup = Control(window, "popu", 1), box = Control(window, "chck", 1);
  int hits = 0;
  InstallEventHandler(GetControlEventTarget(Control(window, "ok  ", 1)), CountHit, 1, kHit, &hits, nullptr);
  UserPressWindowKey(window, kTabCharCode);  // the popup, showing item 2
  UserPressWindowKey(window, kDownArrowCharCode);
  EXPECT_EQ(GetControlValue(popup), 3);
  UserPressWindowKey(window, kDownArrowCharCode);  // no item after the last
  EXPECT_EQ(GetControlValue(popup), 3);
  UserPressWindowKey(window, kUpArrowCharCode);
  // Two steps up, from item 3 to item 1.
  UserPressWindowKey(window, kUpArrowCharCode);
  EXPECT_EQ(GetControlValue(popup), 1);
  UserPressWindowKey(window, ' ');  // a popup's menu is the front end's to open
  EXPECT_EQ(GetControlValue(popup), 1);

  // Moves on to the check box, where the space bar acts as a click and turns 0 into 1.
  UserPressWindowKey(window, kTabCharCode);
  UserPressWindowKey(window, ' ');
  EXPECT_EQ(GetControlValue(box), 1);
  UserPressWindowKey(window, kDownArrowCharCode);  // arrows do nothing to a check box
  EXPECT_EQ(GetControlValue(box), 1);

  // In a radio group the arrows move to the next button and click it, wrapping around.
  UserPressWindowKey(window, kTabCharCode);
  UserPressWindowKey(window, kRightArrowCharCode);
  EXPECT_EQ(FocusName(window), "radi/2");
  EXPECT_EQ(GetControlValue(Control(window, "radi", 2)), 1);
  // From radi/2 the right arrow comes back to radi/1.
  UserPressWindowKey(window, kRightArrowCharCode);
  EXPECT_EQ(FocusName(window), "radi/1");

  // Return presses the default button wherever the focus is; keys in a field still type.
  UserPressWindowKey(window, kReturnCharCode);
  EXPECT_EQ(hits, 1);
  UserFocusField(Control(window, "edit", 1));
  UserPressWindowKey(window, 'x');
  CFStringRef text = nullptr;
  GetControlData(Control(window, "edit", 1), kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text,
                 nullptr);
  EXPECT_EQ(CFStringGetUTF8(text), "abcx");
  CFRelease(text);
}

TEST_F(ToolkitTest, APaneClearingTheFocusLeavesAButtonTheKeyboardChose) {
  WindowRef window = ShownMain();
  // Seven tabs pass popup, check box, radio group and three fields, and end on the cancel button.
  for (int i = 0; i < 7; ++i) UserPressWindowKey(window, kTabCharCode);
  EXPECT_EQ(FocusName(window), "cncl/1");
  ClearKeyboardFocus(window);
  EXPECT_EQ(FocusName(window), "cncl/1");
  UserFocusField(Control(window, "edit", 1));
  // The same call that left the button alone does take the focus from a field.
  ClearKeyboardFocus(window);
  EXPECT_EQ(FocusName(window), "none");
  HideWindow(window);
  // Empties the record, so that the first event below belongs to the refused key.
  Events();
  EXPECT_EQ(UserPressWindowKey(window, kTabCharCode), userActionIgnoredErr);
  EXPECT_EQ(Events()[0]["why"], "hidden");
}

}  // namespace
