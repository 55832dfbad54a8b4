/*
 * Checks pop-up menus, check boxes and radio buttons whose chosen value disables or hides other
 * controls. A constraint table is indexed by the choice and names null-ended lists of control IDs;
 * a new choice takes back what the old one did and applies its own, through the counts kept by
 * each affected control. ShowStoredValues brings in the stored value or the default, while Pick
 * and Click act as the user would. Radio buttons add an update list, through which turning one on
 * turns its partner off, and a group that keeps the index of the current button.
 */
#include "ControlFixture.h"
#include "controls/CheckBoxControl.h"
#include "controls/ListControl.h"
#include "controls/RadioButton.h"
#include "controls/TextEditControl.h"

namespace {

const TextEditIniData kTextIni = {"", "", 0, 255};

const ControlID* const kBothFields[] = {&kField1, &kField2, nullptr};
const ControlID* const kFirstField[] = {&kField1, nullptr};
const ControlID* const kSecondField[] = {&kField2, nullptr};
const ControlID* const kChildAndMissing[] = {&kNowhere, &kChildField, &kField2, nullptr};

// The second key has no translation and so appears in the menu as it is. The null ends the list
// and gives three items.
CFStringRef const kMenuKeys[] = {CFSTR("PDE Title"), CFSTR("No Such Key"), CFSTR("Job Authentication Title"), nullptr};

// Item 1 disables both fields, item 2 nothing, item 3 the first field and hides the second.
const ConstraintList kPopupDisable[] = {kBothFields, nullptr, kFirstField};
// Slot 0 belongs to item 1, so this third slot is item 3.
const ConstraintList kPopupHide[] = {nullptr, nullptr, kSecondField};
const ConstrainInfo kPopupConstraints = {kPopupDisable, kPopupHide, nullptr};
const ListPopupIniData kPopupIni = {1, -1, kMenuKeys};
// Never stored, so every showing gives the default.
const ControlAccessInfo kPopupAccess = {0, 0, PreferenceScope::kCurrentUser, nullptr, CFSTR("com.test.UnsetReference")};

struct Fields {
  CTextEditControl first{&kField1, &kTextIni, nullptr, nullptr, nullptr};
  CTextEditControl second{&kField2, &kTextIni, nullptr, nullptr, nullptr};
};

struct ChoiceFixture : ControlFixture {
  Fields fields;
  bool Active(const ControlID& id) const { return IsControlActive(Screen(id)); }
  bool Visible(const ControlID& id) const { return IsControlVisible(Screen(id)); }
  // A failed ASSERT in a helper leaves only the helper; the test itself runs on to its later
  // checks.
  void Pick(const ControlID& id, int item) { ASSERT_EQ(UserPickPopupItem(Screen(id), MenuItemIndex(item)), noErr); }
  void Click(const ControlID& id) { ASSERT_EQ(UserClickControl(Screen(id)), noErr); }
};

TEST_F(ChoiceFixture, PopupMenuComesFromLocalizedKeys) {
  const ControlAccessInfo access = {0, 0, PreferenceScope::kCurrentUser, CFSTR("com.test.popup"), nullptr};
  CListControl popup(&kPopup1, &kPopupIni, nullptr, &access);
  Bind({&popup});
  ControlRef screen = Screen(kPopup1);
  MenuRef menu = GetControlPopupMenuHandle(screen);
  ASSERT_EQ(CountMenuItems(menu), 3);
  const char* expected[] = {"Print Type", "No Such Key", "Job Accounting"};
  for (int i = 0; i < 3; ++i) {
    CFStringRef text = nullptr;
    // Menu items count from 1. The copied text belongs to the caller, hence the CFRelease.
    ASSERT_EQ(CopyMenuItemTextAsCFString(menu, MenuItemIndex(i + 1), &text), noErr);
    EXPECT_EQ(CFStringGetUTF8(text), expected[i]);
    CFRelease(text);
  }
  EXPECT_EQ(GetControlMinimum(screen), 1);
  EXPECT_EQ(GetControlMaximum(screen), 3);

  popup.ConvertFromPreferenceString("3");
  ASSERT_TRUE(popup.SetValueToTicket(Ticket(), false));
  EXPECT_EQ(TicketEntries().at(0).value, "3");
}

TEST_F(ChoiceFixture, PopupFirstShowingAppliesOnlyTheShownItem) {
  const ControlAccessInfo access = {0, 0, PreferenceScope::kCurrentUser, nullptr, CFSTR("com.test.PopupReference")};
  CListControl popup(&kPopup1, &kPopupIni, &kPopupConstraints, &access);
  Bind({&popup, &fields.first, &fields.second});
  // Stored before the first showing. Item 2 acts on nothing, so counts of 0 prove that the default
  // item 1 left no trace.
  CFPreferencesSetValue(CFSTR("Qcom.test.PopupReference"), CFSTR("2"), kCFPreferencesAnyApplication,
                        kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);

  ShowStoredValues();
  EXPECT_EQ(GetControlValue(Screen(kPopup1)), 2);
  EXPECT_EQ(fields.first.GetDisableCount(), 0);
  EXPECT_EQ(fields.second.GetDisableCount(), 0);
  EXPECT_EQ(fields.second.GetHideCount(), 0);

  // Showing again starts from clean counts.
  CFPreferencesSetValue(CFSTR("Qcom.test.PopupReference"), CFSTR("1"), kCFPreferencesAnyApplication,
                        kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
  // Two showings in a row must still leave each count at 1; without a reset before applying, item
  // 1 would be counted twice.
  ShowStoredValues();
  ShowStoredValues();
  EXPECT_EQ(fields.first.GetDisableCount(), 1);
  EXPECT_EQ(fields.second.GetDisableCount(), 1);
  EXPECT_FALSE(Active(kField1));
}

TEST_F(ChoiceFixture, PopupUserChangesReleaseTheOldItemAndApplyTheNew) {
  CListControl popup(&kPopup1, &kPopupIni, &kPopupConstraints, &kPopupAccess);
  Bind({&popup, &fields.first, &fields.second});
  ShowStoredValues();
  EXPECT_FALSE(Active(kField1));
  EXPECT_FALSE(Active(kField2));

  Pick(kPopup1, 2);
  EXPECT_TRUE(Active(kField1));
  EXPECT_TRUE(Active(kField2));

  Pick(kPopup1, 3);
  EXPECT_FALSE(Active(kField1));
  EXPECT_FALSE(Visible(kField2));
  EXPECT_EQ(fields.second.GetHideCount(), 1);

  // The same item again changes nothing.
  Pick(kPopup1, 3);
  EXPECT_EQ(fields.first.GetDisableCount(), 1);
  EXPECT_EQ(fields.second.GetHideCount(), 1);

  // Item 3's disable and hide are given back and item 1 disables both fields, so the first field
  // ends at 1 again and not at 2.
  Pick(kPopup1, 1);
  EXPECT_TRUE(Visible(kField2));
  EXPECT_EQ(fields.first.GetDisableCount(), 1);
  EXPECT_EQ(fields.second.GetDisableCount(), 1);
}

TEST_F(ChoiceFixture, TwoPopupsDisablingOneFieldBothReleaseIt) {
  // The table has slots for items 1 and 2 only, so the test keeps the second popup to these.
  const ConstraintList secondDisable[] = {kFirstField, nullptr};
  const ConstrainInfo secondConstraints = {secondDisable, nullptr, nullptr};
  CListControl one(&kPopup1, &kPopupIni, &kPopupConstraints, &kPopupAccess);
  CListControl two(&kPopup2, &kPopupIni, &secondConstraints, &kPopupAccess);
  Bind({&one, &two, &fields.first, &fields.second});
  ShowStoredValues();
  // Each popup shows item 1, which adds one disable for the first field. Releasing one leaves the
  // count at 1 and the field inactive; the second release brings it to 0.
  EXPECT_EQ(fields.first.GetDisableCount(), 2);

  Pick(kPopup1, 2);
  EXPECT_FALSE(Active(kField1));
  Pick(kPopup2, 2);
  EXPECT_TRUE(Active(kField1));
}

TEST_F(ChoiceFixture, PopupWithoutConstraintsActsOnNothing) {
  // Here the tables themselves are null, which differs from a null slot inside a table and is
  // allowed too.
  const ConstrainInfo empty = {nullptr, nullptr, nullptr};
  CListControl popup(&kPopup1, &kPopupIni, &empty, &kPopupAccess);
  Bind({&popup, &fields.first, &fields.second});
  ShowStoredValues();
  Pick(kPopup1, 3);
  EXPECT_EQ(fields.first.GetDisableCount(), 0);
  EXPECT_EQ(fields.second.GetHideCount(), 0);
}

TEST_F(ChoiceFixture, ListNamingAChildWindowControlActsOnItAndSkipsUnknownIDs) {
  const ConstraintList disable[] = {kChildAndMissing, nullptr, nullptr};
  const ConstrainInfo constraints = {disable, nullptr, nullptr};
  CListControl popup(&kPopup1, &kPopupIni, &constraints, &kPopupAccess);
  CTextEditControl childField(&kChildField, &kTextIni, nullptr, nullptr, nullptr);
  Bind({&popup, &fields.first, &fields.second});
  BindChild(childField);
  ShowStoredValues();
  EXPECT_EQ(childField.GetDisableCount(), 1);
  ControlRef childScreen = nullptr;
  GetControlByID(childWindow, &kChildField, &childScreen);
  EXPECT_FALSE(IsControlActive(childScreen));
  // The second field comes last in the list, so its count shows that neither the unknown ID nor
  // the child window's control ended the walk.
  EXPECT_EQ(fields.second.GetDisableCount(), 1);

  Pick(kPopup1, 2);
  EXPECT_EQ(childField.GetDisableCount(), 0);
  EXPECT_TRUE(IsControlActive(childScreen));
}

// --- Check box --------------------------------------------------------------------------------

// Off disables both fields; on acts on nothing.
const ConstraintList kCheckDisable[] = {kBothFields, nullptr};
// A check box indexes its tables by its value, so slot 0 is off and slot 1 is on, while a popup's
// slot 0 is item 1.
const ConstrainInfo kCheckConstraints = {kCheckDisable, nullptr, nullptr};

TEST_F(ChoiceFixture, CheckBoxStatesAndTheirForms) {
  const CheckBoxIniData ini = {1, -1, CFSTR("PDE Title")};
  const ControlAccessInfo access = {0, 0, PreferenceScope::kCurrentUser, CFSTR("com.test.check"),
                                    CFSTR("com.test.CheckReference")};
  CCheckBoxControl check(&kCheck, &ini, &kCheckConstraints, &access);
  Bind({&check, &fields.first, &fields.second});
  CFStringRef title = nullptr;
  ASSERT_EQ(CopyControlTitleAsCFString(Screen(kCheck), &title), noErr);
  EXPECT_EQ(CFStringGetUTF8(title), "Print Type");
  CFRelease(title);

  ShowStoredValues();
  EXPECT_EQ(GetControlValue(Screen(kCheck)), 1);
  EXPECT_TRUE(Active(kField1));

  Click(kCheck);
  EXPECT_FALSE(Active(kField1));
  EXPECT_FALSE(Active(kField2));
  Click(kCheck);
  EXPECT_TRUE(Active(kField1));
  EXPECT_TRUE(Active(kField2));

  // Takes the screen state into the control first; the two writes below then put out that value.
  pane.SetValueFromUIToControl();
  pane.SetValueToPreference();
  pane.SetValueToTicket(Ticket(), false, nullptr);
  EXPECT_EQ(TicketEntries().at(0).value, "1");
  EXPECT_EQ(StoredPreference(CFSTR("Qcom.test.CheckReference"), kCFPreferencesCurrentUser), "1");

  // A stored 0 has to win over the default 1, so 0 must not be taken for a missing value.
  CFPreferencesSetValue(CFSTR("Qcom.test.CheckReference"), CFSTR("0"), kCFPreferencesAnyApplication,
                        kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
  ShowStoredValues();
  EXPECT_EQ(GetControlValue(Screen(kCheck)), 0);
  EXPECT_FALSE(Active(kField1));
}

TEST_F(ChoiceFixture, CheckBoxWithoutTitleKeyStaysUnusable) {
  const CheckBoxIniData ini = {1, -1, nullptr};
  const ControlAccessInfo access = {0, 0, PreferenceScope::kCurrentUser, CFSTR("com.test.check"), nullptr};
  CCheckBoxControl check(&kCheck, &ini, nullptr, &access);
  pane.RunTimeAddNewControl(&check);
  // Initialised by hand, because the refusal itself is checked. With no title key the control
  // stays unusable, and the ticket write answers false although a ticket key is given.
  EXPECT_FALSE(check.InitializeCtrl(window, nullptr, FixtureBundle(), nullptr));
  EXPECT_FALSE(check.SetValueToTicket(Ticket(), false));
}

TEST_F(ChoiceFixture, ExternalValueOnAnInactiveCheckBoxChangesItAndAnswersFalse) {
  const CheckBoxIniData ini = {0, -1, CFSTR("PDE Title")};
  CCheckBoxControl check(&kCheck, &ini, nullptr, nullptr);
  Bind({&check});
  check.Disable();
  const std::int32_t on = 1;
  // The value reaches the screen even though the answer is false, so a caller must not read false
  // as unchanged.
  EXPECT_FALSE(check.SetExternalValueToUI(&on, sizeof on));
  EXPECT_EQ(GetControlValue(Screen(kCheck)), 1);
}

// --- Radio buttons ----------------------------------------------------------------------------

// A off disables the first field; B on disables the second; each names the other for updates.
const ControlID* const kUpdateB[] = {&kRadioB, nullptr};
const ControlID* const kUpdateA[] = {&kRadioA, nullptr};
const ConstraintList kADisable[] = {kFirstField, nullptr};
const ConstraintList kBDisable[] = {nullptr, kSecondField};
const ConstraintList kAUpdate[] = {kUpdateB};
const ConstraintList kBUpdate[] = {kUpdateA};
const ConstrainInfo kAConstraints = {kADisable, nullptr, kAUpdate};
const ConstrainInfo kBConstraints = {kBDisable, nullptr, kBUpdate};
// Exactly one button starts on, which gives the group a current button at the first showing.
const RadioButtonIniData kAIni = {1, -1, CFSTR("PDE Title"), nullptr};
const RadioButtonIniData kBIni = {0, -1, CFSTR("No Such Key"), nullptr};
const ControlAccessInfo kAAccess = {0, 0, PreferenceScope::kCurrentUser, CFSTR("com.test.a"), CFSTR("com.test.AUnset")};
const ControlAccessInfo kBAccess = {0, 0, PreferenceScope::kCurrentUser, CFSTR("com.test.b"), CFSTR("com.test.BUnset")};

struct RadioFixture : ChoiceFixture {
  CRadioButton a{&kRadioA, &kAIni, &kAConstraints, &kAAccess};
  CRadioButton b{&kRadioB, &kBIni, &kBConstraints, &kBAccess};
  CRadioGroup group;

  RadioFixture() {
    // The order of adding gives the indexes: a is 0 and b is 1.
    group.RunTimeAddNewControl(&a);
    group.RunTimeAddNewControl(&b);
    Bind({&a, &b, &fields.first, &fields.second});
  }
  std::vector<std::string> TicketValues() {
    pane.SetValueFromUIToControl();
    pane.SetValueToTicket(Ticket(), false, nullptr);
    std::vector<std::string> values;
    for (const PMTicketEntry& entry : TicketEntries()) values.push_back(entry.value);
    return values;
  }
};

TEST_F(RadioFixture, FirstShowingMakesTheStoredButtonCurrent) {
  EXPECT_EQ(group.GetcurRadio(), -1);
  ShowStoredValues();
  EXPECT_EQ(group.GetcurRadio(), 0);
  EXPECT_EQ(GetControlValue(Screen(kRadioA)), 1);
  EXPECT_EQ(GetControlValue(Screen(kRadioB)), 0);
  // A is on and B is off, and both of those slots are null, so neither field is disabled.
  EXPECT_TRUE(Active(kField1));
  EXPECT_TRUE(Active(kField2));
  EXPECT_EQ(TicketValues(), (std::vector<std::string>{"1", "0"}));
}

TEST_F(RadioFixture, SelectingTheOtherButtonTurnsThePartnerOffWithItsConstraints) {
  ShowStoredValues();
  // The click reaches A through B's update list. A goes off and its slot 0 disables the first
  // field; B's slot 1 disables the second.
  Click(kRadioB);
  EXPECT_EQ(group.GetcurRadio(), 1);
  EXPECT_EQ(GetControlValue(Screen(kRadioA)), 0);
  EXPECT_FALSE(Active(kField1));  // A's "off"
  EXPECT_FALSE(Active(kField2));  // B's "on"
  EXPECT_EQ(TicketValues(), (std::vector<std::string>{"0", "1"}));

  // Selecting B again changes nothing.
  Click(kRadioB);
  EXPECT_EQ(fields.first.GetDisableCount(), 1);
  EXPECT_EQ(fields.second.GetDisableCount(), 1);

  // Going back releases both: A's off no longer holds the first field, nor B's on the second.
  Click(kRadioA);
  EXPECT_EQ(GetControlValue(Screen(kRadioB)), 0);
  EXPECT_TRUE(Active(kField1));
  EXPECT_TRUE(Active(kField2));
}

TEST_F(RadioFixture, GroupIgnoresAnIndexOutsideIt) {
  // Valid indexes are 0 and 1 here; 5 and -1 are dropped and the earlier choice stays. The
  // buttons' own indexes do not follow the current one.
  group.SetcurRadio(1);
  group.SetcurRadio(5);
  group.SetcurRadio(-1);
  EXPECT_EQ(group.GetcurRadio(), 1);
  EXPECT_EQ(a.GetRadioIndex(), 0);
  EXPECT_EQ(b.GetRadioIndex(), 1);
}

TEST(RadioGroup, ButtonWithoutGroupHasNoIndex) {
  CRadioButton alone(&kRadioA, &kAIni, nullptr, nullptr);
  EXPECT_EQ(alone.GetRadioIndex(), -1);
  // There is no group to tell, so the call must simply return; nothing is expected beyond that.
  alone.SetGrpcurRadio();
}

}  // namespace
