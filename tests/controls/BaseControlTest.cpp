/*
 * Checks how a control moves its value between its own stored text, the print ticket and the
 * preferences, and how its disable and hide counts drive the control on screen. Most tests build
 * controls on the stack, hand them to Bind, set a text with ConvertFromPreferenceString and look
 * at what a write left behind. The access info decides the route: its ticket key and preference
 * key each switch one way on, and its scope picks whose preferences are used. Passwords take other
 * routes, scrambled into the ticket and kept in the credential store.
 */
#include <cstring>

#include "ControlFixture.h"
#include "codec/ZWTCodec.h"
#include "controls/ListControl.h"
#include "controls/TextEditControl.h"
#include "support/Administrators.h"

namespace {

const TextEditIniData kTextIni = {"", "", 0, 255};

// Either key may be null, which turns that route off. Callers keep the result in a local declared
// before the control that gets its address, so it outlives the control.
ControlAccessInfo TextAccess(PreferenceScope user, CFStringRef ticketKey, CFStringRef prefKey,
                             OSType tag = kControlEditTextCFStringTag) {
  return {tag, tag, user, ticketKey, prefKey};
}

struct EscapeCase {
  const char* name;
  const char* stored;
  const char* written;
};

class TicketEscapingTest : public ControlFixture, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(TicketEscapingTest, WritesTheTicketForm) {
  const ControlAccessInfo access = TextAccess(PreferenceScope::kCurrentUser, CFSTR("com.test.text"), nullptr);
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, &access);
  Bind({&field});
  ASSERT_TRUE(field.ConvertFromPreferenceString(GetParam().stored));
  ASSERT_TRUE(field.SetValueToTicket(Ticket(), false));
  const std::vector<PMTicketEntry> entries = TicketEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "com.test.text");
  EXPECT_EQ(entries[0].value, GetParam().written);
  EXPECT_EQ(entries[0].client, "com.corvane.mrt.AccountKind");
}

// One special character changes the whole text: an apostrophe, comma or backslash anywhere, or a
// slash in front, turns every byte into a slash and its decimal value. So a,b becomes /97/44/98,
// and a two-byte UTF-8 letter with a comma becomes /195/169/44. A leading slash has to count, or a
// plain /97 would read the same as an escaped a.
INSTANTIATE_TEST_SUITE_P(
    Texts, TicketEscapingTest,
    ::testing::Values(EscapeCase{"plain", "abc", "abc"}, EscapeCase{"leading_slash", "/usr", "/47/117/115/114"},
                      EscapeCase{"slash_inside_stays", "a/b", "a/b"},
                      EscapeCase{"apostrophe", "it's", "/105/116/39/115"}, EscapeCase{"comma", "a,b", "/97/44/98"},
                      EscapeCase{"backslash", "a\\b", "/97/92/98"},
                      EscapeCase{"multibyte_alone_stays", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
                      EscapeCase{"multibyte_bytes_one_by_one", "\xC3\xA9,", "/195/169/44"},
                      EscapeCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlFixture, TicketWriteWithoutTicketKeyWritesNothingAndTheOthersGoOn) {
  const ControlAccessInfo none = TextAccess(PreferenceScope::kCurrentUser, nullptr, nullptr);
  const ControlAccessInfo some = TextAccess(PreferenceScope::kCurrentUser, CFSTR("com.test.b"), nullptr);
  CTextEditControl a(&kField1, &kTextIni, nullptr, nullptr, &none);
  CTextEditControl b(&kField2, &kTextIni, nullptr, nullptr, &some);
  Bind({&a, &b});
  a.ConvertFromPreferenceString("x");
  b.ConvertFromPreferenceString("y");
  EXPECT_FALSE(a.SetValueToTicket(Ticket(), false));
  pane.SetValueToTicket(Ticket(), false, nullptr);
  const std::vector<PMTicketEntry> entries = TicketEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].value, "y");
}

// The decoded ticket value, unscrambled again.
std::string Unscramble(const std::string& base64) {
  // Undoes the steps in reverse order: Base64 first, then the XOR, which is its own inverse.
  // EXPECT is used because ASSERT cannot return from a function with a result. An empty text must
  // not come here, since the codec answers -2 for length 0.
  unsigned char scrambled[256] = {};
  std::int32_t n = 0;
  EXPECT_EQ(ZWTB64ToBin(base64.c_str(), std::int32_t(base64.size()), scrambled, &n, 255), 0);
  unsigned char plain[256] = {};
  std::int32_t m = 0;
  EXPECT_EQ(ZWTEncrypt(scrambled, n, plain, &m, 255), 0);
  return std::string(reinterpret_cast<char*>(plain), std::size_t(m));
}

