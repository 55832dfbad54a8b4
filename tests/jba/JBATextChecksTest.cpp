// The whole-text checks of the job-accounting fields, as the settings windows' OK and the
// prompt's OK run them, and the login name the login-name fields show.
#include "JBAPaneFixture.h"
#include "jba/JBAInfoWindowTables.h"
#include "jba/JBAInputWindowTables.h"

namespace {

// Puts text into a field of the built pane, runs the field's two check steps and compares the
// verdict and the messages shown with the case. A second group of cases replaces the system's user
// and looks at what the login-name fields then display. Both rest on the pane fixture: a user set
// through SetUser must be in place before Build, and Messages empties the recorded events, so each
// call reports only what came since the last drain.
struct CheckCase {
  const char* name;
  // A pointer, so that the ID is read when the test runs and not while the cases are being set up;
  // the window tables are statics of other files.
  const ControlID* field;
  std::string text;
  const char* message;  // null: accepted
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class JBATextCheck : public JBAPaneFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(JBATextCheck, ShowsTheFieldsOneMessage) {
  const CheckCase& c = GetParam();
  Build();
  // The signature decides the tag under which the text is set: this one takes the password tag,
  // any other the plain text tag.
  const bool password = c.field->signature == FourCC("uptt");
  SetScreenText(*c.field, c.text, password ? kControlEditTextPasswordCFStringTag : kControlEditTextCFStringTag);
  CBaseControl* field = Control(*c.field);
  // Despite their names, both calls return true when the text may stand. The second runs only if
  // the first agrees, so a refusal by either one counts as refused.
  const bool accepted = field->PreInvalidateData() && field->InvalidateData();
  EXPECT_EQ(accepted, c.message == nullptr);
  // Comparing the whole list catches a second message as well as a missing or wrong one.
  EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
}

// The two sides of the user ID limit: 32 characters are accepted, 33 refused.
const std::string k32(32, 'a');
const std::string k33(33, 'a');

// A user ID of blanks alone counts as empty, while blanks around and between letters are accepted.
// A password may be empty, but otherwise needs 4 to 12 characters, and there blanks do count: four
// of them pass. The password outside ASCII has four characters in five bytes, within the limits
// either way, so its refusal comes from the character and not from the length.
INSTANTIATE_TEST_SUITE_P(
    Fields, JBATextCheck,
    ::testing::Values(CheckCase{"UserIDEmpty", &jbaUserWindowTables.userIDField, "", "Warning32"},
                      CheckCase{"UserIDBlanks", &jbaUserWindowTables.userIDField, "   ", "Warning32"},
                      CheckCase{"UserIDWithBlanksInside", &jbaUserWindowTables.userIDField, " a b ", nullptr},
                      CheckCase{"UserIDOfThirtyTwo", &jbaUserWindowTables.userIDField, k32, nullptr},
                      CheckCase{"UserIDOfThirtyThree", &jbaUserWindowTables.userIDField, k33, "Warning32"},
                      CheckCase{"UserIDOutsideASCII", &jbaUserWindowTables.userIDField, "j\xC3\xB6rg", "Warning32"},
                      CheckCase{"AdminUserIDEmpty", &jbaAdminWindowTables.userIDField, "", "Warning32"},
                      CheckCase{"PasswordEmpty", &jbaUserWindowTables.passwordField, "", nullptr},
                      CheckCase{"PasswordOfThree", &jbaUserWindowTables.passwordField, "abc", "Warning33"},
                      CheckCase{"PasswordOfFourBlanks", &jbaUserWindowTables.passwordField, "    ", nullptr},
                      CheckCase{"PasswordOfTwelve", &jbaUserWindowTables.passwordField, "abcdefghijkl", nullptr},
                      CheckCase{"PasswordOfThirteen", &jbaUserWindowTables.passwordField, "abcdefghijklm", "Warning33"},
                      CheckCase{"PasswordOutsideASCII", &jbaUserWindowTables.passwordField,
                                "ab\xC3\xA9"
                                "d",
                                "Warning33"},
                      CheckCase{"AdminPasswordOfThree", &jbaAdminWindowTables.passwordField, "abc", "Warning33"},
                      CheckCase{"LoginNameNeverChecked", &jbaUserWindowTables.loginField, "", nullptr},
                      CheckCase{"PromptUserIDEmpty", &jbaInputWndUserIDEtxtID, "", "Warning32"},
                      CheckCase{"PromptUserIDBlanks", &jbaInputWndUserIDEtxtID, "  ", "Warning32"},
                      CheckCase{"PromptUserID", &jbaInputWndUserIDEtxtID, "bob", nullptr},
                      CheckCase{"PromptUserIDOfThirtyThree", &jbaInputWndUserIDEtxtID, k33, "Warning32"},
                      CheckCase{"PromptPasswordEmpty", &jbaInputWndUserIDPwEtxtID, "", nullptr},
                      CheckCase{"PromptPasswordOfThree", &jbaInputWndUserIDPwEtxtID, "abc", "Warning33"},
                      CheckCase{"PromptPasswordOfFourBlanks", &jbaInputWndUserIDPwEtxtID, "    ", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JBAPaneFixture, DisabledOrHiddenFieldsAreNotChecked) {
  Build();
  // The empty text would be refused with Warning32 in a usable field, so acceptance here can only
  // come from the field's state.
  for (const ControlID* id : {&jbaUserWindowTables.userIDField, &jbaInputWndUserIDEtxtID}) {
    SetScreenText(*id, "", kControlEditTextCFStringTag);
    CBaseControl* field = Control(*id);
    field->Disable();
    EXPECT_TRUE(field->PreInvalidateData() && field->InvalidateData());
    // Enabled again before it is hidden, so that the second check rests on hiding alone.
    field->Enable();
    field->Hide();
    EXPECT_TRUE(field->PreInvalidateData() && field->InvalidateData());
  }
  EXPECT_TRUE(Messages().empty());
}

struct LoginCase {
  const char* name;
  std::string login;
  std::string shown;
  friend void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }
};

class JBALoginName : public JBAPaneFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(JBALoginName, BothSettingsWindowsShowIt) {
  const LoginCase& c = GetParam();
  // Must come before Build, because the pane reads the login name when it is constructed.
  SetUser(c.login, false);
  Build();
  for (const ControlID* id : {&jbaUserWindowTables.loginField, &jbaAdminWindowTables.loginField}) {
    // Restoring gives the field its default, the login name, whatever the preferences hold.
    CBaseControl* field = Control(*id);
    EXPECT_FALSE(field->GetValueToPreference());
    // The default first becomes the control's value and is then shown; without the second call the
    // screen would keep its former text.
    field->SetControlValueToDefault();
    field->SetControlValueToUI();
    EXPECT_EQ(ScreenText(*id), c.shown);
  }
}

// A name with a character outside printable ASCII, such as the tab in the third case, is replaced
// as a whole by UnknownUser, as is an empty one. A name that is merely too long is cut instead: 40
// characters show as the first 32.
INSTANTIATE_TEST_SUITE_P(Names, JBALoginName,
                         ::testing::Values(LoginCase{"PrintableASCII", "carol.o'neil-2", "carol.o'neil-2"},
                                           LoginCase{"OutsideASCII", "j\xC3\xB6rg", "UnknownUser"},
                                           LoginCase{"ControlCharacter", "a\tb", "UnknownUser"},
                                           LoginCase{"FortyCharactersKeepTheirFirst32", std::string(40, 'x'),
                                                     std::string(32, 'x')},
                                           LoginCase{"None", "", "UnknownUser"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
