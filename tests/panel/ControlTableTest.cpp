/*
 * Builds panels from static control tables and checks that the rows decide both what gets built
 * and which IDs are collected as scrambled. The constants are the records the rows point at, so a
 * built control is compared with its row by address and not by content. TablePanel and TableChild
 * hand their table to BuildControls while being constructed, so an object is ready to be queried
 * as soon as it is declared. The second test also attaches a child window to the pane before
 * asking for the scrambled IDs, since the expected list spans both windows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/BaseButton.h"
#include "controls/CheckBoxControl.h"
#include "controls/ControlTable.h"
#include "controls/ListControl.h"
#include "controls/RadioButton.h"
#include "controls/StaticTextControl.h"
#include "controls/TextEditControl.h"
#include "panel/BasePrintPanel.h"
#include "panel/PopupWindowInPanel.h"

namespace {

// A window's table in miniature: one control of each framework kind, two radio buttons of the
// window's group, a password whose ticket value is scrambled and an installable option.
const ControlID kMode{FourCC("mode"), 1};
const ControlID kCheck{FourCC("chck"), 2};
// Both radio buttons carry the same signature and differ only in the id, so a lookup has to
// compare both fields of a ControlID to tell them apart.
const ControlID kRadioOn{FourCC("rdio"), 3};
const ControlID kRadioOff{FourCC("rdio"), 4};
const ControlID kName{FourCC("name"), 5};
const ControlID kPassword{FourCC("pswd"), 6};
const ControlID kLabel{FourCC("labl"), 7};
const ControlID kButton{FourCC("bttn"), 8};
// Has the signature of kPassword but another id, so a list that holds both shows which window each
// entry came from.
const ControlID kChildPassword{FourCC("pswd"), 1006};

const CFStringRef kModeItems[] = {CFSTR("One"), CFSTR("Two"), nullptr};
const ListPopupIniData modeIniData = {1, -1, kModeItems};
const CheckBoxIniData checkIniData = {0, -1, nullptr};
const RadioButtonIniData radioOnIniData = {1, -1, nullptr, nullptr};
const RadioButtonIniData radioOffIniData = {0, -1, nullptr, nullptr};
const TextEditIniData nameIniData = {"", "", 0, 8};
// 0x20 to 0x7E runs from space to tilde, the printable ASCII characters.
const TextEditFilterData nameFilterData = {{1, {{0x20, 0x7E}}}, {1, {{0x20, 0x7E}}}, KeyScreen::kNone, nullptr};
const ConstraintList modeDisableTable[] = {nullptr, nullptr};
const ConstrainInfo modeConstrainInfo = {modeDisableTable, nullptr, nullptr};
const InstallableOptionConstrainInfo optionConstraints = {nullptr};

// Each access record is an object of its own, so the address comparison in the first test would
// notice a record handed to the wrong row.
const ControlAccessInfo modeAccessInfo = {0, 0, PreferenceScope::kAnyUser, CFSTR("Mode"), CFSTR("ModeReference")};
const ControlAccessInfo nameAccessInfo = {FourCC("cfst"), FourCC("cfst"), PreferenceScope::kCurrentUser, CFSTR("Name"),
                                          CFSTR("NameReference")};
const ControlAccessInfo passwordAccessInfo = {FourCC("pwcf"), FourCC("pwcf"), PreferenceScope::kCurrentUser,
                                              CFSTR("Pw"), CFSTR("PwReference")};
const ControlAccessInfo labelAccessInfo = {FourCC("text"), FourCC("text"), PreferenceScope::kNone, nullptr, nullptr};

// clang-format off
const ControlTable windowTable(
    {
        {.id = &kMode, .make = MakeControl<CListControl>, .iniData = &modeIniData,
         .constrainInfo = &modeConstrainInfo, .accessInfo = &modeAccessInfo},
        {.id = &kCheck, .make = MakeControl<CCheckBoxControl>, .iniData = &checkIniData},
        {.id = &kRadioOn, .make = MakeControl<CRadioButton>, .iniData = &radioOnIniData, .inRadioGroup = true},
        {.id = &kRadioOff, .make = MakeControl<CRadioButton>, .iniData = &radioOffIniData, .inRadioGroup = true},
        {.id = &kName, .make = MakeControl<CTextEditControl>, .iniData = &nameIniData, .filterData = &nameFilterData,
         .accessInfo = &nameAccessInfo},
        {.id = &kPassword, .make = MakeControl<CTextEditControl>, .iniData = &nameIniData,
         .accessInfo = &passwordAccessInfo, .secret = true},
        {.id = &kLabel, .make = MakeControl<CStaticTextControl>, .accessInfo = &labelAccessInfo,
         .titleKey = CFSTR("Label")},
        {.id = &kButton, .make = MakeControl<CBaseButton>},
    },
    {{"Option", &optionConstraints}});
// clang-format on

// A child window's table: a password field that is not built here, only named.
const ControlTable childTable({{.id = &kChildPassword, .secret = true}});

// The using declarations make the base members callable from the test bodies.
class TablePanel : public CBasePrintPanel {
 public:
  // The controls keep pointers to the records named in the table, so a table passed here has to
  // outlive the panel. The tables above have static storage and do.
  explicit TablePanel(const ControlTable& table) { BuildControls(table); }
  using CBasePrintPanel::BuiltControl;
  using CBasePrintPanel::Controls;
  using CBasePrintPanel::GetRadioGroup;
};

class TableChild : public CPopupWindowInPanel {
 public:
  TableChild() : CPopupWindowInPanel(nullptr, nullptr, nullptr) { BuildControls(childTable); }
};

TEST(ControlTableTest, BuildsEachRowInOrderAsItsClassWithItsRecords) {
  TablePanel panel(windowTable);
  const std::vector<CBaseControl*>& controls = panel.Controls();
  // An assertion that stops the test, because the loop uses the control index to read the rows as
  // well.
  ASSERT_EQ(controls.size(), windowTable.Rows().size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlRow& row = windowTable.Rows()[i];
    // Both sides are pointers: the control has to hold the address of the table's ID, not an equal
    // copy.
    EXPECT_EQ(controls[i]->GetControlID(), row.id);
    EXPECT_EQ(controls[i]->GetConstrainInfo(), row.constrainInfo);
    EXPECT_EQ(controls[i]->GetAccessInfo(), row.accessInfo);
    EXPECT_EQ(controls[i]->GetOwnerPanel(), &panel);
    // The same field that puts a row into the encode array keeps its value out of the preferences.
    EXPECT_EQ(controls[i]->IsSecret(), row.secret);
  }
  EXPECT_NE(panel.BuiltControl<CListControl>(kMode), nullptr);
  EXPECT_NE(panel.BuiltControl<CCheckBoxControl>(kCheck), nullptr);
  EXPECT_NE(panel.BuiltControl<CStaticTextControl>(kLabel), nullptr);
  EXPECT_NE(panel.BuiltControl<CBaseButton>(kButton), nullptr);
  // kCheck was built, but as a check box. Asking for it as a list gives null, so callers must
  // expect null for a wrong class as well as for a wrong ID.
  EXPECT_EQ(panel.BuiltControl<CListControl>(kCheck), nullptr);  // another class
  const auto* name = panel.BuiltControl<CTextEditControl>(kName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetIniData(), &nameIniData);
  EXPECT_EQ(name->GetFilterData(), &nameFilterData);

  // The two radio buttons are the window's group, in row order; the option is an installable
  // control, not one of the window's controls.
  ASSERT_NE(panel.GetRadioGroup(), nullptr);
  // Stops the test on a wrong count, before buttons 0 and 1 are fetched by index.
  ASSERT_EQ(panel.GetRadioGroup()->GetCount(), 2);
  EXPECT_EQ(panel.GetRadioGroup()->GetRadioButton(0), panel.BuiltControl<CRadioButton>(kRadioOn));
  EXPECT_EQ(panel.GetRadioGroup()->GetRadioButton(1), panel.BuiltControl<CRadioButton>(kRadioOff));
  // The one option entry in the table's second argument accounts for this count; the eight rows
  // add nothing to it.
  EXPECT_EQ(panel.GetInstallableControlCount(), 1);
}

TEST(ControlTableTest, SecretRowsOfThePaneThenOfEachChildWindowMakeTheEncodeArray) {
  TablePanel pane(windowTable);
  TableChild child;
  // The child has to be attached before GetScrambledControls runs, because the pane is the only
  // object asked for IDs.
  pane.RunTimeAddNewWindow(&child);
  EXPECT_EQ(child.GetControlCount(), 0);  // a row without a class builds nothing
  std::vector<ControlID> ids;
  pane.GetScrambledControls(ids);
  // Of the eight window rows only the password is secret, and the child's single row is too.
  // Comparing whole vectors checks the order as well: the pane's ID first, then the child's.
  EXPECT_EQ(ids, (std::vector<ControlID>{kPassword, kChildPassword}));
}

}  // namespace