TEST_F(ControlFixture, PasswordInTheEncodeArrayIsScrambledAndEncoded) {
  const ControlAccessInfo access =
      TextAccess(PreferenceScope::kCurrentUser, CFSTR("com.test.pw"), nullptr, kControlEditTextPasswordCFStringTag);
  CTextEditControl password(&kPassword, &kTextIni, nullptr, nullptr, &access);
  Bind({&password});
  // The array holds copies: the match is by value, not by address.
  ControlID copy = kPassword;
  const void* entries[] = {&copy};
  // Without callbacks the array keeps the bare pointers, so copy must stay alive as long as the
  // array is used.
  CFRef<CFArrayRef> encode(CFArrayCreate(entries, 1, nullptr));

  // The second text would be escaped in a plain write. Getting it back exactly shows that a
  // scrambled value is not escaped first.
  for (const char* text : {"123456", "/12'3"}) {
    password.ConvertFromPreferenceString(text);
    ASSERT_TRUE(password.SetValueToTicket(Ticket(), false, encode.get()));
    const std::string written = TicketEntries().at(0).value;
    EXPECT_NE(written, text);
    EXPECT_EQ(Unscramble(written), text);
  }
  password.ConvertFromPreferenceString("");
  ASSERT_TRUE(password.SetValueToTicket(Ticket(), false, encode.get()));
  EXPECT_EQ(TicketEntries().at(0).value, "");
}

TEST_F(ControlFixture, ControlOutsideTheEncodeArrayWritesPlain) {
  const ControlAccessInfo access = TextAccess(PreferenceScope::kCurrentUser, CFSTR("com.test.id"), nullptr);
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, &access);
  Bind({&field});
  const void* entries[] = {&kPassword};
  CFRef<CFArrayRef> encode(CFArrayCreate(entries, 1, nullptr));
  field.ConvertFromPreferenceString("alice");
  ASSERT_TRUE(field.SetValueToTicket(Ticket(), false, encode.get()));
  EXPECT_EQ(TicketEntries().at(0).value, "alice");
}

TEST(ControlHelpers, ItoaRightAlignsTheDigits) {
  char buffer[33];
  for (std::int32_t value : {0, 7, 47, 255, 2147483647}) {
    // The NUL sits in the buffer's last byte and the digits end just before it, so the returned
    // pointer must be used and not the buffer: 47 starts at buffer + 30 and its NUL is at buffer +
    // 32.
    const char* first = CBaseControl::itoa(value, buffer, sizeof buffer);
    EXPECT_EQ(std::string(first), std::to_string(value));
    EXPECT_EQ(first + std::strlen(first), buffer + 32);
  }
}

// Converts in place, which works because the escaped form is longer than its result; text without
// a leading slash stays as it is.
TEST(ControlHelpers, NumstrtocharUndoesTheEscaping) {
  char escaped[] = "/97/44/98";
  CBaseControl::numstrtochar(escaped, sizeof escaped);
  EXPECT_STREQ(escaped, "a,b");

  char plain[] = "abc";
  CBaseControl::numstrtochar(plain, sizeof plain);
  EXPECT_STREQ(plain, "abc");

  char multibyte[] = "/195/169";
  CBaseControl::numstrtochar(multibyte, sizeof multibyte);
  EXPECT_STREQ(multibyte, "\xC3\xA9");

  // Numbers past a byte become 0.
  char large[] = "/300/97";
  CBaseControl::numstrtochar(large, sizeof large);
  EXPECT_EQ(large[0], '\0');
  EXPECT_EQ(large[1], 'a');

  // Nothing at or past size is touched.
  char bounded[] = "/97/98/99";
  // The first four bytes are /97/, so one number is converted and 98/99 from index 4 on stays.
  CBaseControl::numstrtochar(bounded, 4);
  EXPECT_EQ(bounded[0], 'a');
  EXPECT_STREQ(bounded + 4, "98/99");
}

