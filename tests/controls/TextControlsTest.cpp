#include "ControlFixture.h"
#include "controls/BaseButton.h"
#include "controls/StaticTextControl.h"
#include "controls/TextEditControl.h"
#include "panel/AboutWindow.h"
#include "support/Events.h"

namespace {

const ControlAccessInfo kTextAccess = {kControlEditTextCFStringTag, kControlEditTextCFStringTag,
                                       PreferenceScope::kCurrentUser, CFSTR("com.test.text"), nullptr};
const ControlAccessInfo kPasswordAccess = {kControlEditTextPasswordCFStringTag, kControlEditTextPasswordCFStringTag,
                                           PreferenceScope::kCurrentUser, CFSTR("com.test.pw"), nullptr};

// Printable ASCII only.
const TextEditFilterData kAsciiFilter = {{0, {}}, {1, {{0x20, 0x7E}}}, KeyScreen::kNone, CFSTR("Bad Text")};
const TextEditFilterData kSilentFilter = {{0, {}}, {1, {{0x20, 0x7E}}}, KeyScreen::kNone, nullptr};

// Presses the OK button of whatever modal window is in front, as a person acknowledging it.
class PressOK : public UserActionSource {
 public:
  OSStatus PerformNextAction() override {
    // Counted before the button is looked up, so an attempt that finds no OK button shows in the
    // count too.
    ++presses;
    const ControlID ok{FourCC("ok  "), 1};
    ControlRef button = nullptr;
    if (GetControlByID(FrontWindow(), &ok, &button) != noErr) return userActionsExhaustedErr;
    return UserClickControl(button);
  }
  int presses = 0;
};

struct TextFixture : ControlFixture {
  PressOK user;
  UserActionSource* previous = nullptr;
  TextFixture() { previous = SetUserActionSource(&user); }
  ~TextFixture() override { SetUserActionSource(previous); }

