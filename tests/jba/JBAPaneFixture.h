// The job-accounting pane built into a dialog from the shipped bundle, with a user who
// acknowledges every message window, and the login name and group database of the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "credentials/CredentialStore.h"
#include "events/EventLog.h"
#include "jba/JobAuthenticationPanel.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"
#include "support/Events.h"
#include "support/PaneDialog.h"
#include "support/TempDir.h"
#include "system/SystemSeams.h"
#include "toolkit/Toolkit.h"

// Presses the OK button of whatever message window is in front, as a person acknowledging it.
class AcknowledgeMessages : public UserActionSource {
 public:
  OSStatus PerformNextAction() override {
    const ControlID ok{FourCC("ok  "), 1};
    ControlRef button = nullptr;
    if (GetControlByID(FrontWindow(), &ok, &button) != noErr) return userActionsExhaustedErr;
    return UserClickControl(button);
  }
};

struct JBAPaneFixture : ::testing::Test {
  // The user who runs the dialog, and whether the administrators' group lists them.
  void SetUser(const std::string& login, bool administrator) {
    SystemSeams seams;
    seams.loginName = [login] { return std::optional<std::string>(login); };
    seams.lookupUser = [this, login](const std::string& name) -> std::optional<SystemUser> {
      ++userLookups_;
      if (name != login) return std::nullopt;
      return SystemUser{login, 1001, 1001};
    };
    seams.lookupGroup = [login, administrator](const std::string& name) -> std::optional<SystemGroup> {
      SystemGroup group{name, 50, {}};
      if (administrator) group.members.push_back(login);
      return group;
    };
    seams.groupsOfUser = [](const SystemUser& user) { return std::vector<gid_t>{user.primaryGroup}; };
    SetSystemSeams(std::move(seams));
  }

  void SetUp() override {
    SetUser("carol", false);
    ASSERT_FALSE(stores_.path().empty());
    StoresSetRootDirectory(stores_.path().string());
    CredentialStoreSetBackend(kCredentialBackendVault);
    session_ = PMHostCreateSession("Q");
    ASSERT_NO_FATAL_FAILURE(dialog_.Open());
    ASSERT_NO_FATAL_FAILURE(dialog_.OpenPPD(VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd"));
    previous_ = SetUserActionSource(&user_);
  }
  void TearDown() override {
    panel_.reset();
    SetUserActionSource(previous_);
    dialog_.Close();
    PMHostReleaseSession(session_);
    ResetSystemSeams();
    TakeRecordedEvents();
  }

  // Constructs the pane (so the login name is read now) and builds it into the dialog.
  void Build() {
    panel_ = std::make_unique<CJobAuthenticationPanel>();
    ASSERT_EQ(panel_->InitializeUserPane(0, dialog_.pane(), dialog_.bundle(), dialog_.ppd()), 0);
    ASSERT_TRUE(panel_->SetCurrentPrinterString(session_));
    ShowWindow(dialog_.window());
    TakeRecordedEvents();
  }

  // What Sync towards the controls does: counts cleared, initial data, stored values or
  // defaults, every value shown with its constraint passes.
  void ShowStoredValues() {
    panel_->ResetControlStatus();
    panel_->SetUIDataToIniData();
    panel_->GetValueFromPreference();
    panel_->SetCurrentValueToUI();
  }

  CBaseControl* Control(const ControlID& id) const { return panel_->GetPanelControl(&id); }

  void SetScreenText(const ControlID& id, const std::string& utf8, OSType tag) {
    CFRef<CFStringRef> text(CFStringCreateWithUTF8(utf8));
    CFStringRef value = text.get();
    ASSERT_EQ(SetControlData(Control(id)->GetControlRef(), kControlEditTextPart, tag, sizeof value, &value), noErr);
  }
  std::string ScreenText(const ControlID& id) { return vqtest::PaneDialog::EditText(Control(id)->GetControlRef()); }
  // The message keys shown since the last call.
  static std::vector<std::string> Messages() {
    std::vector<std::string> keys;
    for (const vqtest::EventJSON& event : vqtest::TakeEventsAsJSON())
      if (event["event"] == "message") keys.push_back(event["key"].get<std::string>());
    return keys;
  }

  // How often the user database was asked for a user.
  int userLookups_ = 0;
  vqtest::TempDir stores_{"jba"};
  PMPrintSession session_ = nullptr;
  vqtest::PaneDialog dialog_;
  std::unique_ptr<CJobAuthenticationPanel> panel_;
  AcknowledgeMessages user_;
  UserActionSource* previous_ = nullptr;
};