// --- Preferences ------------------------------------------------------------------------------

TEST_F(ControlFixture, PreferenceKeyIsThePrinterIDFollowedByTheReferenceKeyInItsScope) {
  vqtest::ScopedAdministrator administrator;  // who may write what all users share
  const ControlAccessInfo mine = TextAccess(PreferenceScope::kCurrentUser, nullptr, CFSTR("com.test.MineReference"));
  const ControlAccessInfo shared = TextAccess(PreferenceScope::kAnyUser, nullptr, CFSTR("com.test.SharedReference"));
  CTextEditControl a(&kField1, &kTextIni, nullptr, nullptr, &mine);
  CTextEditControl b(&kField2, &kTextIni, nullptr, nullptr, &shared);
  Bind({&a, &b});
  a.ConvertFromPreferenceString("alice");
  b.ConvertFromPreferenceString("shared text");
  ASSERT_TRUE(a.SetValueToPreference());
  ASSERT_TRUE(b.SetValueToPreference());

  // Each text is looked for in the other scope as well, to show that it was stored in one place. Q
  // is the printer ID in front of the reference key.
  EXPECT_EQ(StoredPreference(CFSTR("Qcom.test.MineReference"), kCFPreferencesCurrentUser), "alice");
  EXPECT_EQ(StoredPreference(CFSTR("Qcom.test.MineReference"), kCFPreferencesAnyUser), "");
  EXPECT_EQ(StoredPreference(CFSTR("Qcom.test.SharedReference"), kCFPreferencesAnyUser), "shared text");
  EXPECT_EQ(StoredPreference(CFSTR("Qcom.test.SharedReference"), kCFPreferencesCurrentUser), "");

  a.ConvertFromPreferenceString("");
  ASSERT_TRUE(a.GetValueToPreference());
  EXPECT_STREQ(a.GetStoredText(), "alice");
}

TEST_F(ControlFixture, WithoutReferenceKeyNothingIsStoredOrRead) {
  const ControlAccessInfo access = TextAccess(PreferenceScope::kCurrentUser, CFSTR("com.test.t"), nullptr);
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, &access);
  Bind({&field});
  field.ConvertFromPreferenceString("kept");
  // Without a preference key both calls answer true and do nothing, unlike a ticket write without
  // its key, which answers false.
  EXPECT_TRUE(field.SetValueToPreference());
  EXPECT_TRUE(field.GetValueToPreference());
  EXPECT_STREQ(field.GetStoredText(), "kept");
  EXPECT_TRUE(field.SetValueToTicket(Ticket(), false));
}

TEST_F(ControlFixture, MissingPreferenceGivesTheDefault) {
  static const CFStringRef keys[] = {CFSTR("One"), CFSTR("Two"), CFSTR("Three"), nullptr};
  const ListPopupIniData ini = {2, -1, keys};
  const ControlAccessInfo access = {0, 0, PreferenceScope::kCurrentUser, nullptr, CFSTR("com.test.NeverStored")};
  CListControl popup(&kPopup1, &ini, nullptr, &access);
  Bind({&popup});
  // The false answer means that nothing was stored; showing the values then falls back to 2, the
  // first number in ini.
  EXPECT_FALSE(popup.GetValueToPreference());
  ShowStoredValues();
  EXPECT_EQ(GetControlValue(Screen(kPopup1)), 2);
}

TEST_F(ControlFixture, WithoutValueBuffersPreferencesAnswerFalse) {
  const ControlAccessInfo access = TextAccess(PreferenceScope::kCurrentUser, nullptr, CFSTR("com.test.Unbound"));
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, &access);
  // The control joins the pane without Bind, so it has no value buffers. Preferences are refused,
  // yet setting the default still answers true.
  pane.RunTimeAddNewControl(&field);
  EXPECT_FALSE(field.SetValueToPreference());
  EXPECT_FALSE(field.GetValueToPreference());
  EXPECT_TRUE(field.SetControlValueToDefault());
}