  void SetScreenText(const ControlID& id, const char* utf8) {
    CFRef<CFStringRef> text(CFStringCreateWithUTF8(utf8));
    CFStringRef value = text.get();
    ControlRef screen = Screen(id);
    const OSType tag = id == kPassword ? kControlEditTextPasswordCFStringTag : kControlEditTextCFStringTag;
    ASSERT_EQ(SetControlData(screen, kControlEditTextPart, tag, sizeof value, &value), noErr);
  }
  std::string ScreenText(const ControlID& id) {
    CFStringRef text = nullptr;
    const OSType tag = id == kPassword ? kControlEditTextPasswordCFStringTag : kControlEditTextCFStringTag;
    EXPECT_EQ(GetControlData(Screen(id), kControlEditTextPart, tag, sizeof text, &text, nullptr), noErr);
    std::string utf8 = text ? CFStringGetUTF8(text) : "";
    if (text) CFRelease(text);
    return utf8;
  }
  std::vector<vqtest::EventJSON> Messages() {
    std::vector<vqtest::EventJSON> messages;
    for (vqtest::EventJSON& event : vqtest::TakeEventsAsJSON())
      if (event["event"] == "message") messages.push_back(event);
    return messages;
  }
};

TEST_F(TextFixture, ReadingCutsTheTextButCountsAllOfIt) {
  const TextEditIniData ini = {"", "", 0, 255};
  CTextEditControl field(&kField1, &ini, nullptr, nullptr, &kTextAccess);
  Bind({&field});
  const std::string sixty(60, 'x');
  SetScreenText(kField1, sixty.c_str());
  field.GetValueFromUI();
  // Only 50 of the 60 characters fit the UI text, but the size still tells the full length, which
  // lets a length check notice text that was cut.
  EXPECT_EQ(std::string(field.GetUIText()), std::string(50, 'x'));
  EXPECT_EQ(field.GetDataBlkSize(), 60);

  // Double-byte characters count two each.
  SetScreenText(kField1, "\xE6\x97\xA5\xE6\x9C\xAC");
  field.GetValueFromUI();
  EXPECT_STREQ(field.GetUIText(), "\xE6\x97\xA5\xE6\x9C\xAC");
  // The two characters take six bytes in UTF-8, so 4 is neither the number of bytes nor of
  // characters.
  EXPECT_EQ(field.GetDataBlkSize(), 4);

  SetScreenText(kField1, "");
  // Reading an empty field must overwrite what the last read left, taking the size from 4 to 0.
  field.GetValueFromUI();
  EXPECT_STREQ(field.GetUIText(), "");
  EXPECT_EQ(field.GetDataBlkSize(), 0);
}

TEST_F(TextFixture, PasswordFieldReadsItsClearText) {
  const TextEditIniData ini = {"", "", 0, 12};
  CTextEditControl password(&kPassword, &ini, nullptr, &kSilentFilter, &kPasswordAccess);
  Bind({&password});
  ASSERT_EQ(UserTypeText(Screen(kPassword), "1234"), noErr);
  EXPECT_STREQ(static_cast<const char*>(password.GetValueFromUI()), "1234");
  // Commits the typed text to the stored value before the ticket is written. The password is the
  // only control bound, so the first ticket entry is its own.
  pane.SetValueFromUIToControl();
  pane.SetValueToTicket(Ticket(), false, nullptr);
  EXPECT_EQ(TicketEntries().at(0).value, "1234");
}

struct CheckCase {
  const char* name;
  std::int32_t minLength;
  std::int32_t maxLength;
  std::string text;
  bool accepted;
};

// Each case runs with its own field and a fresh press count.
class TextCheckTest : public TextFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(TextCheckTest, ChecksLengthAndRanges) {
  const CheckCase& c = GetParam();
  const TextEditIniData ini = {"", "", c.minLength, c.maxLength};
  CTextEditControl field(&kField1, &ini, nullptr, &kAsciiFilter, &kTextAccess);
  Bind({&field});
  SetScreenText(kField1, c.text.c_str());
  TakeRecordedEvents();
  EXPECT_EQ(field.InvalidateData(), c.accepted);
  const std::vector<vqtest::EventJSON> messages = Messages();
  if (c.accepted) {
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(user.presses, 0);
  } else {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["key"], "Bad Text");
    EXPECT_EQ(messages[0]["text"], "Bad Text");
    EXPECT_EQ(user.presses, 1);
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, Screen(kField1));
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextCheckTest,
                         ::testing::Values(CheckCase{"longest", 1, 32, std::string(32, 'a'), true},
                                           CheckCase{"one_too_long", 1, 32, std::string(33, 'a'), false},
                                           CheckCase{"empty_passes_whatever_minimum", 1, 32, "", true},
                                           CheckCase{"too_short", 3, 32, "ab", false},
                                           CheckCase{"double_byte_counts_two", 0, 3, "\xE6\x97\xA5\xE6\x9C\xAC", false},
                                           CheckCase{"outside_the_ranges", 0, 32, "ab\xC3\xA9", false},
                                           CheckCase{"cut_text_still_too_long", 0, 55, std::string(60, 'a'), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFixture, RejectionWithoutMessageKeyIsSilent) {
  const TextEditIniData ini = {"", "", 0, 2};
  CTextEditControl field(&kField1, &ini, nullptr, &kSilentFilter, &kTextAccess);
  Bind({&field});
  SetScreenText(kField1, "abc");
  // Three characters exceed the maximum of 2, so the result alone reports the rejection; no window
  // opens and user is never asked to press anything.
  EXPECT_FALSE(field.InvalidateData());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(user.presses, 0);
}

TEST_F(TextFixture, CorrectCtrlUIEmptiesTheScreenButNotTheStoredValue) {
  const TextEditIniData ini = {"", "", 0, 255};
  CTextEditControl field(&kField1, &ini, nullptr, nullptr, &kTextAccess);
  Bind({&field});
  field.ConvertFromPreferenceString("abc");
  ASSERT_TRUE(field.SetControlValueToUI());
  EXPECT_EQ(ScreenText(kField1), "abc");
  // Fills the UI copy, so that CorrectCtrlUI has both a screen text and a copy to empty.
  field.GetValueFromUI();

  EXPECT_TRUE(field.CorrectCtrlUI());
  EXPECT_EQ(ScreenText(kField1), "");
  EXPECT_STREQ(field.GetUIText(), "");
  EXPECT_EQ(field.GetDataBlkSize(), 0);
  EXPECT_STREQ(field.GetStoredText(), "abc");
  // Committing the emptied UI copy is what finally clears the stored text.
  field.SetValueFromUIToControl();
  EXPECT_STREQ(field.GetStoredText(), "");
}

TEST_F(TextFixture, DefaultTextAndRestoringIt) {
  const TextEditIniData ini = {"", "guest", 0, 255};
  CTextEditControl field(&kField1, &ini, nullptr, nullptr, &kTextAccess);
  Bind({&field});
  field.SetControlValueToDefault();
  EXPECT_STREQ(field.GetStoredText(), "guest");
  EXPECT_EQ(field.GetDataBlkSize(), 5);
  field.ConvertFromPreferenceString("alice");
  field.SetControlValueToUI();
  // Puts the default on the screen only; alice stays stored because nothing commits the screen
  // text.
  pane.SetDefaultValueToUI();
  EXPECT_EQ(ScreenText(kField1), "guest");
  EXPECT_STREQ(field.GetStoredText(), "alice");
}

// The data size is the length, in the printer's count, of the text the field took last; turning
// the stored text into its preference form takes nothing.
TEST_F(TextFixture, DataSizeIsTheLengthOfTheTextTakenLast) {
  const TextEditIniData ini = {"", "\xE6\x97\xA5\xE6\x9C\xAC", 0, 255};  // two double-byte characters
  CTextEditControl field(&kField1, &ini, nullptr, nullptr, &kTextAccess);
  Bind({&field});
  field.SetControlValueToDefault();
  EXPECT_EQ(field.GetDataBlkSize(), 4);

  SetScreenText(kField1, "alice smith");
  field.GetValueFromUI();
  char preference[255];
  // The stored text is still the default, whose size is 4. The size staying at 11 shows that the
  // conversion does not measure the text it converts.
  ASSERT_TRUE(field.ConvertToPreferenceString(preference));
  EXPECT_EQ(field.GetDataBlkSize(), 11);

  // The default replaces the whole UI text, not only its first bytes.
  field.SetUIValueToDefault();
  // The default has 6 bytes and the text before it 11; copied without its terminator, it would
  // leave "smith" behind it.
  EXPECT_STREQ(field.GetUIText(), "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_EQ(field.GetDataBlkSize(), 4);
  field.SetValueFromUIToControl();
  EXPECT_STREQ(field.GetStoredText(), "\xE6\x97\xA5\xE6\x9C\xAC");
}

// One key filter serves every field: each screen control is screened by its own field's records,
// and one whose field is gone takes every key.
TEST_F(TextFixture, KeyFilterScreensEachFieldByItsOwnRecords) {
  const TextEditIniData shortIni = {"", "", 0, 3};
  const TextEditIniData longIni = {"", "", 0, 6};
  const TextEditFilterData letters = {{1, {{'a', 'z'}}}, {}, KeyScreen::kWhole, nullptr};
  const TextEditFilterData digits = {{1, {{'0', '9'}}}, {}, KeyScreen::kWhole, nullptr};
  CTextEditControl first(&kField1, &shortIni, nullptr, &letters, &kTextAccess);
  CTextEditControl second(&kField2, &longIni, nullptr, &digits, &kTextAccess);
  Bind({&first, &second});
  UserTypeText(Screen(kField1), "ab1cde");
  UserTypeText(Screen(kField2), "1a2345678");
  EXPECT_EQ(ScreenText(kField1), "abc");
  EXPECT_EQ(ScreenText(kField2), "123456");

  {
    // Binding again to the same screen control takes it over; then that field goes.
    CTextEditControl taker(&kField2, &shortIni, nullptr, &digits, &kTextAccess);
    ASSERT_TRUE(taker.InitializeCtrl(window, nullptr, FixtureBundle(), nullptr));
  }
  SetScreenText(kField2, "");
  UserTypeText(Screen(kField2), "x9");
  EXPECT_EQ(ScreenText(kField2), "x9");
  UserTypeText(Screen(kField1), "z");
  EXPECT_EQ(ScreenText(kField1), "abc");
}

// The three labels share one screen control, and each successful initialisation overwrites its
// text. Without a bundle the key itself is shown; without a key initialisation fails, even when a
// bundle is given.
TEST_F(TextFixture, LabelShowsItsKeyTranslatedOrAsItStands) {
  CStaticTextControl translated(&kLabel, nullptr, nullptr, nullptr, nullptr, CFSTR("PDE Title"));
  Bind({&translated});
  EXPECT_EQ(ScreenText(kLabel), "Print Type");
  CStaticTextControl untranslated(&kLabel, nullptr, nullptr, nullptr, nullptr, CFSTR("Version 1.0 Label"));
  EXPECT_TRUE(untranslated.InitializeCtrl(window, nullptr, nullptr, nullptr));
  EXPECT_EQ(ScreenText(kLabel), "Version 1.0 Label");
  CStaticTextControl keyless(&kLabel, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(keyless.InitializeCtrl(window, nullptr, FixtureBundle(), nullptr));
}

// Having nothing to constrain still counts as handling the event, so both handlers return true.
TEST_F(TextFixture, ButtonWithoutConstraintsDoesNothing) {
  CBaseButton button(&kField2);
  Bind({&button});
  EXPECT_TRUE(button.UIEventHandler());
  EXPECT_TRUE(button.SimulateUIEventHandler());
}

// --- The message window -----------------------------------------------------------------------

TEST_F(TextFixture, MessageWindowShowsTheLocalizedTextUntilOK) {
  AboutWindow::Present(FixtureBundle(), CFSTR("PDE Title"));
  const std::vector<vqtest::EventJSON> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["key"], "PDE Title");
  EXPECT_EQ(messages[0]["text"], "Print Type");
  EXPECT_EQ(user.presses, 1);
  EXPECT_EQ(GetModalLoopDepth(), 0);
  std::string name;
  EXPECT_EQ(TakeModalLoopFailure(&name), noErr);
}

TEST_F(TextFixture, MessageWindowHandlesOKButNotClose) {
  AboutWindow about(CFSTR("VQPrintType_Printer00"), CFSTR("About"), FixtureBundle());
  ASSERT_NE(about.GetWindowRef(), nullptr);
  EXPECT_FALSE(about.HandleCommand(kHICommandClose));
  EXPECT_FALSE(about.HandleCommand(FourCC("abcd")));
  EXPECT_TRUE(about.HandleCommand(kHICommandOK));

  // Without a key the definition's own text stays.
  EXPECT_EQ(about.RunModal(FixtureBundle(), nullptr), noErr);
  EXPECT_FALSE(about.IsVisible());
  // The one press belongs to RunModal; the commands above were handed to the window directly,
  // without a user action.
  EXPECT_EQ(user.presses, 1);
}

}  // namespace
