// A small panel for the control tests: an interface definition written by the test, a visible
// window loaded from it, a pane panel for the printer "Q", a child window of it, and stores under
// a temporary directory. Controls are built in each test from records of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "controls/BaseControl.h"
#include "credentials/CredentialStore.h"
#include "events/EventLog.h"
#include "panel/BasePrintPanel.h"
#include "panel/PopupWindowInPanel.h"
#include "prefs/CFPreferences.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"
#include "support/TempDir.h"
#include "toolkit/Toolkit.h"

inline constexpr ControlID kPopup1{FourCC("tpop"), 1};
inline constexpr ControlID kPopup2{FourCC("tpop"), 2};
inline constexpr ControlID kCheck{FourCC("tchk"), 1};
inline constexpr ControlID kRadioA{FourCC("trad"), 1};
inline constexpr ControlID kRadioB{FourCC("trad"), 2};
inline constexpr ControlID kField1{FourCC("ttxt"), 1};
inline constexpr ControlID kField2{FourCC("ttxt"), 2};
inline constexpr ControlID kPassword{FourCC("tpwd"), 1};
inline constexpr ControlID kLabel{FourCC("tlbl"), 1};
inline constexpr ControlID kChildField{FourCC("cfld"), 1};
inline constexpr ControlID kNowhere{FourCC("none"), 9};

inline const char kFixtureNib[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<nib>
  <window name="Fixture" width="400" height="300">
    <control kind="popup" signature="tpop" id="1" x="10" y="10" width="200" height="20"><item>x</item></control>
    <control kind="popup" signature="tpop" id="2" x="10" y="40" width="200" height="20"><item>x</item></control>
    <control kind="checkbox" signature="tchk" id="1" x="10" y="70" width="200" height="20" title="Check"/>
    <control kind="radio" signature="trad" id="1" x="10" y="100" width="200" height="20" title="A"/>
    <control kind="radio" signature="trad" id="2" x="10" y="130" width="200" height="20" title="B"/>
    <control kind="edittext" signature="ttxt" id="1" x="10" y="160" width="200" height="20"/>
    <control kind="edittext" signature="ttxt" id="2" x="10" y="190" width="200" height="20"/>
    <control kind="password" signature="tpwd" id="1" x="10" y="220" width="200" height="20"/>
    <control kind="statictext" signature="tlbl" id="1" x="10" y="250" width="200" height="20" text="label"/>
  </window>
  <window name="Child" width="200" height="60">
    <control kind="edittext" signature="cfld" id="1" x="10" y="10" width="180" height="20"/>
  </window>
</nib>
)";

// The preference-store and credential-store root of the whole test program.
inline const std::filesystem::path& FixtureStoreRoot() {
  static const vqtest::TempDir root("controls");
  static const bool configured = [] {
    EXPECT_FALSE(root.path().empty());
    StoresSetRootDirectory(root.path().string());
    CredentialStoreSetBackend(kCredentialBackendVault);
    return true;
  }();
  (void)configured;
  return root.path();
}

// The built bundle, so that localized strings and the message window's definition are there.
inline CFBundleRef FixtureBundle() {
  static CFBundleRef bundle = CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, nullptr);
  return bundle;
}

class TestChild : public CPopupWindowInPanel {
 public:
  TestChild() : CPopupWindowInPanel(nullptr, nullptr, nullptr) {}
};

struct ControlFixture : ::testing::Test {
  PMPrintSession session = nullptr;
  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
  WindowRef childWindow = nullptr;
  CBasePrintPanel pane;
  TestChild child;

  ControlFixture() {
    FixtureStoreRoot();
    FixtureBundle();
    const std::filesystem::path path = FixtureStoreRoot() / "Fixture.nib";
    std::ofstream(path) << kFixtureNib;
    std::string error;
    EXPECT_EQ(CreateNibReferenceWithPath(path.string(), &nib, &error), noErr) << error;
    EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Fixture"), &window), noErr);
    EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Child"), &childWindow), noErr);
    ShowWindow(window);
    session = PMHostCreateSession("Q");
    pane.RunTimeAddNewWindow(&child);
    EXPECT_TRUE(pane.SetCurrentPrinterString(session));
    TakeRecordedEvents();
  }
  ~ControlFixture() override {
    DisposeWindow(childWindow);
    DisposeWindow(window);
    DisposeNibReference(nib);
    PMHostReleaseSession(session);
  }

  ControlRef Screen(const ControlID& id) const {
    ControlRef control = nullptr;
    GetControlByID(window, &id, &control);
    return control;
  }

  // Adds the controls to the pane, binds them to the fixture window and wires their events, as
  // building the pane does.
  void Bind(std::initializer_list<CBaseControl*> controls) {
    for (CBaseControl* control : controls) {
      pane.RunTimeAddNewControl(control);
      EXPECT_TRUE(control->InitializeCtrl(window, nullptr, FixtureBundle(), nullptr));
    }
    pane.SetControlEventHandler();
  }
  // The same for a control of the child window.
  void BindChild(CBaseControl& control) {
    child.RunTimeAddNewControl(&control);
    EXPECT_TRUE(control.InitializeCtrl(childWindow, nullptr, FixtureBundle(), nullptr));
  }

  // What Sync towards the controls does: counts cleared, initial data, preferences or defaults,
  // every value shown, then the passes as if the user had picked them.
  void ShowStoredValues() {
    pane.ResetControlStatus();
    pane.SetUIDataToIniData();
    pane.GetValueFromPreference();
    pane.SetCurrentValueToUI();
  }

  PMTicketRef Ticket() const { return PMHostSessionGetTicket(session); }

  std::vector<PMTicketEntry> TicketEntries() const { return PMHostTicketGetEntries(Ticket()); }
};

// The preference value under key for scope, or "" when there is none.
inline std::string StoredPreference(CFStringRef key, CFStringRef user) {
  CFRef<CFTypeRef> value(CFPreferencesCopyValue(key, kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost));
  if (!value || CFGetTypeID(value.get()) != CFStringGetTypeID()) return "";
  return CFStringGetUTF8(static_cast<CFStringRef>(value.get()));
}