TEST_F(ControlFixture, PasswordGoesToTheCredentialStoreAndAnOlderPreferenceIsStillRead) {
  const ControlAccessInfo access = TextAccess(PreferenceScope::kCurrentUser, nullptr,
                                              CFSTR("com.test.PasswordReference"), kControlEditTextPasswordCFStringTag);
  CTextEditControl password(&kPassword, &kTextIni, nullptr, nullptr, &access);
  password.KeepSecret();
  Bind({&password});
  CFStringRef key = CFSTR("Qcom.test.PasswordReference");

  // Remembered in the clear by an earlier version, with nothing in the credential store yet.
  CredentialStoreRemoveText(key, kCFPreferencesCurrentUser);
  CFPreferencesSetValue(key, CFSTR("4321"), kCFPreferencesAnyApplication, kCFPreferencesCurrentUser,
                        kCFPreferencesCurrentHost);
  ASSERT_TRUE(
      CFPreferencesSynchronize(kCFPreferencesAnyApplication, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
  ASSERT_TRUE(password.GetValueToPreference());
  EXPECT_STREQ(password.GetStoredText(), "4321");

  password.ConvertFromPreferenceString("123456");
  ASSERT_TRUE(password.SetValueToPreference());
  CFRef<CFStringRef> stored(CredentialStoreCopyText(key, kCFPreferencesCurrentUser));
  ASSERT_TRUE(stored);
  EXPECT_EQ(CFStringGetUTF8(stored.get()), "123456");
  // The new text never reaches the preference store, and the clear-text one is gone.
  EXPECT_EQ(StoredPreference(key, kCFPreferencesCurrentUser), "");

  password.ConvertFromPreferenceString("");
  // The preference is gone by now, so this text can only come from the credential store.
  ASSERT_TRUE(password.GetValueToPreference());
  EXPECT_STREQ(password.GetStoredText(), "123456");
}

// --- Counts -----------------------------------------------------------------------------------

TEST_F(ControlFixture, DisableTwiceEnableOnceStaysInactive) {
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, nullptr);
  Bind({&field});
  ControlRef screen = Screen(kField1);
  // Two calls to Disable make the count 2, and one Enable brings it to 1; the screen control
  // becomes active again only at 0.
  field.Disable();
  field.Disable();
  field.Enable();
  EXPECT_FALSE(IsControlActive(screen));
  EXPECT_EQ(field.GetDisableCount(), 1);
  field.Enable();
  EXPECT_TRUE(IsControlActive(screen));
  EXPECT_EQ(field.GetDisableCount(), 0);

  // Not clamped: an extra Enable is owed by the next Disable.
  field.Enable();
  // The extra Enable took the count to -1, so this Disable only brings it back to 0 and the
  // control stays active.
  field.Disable();
  EXPECT_EQ(field.GetDisableCount(), 0);
  EXPECT_TRUE(IsControlActive(screen));
}

TEST_F(ControlFixture, ResetStatusActivatesButDoesNotShow) {
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, nullptr);
  Bind({&field});
  ControlRef screen = Screen(kField1);
  field.Disable();
  field.Hide();
  // Both counts go to 0, but the screen control stays hidden, so after this a hide count of 0 does
  // not prove that it is visible.
  field.ResetStatus();
  EXPECT_EQ(field.GetDisableCount(), 0);
  EXPECT_EQ(field.GetHideCount(), 0);
  EXPECT_TRUE(IsControlActive(screen));
  EXPECT_FALSE(IsControlVisible(screen));
}

TEST_F(ControlFixture, PPDHideBypassesTheHideCount) {
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, nullptr);
  Bind({&field});
  ControlRef screen = Screen(kField1);
  field.PPDCtrlHide();
  EXPECT_FALSE(IsControlVisible(screen));
  EXPECT_EQ(field.GetHideCount(), 0);
  // Show lowers the count from 0 to -1 and does not bring the control back. What PPDCtrlHide hid
  // is shown again by PPDCtrlShow, even with the count at -1.
  field.Show();
  EXPECT_EQ(field.GetHideCount(), -1);
  EXPECT_FALSE(IsControlVisible(screen));
  field.PPDCtrlShow();
  EXPECT_TRUE(IsControlVisible(screen));
}

TEST_F(ControlFixture, ForgottenScreenControlLeavesTheCountsWorking) {
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, nullptr);
  Bind({&field});
  // Cuts the tie to the screen control: the count still rises, but the control on screen stays
  // active.
  field.ForgetControlRef();
  field.Disable();
  EXPECT_EQ(field.GetDisableCount(), 1);
  EXPECT_TRUE(IsControlActive(Screen(kField1)));
}

}  // namespace
