/*
 * Checks which control methods a panel operation calls, in which order, and how the panel answers
 * lookups and printer questions. Fake controls write each call into one shared log as
 * "name.Method", so a test runs an operation on the pane and compares the log with the sequence it
 * expects. The pane holds controls a and b, and its child window holds c, so an entry for c shows
 * that the operation travels down to child windows. Later tests need no log: they follow a print
 * session's printer name and PPD into the panel, and pin the positions of virtual methods in the
 * class tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeControl.h"
#include "panel/BasePrintPanel.h"
#include "panel/PopupWindowInPanel.h"
#include "printing/PrintingHost.h"

namespace {

using Log = std::vector<std::string>;

// Lookups compare both parts of an ID. kShared belongs to c here, and the lookup test gives it to
// two more controls to see which one wins.
constexpr ControlID kA{FourCC("aaaa"), 1};
constexpr ControlID kB{FourCC("bbbb"), 2};
constexpr ControlID kShared{FourCC("shrd"), 7};

// Adds nothing, so what runs in these tests is the base class's own behaviour.
class TestPanel : public CBasePrintPanel {};

class TestChild : public CPopupWindowInPanel {
 public:
  // Built without any arguments of substance; the link to the pane comes from RunTimeAddNewWindow
  // alone.
  TestChild() : CPopupWindowInPanel(nullptr, nullptr, nullptr) {}
};

// A pane with two controls a, b and one child window whose control is c.
struct PanelFixture : ::testing::Test {
  // Declared before the controls because they keep its address: members are destroyed in reverse
  // order, so the log outlives them.
  Log log;
  TestPanel pane;
  TestChild child;
  FakeControl a{"a", &kA, &log};
  FakeControl b{"b", &kB, &log};
  FakeControl c{"c", &kShared, &log};

  // The order of these calls is the order the expected logs rely on: a before b, and c reached
  // through the child. The panels receive addresses of members, so they must not delete what is
  // added to them.
  PanelFixture() {
    pane.RunTimeAddNewControl(&a);
    pane.RunTimeAddNewControl(&b);
    child.RunTimeAddNewControl(&c);
    pane.RunTimeAddNewWindow(&child);
  }
};

// One panel operation and the complete log it must leave. The operation is a plain function
// pointer, so the lambdas that fill it cannot capture anything and work only on the panel they are
// given.
struct FanOutCase {
  const char* name;
  void (*run)(CBasePrintPanel&);
  Log expected;
  // GoogleTest finds this by argument-dependent lookup and shows the case's name in its output
  // instead of the raw bytes of the struct.
  friend void PrintTo(const FanOutCase& c, std::ostream* os) { *os << c.name; }
};

// A new fixture is built for each case, so the log starts empty and no case sees another's calls.
class FanOutTest : public PanelFixture, public ::testing::WithParamInterface<FanOutCase> {};

// The whole log is compared, so an extra, missing or reordered call fails the case as well.
TEST_P(FanOutTest, VisitsControlsInOrderThenChildWindows) {
  GetParam().run(pane);
  EXPECT_EQ(log, GetParam().expected);
}

// The array is made on the first call and kept until the process ends. Its one entry is the
// address of kA, a constant at namespace scope, so the entry stays valid just as long.
CFArrayRef EncodeArray() {
  static const void* entries[] = {&kA};
  static CFArrayRef array = CFArrayCreate(entries, 1, nullptr);
  return array;
}

// An expected log without c marks an operation that stays on the pane. Terminate leaves nothing,
// since the child window passes it on to its own children and has none; the PPD case leaves
// nothing because the fixture has no installable controls. Showing defaults finishes a before
// touching b, while showing current values sets both a and b before either handler runs, then
// repeats the two passes in the child. The digit in SetValueToTicket3 and SetValueToTicket2 tells
// the call with an encode array from the one without. GoogleTest needs the case names to be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Operations, FanOutTest,
    ::testing::Values(FanOutCase{"open", [](CBasePrintPanel& p) { p.Open(5); }, {"a.Open", "b.Open", "c.Open"}},
                      FanOutCase{"close", [](CBasePrintPanel& p) { p.Close(5); }, {"a.Close", "b.Close", "c.Close"}},
                      FanOutCase{"summary",
                                 [](CBasePrintPanel& p) { p.GetSummaryText(nullptr, nullptr); },
                                 {"a.GetSummaryText", "b.GetSummaryText", "c.GetSummaryText"}},
                      FanOutCase{"terminateReachesOnlyChildWindows", [](CBasePrintPanel& p) { p.Terminate(5, 0); }, {}},
                      FanOutCase{"defaultsShownOneControlAtATime",
                                 [](CBasePrintPanel& p) { p.SetDefaultValueToUI(); },
                                 {"a.SetDefaultValueToUI", "a.SimulationUIEventHandler", "b.SetDefaultValueToUI",
                                  "b.SimulationUIEventHandler"}},
                      FanOutCase{"everyValueShownBeforeTheFirstConstraintPass",
                                 [](CBasePrintPanel& p) { p.SetCurrentValueToUI(); },
                                 {"a.SetControlValueToUI", "b.SetControlValueToUI", "a.SimulationUIEventHandler",
                                  "b.SimulationUIEventHandler", "c.SetControlValueToUI", "c.SimulationUIEventHandler"}},
                      FanOutCase{"ticketWithEncodeArray",
                                 [](CBasePrintPanel& p) { p.SetValueToTicket(1, false, EncodeArray()); },
                                 {"a.SetValueToTicket3", "b.SetValueToTicket3", "c.SetValueToTicket3"}},
                      // Without an array the controls write plain, and the children still get the missing array.
                      FanOutCase{"ticketWithoutEncodeArray",
                                 [](CBasePrintPanel& p) { p.SetValueToTicket(1, false, nullptr); },
                                 {"a.SetValueToTicket2", "b.SetValueToTicket2", "c.SetValueToTicket2"}},
                      FanOutCase{"ticketPlain",
                                 [](CBasePrintPanel& p) { p.SetValueToTicket(1, false); },
                                 {"a.SetValueToTicket2", "b.SetValueToTicket2", "c.SetValueToTicket2"}},
                      FanOutCase{"valuesFromScreenOnlyOnThePanesControls",
                                 [](CBasePrintPanel& p) { p.SetValueFromUIToControl(); },
                                 {"a.GetValueFromUI", "b.GetValueFromUI"}},
                      FanOutCase{"preferencesWritten",
                                 [](CBasePrintPanel& p) { p.SetValueToPreference(); },
                                 {"a.SetValueToPreference", "b.SetValueToPreference", "c.SetValueToPreference"}},
                      FanOutCase{"preferencesRead",
                                 [](CBasePrintPanel& p) { p.GetValueFromPreference(); },
                                 {"a.GetValueToPreference", "b.GetValueToPreference", "c.GetValueToPreference"}},
                      FanOutCase{"presetMissingGivesDefaults",
                                 [](CBasePrintPanel& p) { EXPECT_TRUE(p.GetValueFromPreset()); },
                                 {"a.GetValueToPreset", "b.GetValueToPreset", "c.GetValueToPreset"}},
                      FanOutCase{"statusReset",
                                 [](CBasePrintPanel& p) { p.ResetControlStatus(); },
                                 {"a.ResetStatus", "b.ResetStatus", "c.ResetStatus"}},
                      FanOutCase{"uiToDefault",
                                 [](CBasePrintPanel& p) { p.SetUIDataToDefault(); },
                                 {"a.SetUIValueToDefault", "b.SetUIValueToDefault", "c.SetUIValueToDefault"}},
                      FanOutCase{"uiToIniData",
                                 [](CBasePrintPanel& p) { p.SetUIDataToIniData(); },
                                 {"a.SetUIValueToIniData", "b.SetUIValueToIniData", "c.SetUIValueToIniData"}},
                      FanOutCase{"disablePass",
                                 [](CBasePrintPanel& p) { p.DisablePanelControlConstrains(); },
                                 {"a.DisableControlConstrains", "b.DisableControlConstrains"}},
                      FanOutCase{"hidePass",
                                 [](CBasePrintPanel& p) { p.DoPanelControlHideConstrain(); },
                                 {"a.DoControlHideConstrain", "b.DoControlHideConstrain"}},
                      FanOutCase{"selfUpdatePass",
                                 [](CBasePrintPanel& p) { p.DoPanelControlSelfUpdate(); },
                                 {"a.DoSelfUpdate", "b.DoSelfUpdate"}},
                      FanOutCase{"updatePass",
                                 [](CBasePrintPanel& p) { p.DoPanelControlUpdateConstrain(); },
                                 {"a.DoControlUpdateConstrain", "b.DoControlUpdateConstrain"}},
                      FanOutCase{"rebindThenReset",
                                 [](CBasePrintPanel& p) { p.ReInitializeUserPaneControl(nullptr); },
                                 {"a.ReInitializeCtrl", "a.ResetStatus", "b.ReInitializeCtrl", "b.ResetStatus"}},
                      FanOutCase{"installableOnlyForThePPD",
                                 [](CBasePrintPanel& p) { p.ConstrainPanelControlFromPPD(nullptr); },
                                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only b has a screen value to return, so only b gets the second call; a's missing value leaves
// its stored one untouched.
TEST_F(PanelFixture, ScreenValuesAreCopiedOnlyWhereTheScreenWasRead) {
  int value = 3;
  b.valueFromUI = &value;
  pane.SetValueFromUIToControl();
  EXPECT_EQ(log, (Log{"a.GetValueFromUI", "b.GetValueFromUI", "b.SetValueFromUIToControl"}));
}

// The fallback follows directly on the failed read, before the next control is asked. The preset
// half fails in c, which shows that the child window applies the same rule to its own controls.
TEST_F(PanelFixture, MissingPreferenceOrPresetFallsBackToTheDefault) {
  a.answers["GetValueToPreference"] = false;
  c.answers["GetValueToPreset"] = false;
  pane.GetValueFromPreference();
  pane.GetValueFromPreset();
  EXPECT_EQ(log, (Log{"a.GetValueToPreference", "a.SetControlValueToDefault", "b.GetValueToPreference",
                      "c.GetValueToPreference", "a.GetValueToPreset", "b.GetValueToPreset", "c.GetValueToPreset",
                      "c.SetControlValueToDefault"}));
}

// A null ID means the control has no counterpart on screen. Here group sits in the ordinary list
// and option in the installable one, and neither is reset. The PPD pass then reaches option alone,
// because it walks only the installable list.
TEST_F(PanelFixture, StatusResetSkipsControlsWithoutScreenIdentity) {
  FakeControl group("group", nullptr, &log);
  FakeControl option("option", nullptr, &log);
  pane.RunTimeAddNewControl(&group);
  pane.RunTimeAddNewInstallableControl(&option);
  pane.ResetControlStatus();
  EXPECT_EQ(log, (Log{"a.ResetStatus", "b.ResetStatus", "c.ResetStatus"}));
  // Without this the reset entries would still stand before the PPD pass's single entry.
  log.clear();
  pane.ConstrainPanelControlFromPPD(nullptr);
  EXPECT_EQ(log, Log{"option.ConstrainPanelControlFromPPD"});
}

// Installable controls are counted apart: adding option leaves the control count at 2. A control's
// owner is the panel it was added to directly, so c belongs to the child and not to the pane above
// it.
TEST_F(PanelFixture, ListsCountAndOwnTheirEntries) {
  FakeControl option("option", nullptr, &log);
  EXPECT_EQ(pane.RunTimeAddNewInstallableControl(&option), 0);
  EXPECT_EQ(pane.GetControlCount(), 2);
  EXPECT_EQ(pane.GetInstallableControlCount(), 1);
  EXPECT_EQ(pane.GetChildWindowCount(), 1);
  EXPECT_EQ(a.GetOwnerPanel(), &pane);
  EXPECT_EQ(option.GetOwnerPanel(), &pane);
  EXPECT_EQ(c.GetOwnerPanel(), &child);
  EXPECT_EQ(child.GetParentPane(), &pane);
  EXPECT_EQ(pane.GetParentPane(), nullptr);
}

TEST_F(PanelFixture, PanelControlIsFoundByValueAndThePanesOwnComesFirst) {
  // A copy has another address than the ID c holds, so a lookup that compared pointers would find
  // nothing.
  const ControlID copyOfShared = kShared;
  EXPECT_EQ(pane.GetPanelControl(&copyOfShared), &c);  // only the child window has it

  FakeControl own("own", &kShared, &log);
  FakeControl option("option", &kShared, &log);
  // Three controls come to share one ID. The installable list beats the child window, and the
  // ordinary list beats both even though own is added last, so the list decides and not the time
  // of adding.
  pane.RunTimeAddNewInstallableControl(&option);
  EXPECT_EQ(pane.GetPanelControl(&copyOfShared), &option);
  pane.RunTimeAddNewControl(&own);
  EXPECT_EQ(pane.GetPanelControl(&copyOfShared), &own);

  // Same first part as kA but 2 instead of 1 in the second, so a match on the first part alone
  // would wrongly return a.
  const ControlID unknown{FourCC("aaaa"), 2};
  EXPECT_EQ(pane.GetPanelControl(&unknown), nullptr);
  EXPECT_EQ(pane.GetPanelControl(nullptr), nullptr);
}

// Having no child window counts as success too.
TEST_F(PanelFixture, ChildWindowsArePutAwayForPrinting) {
  EXPECT_TRUE(pane.ReleaseChildWindow());
  TestPanel alone;
  EXPECT_TRUE(alone.ReleaseChildWindow());
}

TEST(PrinterStringTest, FollowsTheSessionsPrinterHereAndInChildWindows) {
  TestPanel pane;
  TestChild child;
  pane.RunTimeAddNewWindow(&child);
  EXPECT_EQ(pane.GetCurrentPrinterString(), nullptr);

  PMPrintSession first = PMHostCreateSession("Q");
  PMPrintSession second = PMHostCreateSession("Office_2");
  PMPrintSession none = PMHostCreateSession(nullptr);
  EXPECT_TRUE(pane.SetCurrentPrinterString(first));
  EXPECT_EQ(CFStringGetUTF8(pane.GetCurrentPrinterString()), "Q");
  EXPECT_EQ(CFStringGetUTF8(child.GetCurrentPrinterString()), "Q");
  EXPECT_TRUE(pane.SetCurrentPrinterString(second));  // replaced, not appended
  EXPECT_EQ(CFStringGetUTF8(pane.GetCurrentPrinterString()), "Office_2");
  // A session without a printer reports failure and leaves an empty string, neither null nor the
  // earlier "Office_2", so the old printer's name cannot linger.
  EXPECT_FALSE(pane.SetCurrentPrinterString(none));
  EXPECT_EQ(CFStringGetUTF8(pane.GetCurrentPrinterString()), "");
  for (PMPrintSession s : {first, second, none}) PMHostReleaseSession(s);
}

TEST(PreferenceKeyTest, PrinterIDImmediatelyFollowedByTheReferenceKey) {
  CFMutableStringRef key = nullptr;
  ASSERT_TRUE(CreateKeyWithCurrentPrinter(CFSTR("X"), CFSTR("Q"), &key));
  EXPECT_EQ(CFStringGetUTF8(key), "QX");
  CFRelease(key);

  // After CFRelease the variable still holds the old pointer, so finding null here proves that the
  // function clears its output when it fails.
  EXPECT_FALSE(CreateKeyWithCurrentPrinter(nullptr, CFSTR("Q"), &key));
  EXPECT_EQ(key, nullptr);
  EXPECT_FALSE(CreateKeyWithCurrentPrinter(CFSTR("X"), nullptr, &key));
  EXPECT_FALSE(CreateKeyWithCurrentPrinter(CFSTR("X"), CFSTR("Q"), nullptr));
}

// The pane learns of the session through SetCurrentPrinterString. The PPD is opened only
// afterwards and is still found, so the pane asks the session at each call; it returns the
// session's own reference and not a copy.
TEST(PPDFromSessionTest, NullWithoutASessionOrPPD) {
  TestPanel pane;
  EXPECT_EQ(pane.GetPPDRefFromCurrentPrintSession(), nullptr);
  PMPrintSession session = PMHostCreateSession("Q");
  pane.SetCurrentPrinterString(session);
  EXPECT_EQ(pane.GetPPDRefFromCurrentPrintSession(), nullptr);
  std::string error;
  ASSERT_TRUE(PMHostSessionOpenPPD(session, VQPDE_TEST_DATA "/ppd/panes/Standard.ppd", &error)) << error;
  EXPECT_EQ(pane.GetPPDRefFromCurrentPrintSession(), PMHostSessionGetPPD(session));
  PMHostReleaseSession(session);
}

// The virtual operations keep their fixed slots: derived panels and controls built elsewhere rely
// on them. A pointer to a virtual member holds 1 + the slot's byte offset in the table.
template <class F>
std::ptrdiff_t Slot(F member) {
  // The Itanium C++ ABI, as used on x86-64, stores a pointer to member function as two words: the
  // function or table position, then an adjustment to this.
  struct Representation {
    std::ptrdiff_t pointer, adjustment;
  } r;
  // Stops the build where member pointers have another size, since the copy below would then
  // misread them.
  static_assert(sizeof(member) == sizeof(r));
  std::memcpy(&r, &member, sizeof r);
  // With 8-byte pointers, slot 3 lies at byte 24 and is stored as 25, and (25 - 1) / 8 gives 3.
  // For a member that is not virtual the word is a code address, and the result means nothing.
  return (r.pointer - 1) / std::ptrdiff_t(sizeof(void*));
}

// A virtual method inserted ahead of a checked one moves it and fails the test, so the declaration
// order in the header is part of the contract. The casts choose between overloads, each of which
// has a slot of its own. The destructor takes slots 18 and 19, one entry for plain destruction and
// one for destruction with delete.
TEST(SlotOrderTest, PanelOperationsKeepTheirSlots) {
  using P = CBasePrintPanel;
  EXPECT_EQ(Slot(&P::Open), 0);
  EXPECT_EQ(Slot(&P::Terminate), 3);
  EXPECT_EQ(Slot(static_cast<OSStatus (P::*)(PMTicketRef, bool, CFArrayRef)>(&P::SetValueToTicket)), 6);
  EXPECT_EQ(Slot(static_cast<OSStatus (P::*)(PMTicketRef, bool)>(&P::SetValueToTicket)), 7);
  EXPECT_EQ(Slot(&P::ResetControlStatus), 11);
  EXPECT_EQ(Slot(&P::ValidateUserPane), 17);
  EXPECT_EQ(Slot(&P::GetPanelControl), 20);  // after the two destructor slots
  EXPECT_EQ(Slot(&P::InitializeUserPane), 25);
  EXPECT_EQ(Slot(&P::GetPrintSupporttedListRef), 30);
  EXPECT_EQ(Slot(&CPopupWindowInPanel::ReInitializeUserPane), 31);
}

TEST(SlotOrderTest, ControlOperationsKeepTheirSlots) {
  using C = CBaseControl;
  EXPECT_EQ(Slot(static_cast<bool (C::*)(WindowRef)>(&C::InitializeCtrl)), 0);
  EXPECT_EQ(Slot(static_cast<bool (C::*)(PMTicketRef, bool)>(&C::SetValueToTicket)), 4);
  EXPECT_EQ(Slot(&C::GetSummaryText), 15);
  EXPECT_EQ(Slot(&C::ResetStatus), 24);
  EXPECT_EQ(Slot(&C::UpdateConflictsPanelControlFromPPD), 31);
  // The overload taking a list of IDs and the one without arguments lie far apart, at 34 and 52,
  // so grouping the overloads together in the header would break the table.
  EXPECT_EQ(Slot(static_cast<OSStatus (C::*)(const ControlID* const*)>(&C::EnableControlConstrains)), 34);
  EXPECT_EQ(Slot(&C::Enable), 43);
  EXPECT_EQ(Slot(static_cast<OSStatus (C::*)()>(&C::EnableControlConstrains)), 52);
  EXPECT_EQ(Slot(&C::PPDCtrlHide), 60);
}

}  // namespace
