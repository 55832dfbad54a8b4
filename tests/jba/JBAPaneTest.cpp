// The job-accounting pane's own decisions: who may change the account mode, which window's
// details the summary and the print-time prompt follow, what a prompt that ends without OK
// decides, that one child window's failure does not leave the others unbound, and that a child
// window bound only when first needed gives what one bound with the pane gives.
#include <map>

#include "JBAPaneFixture.h"
#include "controls/ChoiceValue.h"
#include "jba/JBAInfoWindow.h"
#include "jba/JBAInfoWindowTables.h"
#include "jba/JBAInputWindow.h"
#include "jba/JBAInputWindowTables.h"
#include "jba/JBAListCtrl.h"
#include "jba/JBAPanelTables.h"
#include "prefs/CFPreferences.h"

namespace {

std::vector<std::string> Strings(CFArrayRef array) {
  std::vector<std::string> texts;
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
    texts.push_back(CFStringGetUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
  return texts;
}

class JBAPaneTest : public JBAPaneFixture {
 protected:
  // The account mode as its popup stores it: 1 all users, 2 each user's own.
  void StoreMode(const char* item) {
    ASSERT_TRUE(Control(jbaMngTypeLboxID)->ConvertFromPreferenceString(item));
    panel_->SetCurrentValueToUI();
  }
  void StoreChoice(const ControlID& id, const char* value) {
    ASSERT_TRUE(Control(id)->ConvertFromPreferenceString(value));
  }
  // A stored item outside the menu, which a remembered value can no longer bring in: set in code.
  void ForceChoice(const ControlID& id, std::int32_t item) {
    auto* stored = static_cast<std::int32_t*>(Control(id)->GetValueFromControl());
    ASSERT_NE(stored, nullptr);
    *stored = item;
  }
  std::vector<std::string> SummaryTitles(std::vector<std::string>* values = nullptr) {
    CFRef<CFMutableArrayRef> titles(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
    CFRef<CFMutableArrayRef> texts(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
    panel_->GetSummaryText(titles.get(), texts.get());
    if (values) *values = Strings(texts.get());
    return Strings(titles.get());
  }
  bool Active(const ControlID& id) { return IsControlActive(Control(id)->GetControlRef()); }
};

TEST_F(JBAPaneTest, OnlyAnAdministratorMayChangeTheAccountMode) {
  for (bool administrator : {false, true}) {
    SCOPED_TRACE(administrator);
    SetUser("carol", administrator);
    userLookups_ = 0;
    Build();
    ShowStoredValues();
    // Out of reach until the dialog brings the pane to the front; nobody was looked up for it.
    EXPECT_TRUE(Active(jbaMngTypeLboxID));
    EXPECT_EQ(userLookups_, 0);
    panel_->Open(0);
    EXPECT_EQ(Active(jbaMngTypeLboxID), administrator);
    EXPECT_GT(userLookups_, 0);
    ShowStoredValues();  // a later Sync keeps the lock
    EXPECT_EQ(Active(jbaMngTypeLboxID), administrator);
    ControlRef popup = Control(jbaMngTypeLboxID)->GetControlRef();
    // The administrator picks all users; the popup stays usable for them only.
    if (administrator) {
      ASSERT_EQ(UserPickPopupItem(popup, 1), noErr);
      EXPECT_EQ(panel_->getAccountMode(), 0);
      EXPECT_TRUE(Active(jbaMngTypeLboxID));
    } else {
      EXPECT_EQ(UserPickPopupItem(popup, 1), userActionIgnoredErr);
      EXPECT_EQ(panel_->getAccountMode(), 1);
    }
  }
}

TEST_F(JBAPaneTest, TheAdministratorWindowIsLockedForOthersWhileAllUsersShareIt) {
  // Everything but OK, Cancel and help, so that such a user can look and leave.
  std::vector<const ControlID*> locked, usable;
  for (const ControlRow& row : jbaAdminWindowTables.table.Rows()) {
    const bool leaves = row.id->signature == FourCC("aiob") || row.id->signature == FourCC("aicb") ||
                        row.id->signature == FourCC("aihb");
    (leaves ? usable : locked).push_back(row.id);
  }
  ASSERT_EQ(usable.size(), 3u);
  // Disable counts of the locked controls at each of two showings: the lock is applied at each
  // showing, and a window loaded anew starts from the stored values' own disables.
  std::map<bool, std::vector<std::int32_t>> counts;
  for (bool administrator : {false, true}) {
    SCOPED_TRACE(administrator);
    SetUser("carol", administrator);
    Build();
    ShowStoredValues();
    StoreMode("1");
    ASSERT_EQ(panel_->getAccountMode(), 0);
    for (int showing = 0; showing < 2; ++showing) {
      panel_->GetInfoAdminWindow()->ActivateWindow();
      for (const ControlID* id : locked) counts[administrator].push_back(Control(*id)->GetDisableCount());
      for (const ControlID* id : usable) EXPECT_EQ(Control(*id)->GetDisableCount(), 0) << FormatControlID(*id);
      panel_->GetInfoAdminWindow()->DeactivateWindow();
    }
  }
  for (std::size_t i = 0; i < counts[true].size(); ++i)
    EXPECT_EQ(counts[false][i], counts[true][i] + 1) << FormatControlID(*locked[i % locked.size()]);
}

TEST_F(JBAPaneTest, SummaryAndPromptFollowTheWindowOfTheAccountMode) {
  Build();
  ShowStoredValues();
  StoreChoice(jbaUserWindowTables.jobInfoRadio, "0");  // the user's window asks at print
  StoreChoice(jbaUserWindowTables.jobInputRadio, "1");
  std::vector<std::string> values;
  EXPECT_EQ(SummaryTitles(&values), (std::vector<std::string>{"Account Mode", "User Details"}));
  EXPECT_EQ(values, (std::vector<std::string>{"Each user's own settings", "Enter the user details when printing"}));
  EXPECT_TRUE(panel_->getbInputWndVisible());

  StoreMode("1");
  EXPECT_FALSE(panel_->getbInputWndVisible());
  EXPECT_EQ(SummaryTitles(&values),
            (std::vector<std::string>{"Account Mode", "User Details", "User ID From", "User ID", "Password"}));
  EXPECT_EQ(values[0], "One set of settings for all users, kept by an administrator");
  StoreChoice(jbaAdminWindowTables.jobInputRadio, "1");
  StoreChoice(jbaAdminWindowTables.jobInfoRadio, "0");
  EXPECT_TRUE(panel_->getbInputWndVisible());
}

TEST_F(JBAPaneTest, NoSummaryLineReadsPastItsItemList) {
  Build();
  ShowStoredValues();
  ForceChoice(jbaUserWindowTables.userIDList, 7);
  const auto titles = SummaryTitles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "User ID From"), 0);

  const CFStringRef keys[] = {CFSTR("one"), CFSTR("two"), nullptr};
  EXPECT_EQ(MenuKeyAt(keys, 1), keys[0]);
  EXPECT_EQ(MenuKeyAt(keys, 2), keys[1]);
  for (std::int32_t item : {0, -1, 3, 1000}) EXPECT_EQ(MenuKeyAt(keys, item), nullptr) << item;
  EXPECT_EQ(MenuKeyAt(nullptr, 1), nullptr);
}

TEST_F(JBAPaneTest, APromptThatEndsWithoutOKStopsPrinting) {
  Build();
  ShowStoredValues();
  EXPECT_TRUE(panel_->OnClickPrintCommand());  // no prompt due: printing goes on

  StoreChoice(jbaUserWindowTables.jobInfoRadio, "0");
  StoreChoice(jbaUserWindowTables.jobInputRadio, "1");
  // The user here only acknowledges messages: the prompt's loop ends without OK or Cancel.
  EXPECT_FALSE(panel_->OnClickPrintCommand());
  TakeModalLoopFailure(nullptr);
  EXPECT_EQ(panel_->GetInputWindow()->GetWindow(), nullptr);  // put away again
}

TEST_F(JBAPaneTest, AWindowThatFailsDoesNotLeaveTheLaterOnesUnbound) {
  panel_ = std::make_unique<CJobAuthenticationPanel>();
  // Without its window the user window can neither bind nor take its title.
  panel_->GetInfoWindow()->ReleaseWindow();
  ASSERT_EQ(panel_->InitializeUserPane(0, dialog_.pane(), dialog_.bundle(), dialog_.ppd()), 0);
  EXPECT_NE(panel_->GetInfoWindow()->InitializeUserPane(0, dialog_.pane(), dialog_.bundle(), dialog_.ppd()), 0);
  EXPECT_EQ(Control(jbaUserWindowTables.userIDField)->GetControlRef(), nullptr);
  EXPECT_NE(Control(jbaAdminWindowTables.userIDField)->GetControlRef(), nullptr);
  EXPECT_NE(Control(jbaInputWndUserIDEtxtID)->GetControlRef(), nullptr);
}

// --- Child windows bound when first needed -------------------------------------------------------

std::size_t LoadedWindows() {
  std::size_t count = 0;
  for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) ++count;
  return count;
}

// Every table of the pane, with the rows that keep a value in the stores.
std::vector<const ControlRow*> StoredRows() {
  std::vector<const ControlRow*> rows;
  for (const ControlTable* table :
       {&jbaPaneControlTable, &jbaUserWindowTables.table, &jbaAdminWindowTables.table, &jbaInputWndControlTable})
    for (const ControlRow& row : table->Rows())
      if (row.accessInfo && row.accessInfo->prefKey && row.id) rows.push_back(&row);
  return rows;
}

// What a print takes from the pane: the ticket, the summary and what the stores are given.
struct PrintOutcome {
  std::vector<std::pair<std::string, std::string>> ticket;
  std::vector<std::string> summary;
  std::map<std::string, std::string> stored;
  bool operator==(const PrintOutcome&) const = default;
};

struct StoredCase {
  const char* name;
  // Remembered before the print. The windows' IDs are read when the case runs: their tables are
  // another file's statics.
  std::vector<std::pair<const ControlID& (*)(), const char*>> values;
};

class LateBindingTest : public JBAPaneTest, public ::testing::WithParamInterface<StoredCase> {
 protected:
  CFMutableStringRef KeyOf(const ControlRow& row) {
    CFMutableStringRef key = nullptr;
    EXPECT_TRUE(CreateKeyWithCurrentPrinter(row.accessInfo->prefKey, panel_->GetCurrentPrinterString(), &key));
    return key;
  }
  // Takes the pane's values out of the stores, so that what the print writes is all they hold.
  void ForgetStored() {
    for (const ControlRow* row : StoredRows()) {
      CFRef<CFMutableStringRef> key(KeyOf(*row));
      const CFStringRef user = PreferenceUserOf(row->accessInfo->scope);
      CredentialStoreRemoveText(key.get(), user);
      CFPreferencesSetValue(key.get(), nullptr, kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost);
      CFPreferencesSynchronize(kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost);
    }
  }
  std::map<std::string, std::string> Stored() {
    std::map<std::string, std::string> stored;
    for (const ControlRow* row : StoredRows()) {
      CFRef<CFMutableStringRef> key(KeyOf(*row));
      const CFStringRef user = PreferenceUserOf(row->accessInfo->scope);
      CFRef<CFTypeRef> value(row->secret ? CredentialStoreCopyText(key.get(), user)
                                         : CFPreferencesCopyValue(key.get(), kCFPreferencesAnyApplication, user,
                                                                  kCFPreferencesCurrentHost));
      if (value && CFGetTypeID(value.get()) == CFStringGetTypeID())
        stored[CFStringGetUTF8(key.get())] = CFStringGetUTF8(static_cast<CFStringRef>(value.get()));
    }
    return stored;
  }
  // The case's values remembered, as an earlier dialog leaves them.
  void Remember(const StoredCase& c) {
    Build();
    ShowStoredValues();
    ForgetStored();
    for (const auto& [id, value] : c.values) StoreChoice(id(), value);
    ASSERT_EQ(panel_->SetValueToPreference(), 0);
    panel_.reset();
  }
  // A dialog on the remembered values that prints without showing a window: the ticket and the
  // stores as the pane's Sync writes them, then the summary.
  PrintOutcome Print(bool bindWithThePane) {
    PrintOutcome outcome;
    const std::size_t before = LoadedWindows();
    Build();
    if (bindWithThePane)
      for (CPopupWindowInPanel* window : std::initializer_list<CPopupWindowInPanel*>{
               panel_->GetInfoWindow(), panel_->GetInfoAdminWindow(), panel_->GetInputWindow()})
        window->Bind();
    ShowStoredValues();
    // The dialog's window itself is loaded; the pane's children only when asked to be.
    EXPECT_EQ(LoadedWindows() - before, bindWithThePane ? 3u : 0u);
    EXPECT_TRUE(panel_->OnClickPrintCommand());
    panel_->SetValueFromUIToControl();
    EXPECT_TRUE(panel_->ReleaseChildWindow());
    ForgetStored();
    EXPECT_EQ(panel_->SetValueToPreference(), 0);
    outcome.stored = Stored();
    PMPrintSession printed = PMHostCreateSession("Q");
    PMTicketRef ticket = PMHostSessionGetTicket(printed);
    panel_->SetValueToTicket(ticket, false);
    for (const PMTicketEntry& entry : PMHostTicketGetEntries(ticket))
      outcome.ticket.emplace_back(entry.key, entry.value);
    PMHostReleaseSession(printed);
    std::vector<std::string> values;
    outcome.summary = SummaryTitles(&values);
    outcome.summary.insert(outcome.summary.end(), values.begin(), values.end());
    panel_.reset();
    return outcome;
  }
};

TEST_P(LateBindingTest, APrintThatShowsNoWindowTakesTheSameValues) {
  SetUser("carol", true);  // who may keep the values shared by all users too
  ASSERT_NO_FATAL_FAILURE(Remember(GetParam()));
  const PrintOutcome bound = Print(true);
  const PrintOutcome late = Print(false);
  EXPECT_FALSE(bound.ticket.empty());
  EXPECT_FALSE(bound.stored.empty());
  EXPECT_EQ(late.ticket, bound.ticket);
  EXPECT_EQ(late.summary, bound.summary);
  EXPECT_EQ(late.stored, bound.stored);
}

const ControlID& Mode() { return jbaMngTypeLboxID; }
const ControlID& UserJobInfo() { return jbaUserWindowTables.jobInfoRadio; }
const ControlID& UserJobInput() { return jbaUserWindowTables.jobInputRadio; }
const ControlID& UserIDFrom() { return jbaUserWindowTables.userIDList; }
const ControlID& UserID() { return jbaUserWindowTables.userIDField; }
const ControlID& UserPassword() { return jbaUserWindowTables.passwordField; }
const ControlID& AdminIDFrom() { return jbaAdminWindowTables.userIDList; }
const ControlID& AdminID() { return jbaAdminWindowTables.userIDField; }
const ControlID& AdminPassword() { return jbaAdminWindowTables.passwordField; }
const ControlID& PromptUserID() { return jbaInputWndUserIDEtxtID; }

const StoredCase kStoredCases[] = {
    {"defaults", {}},
    {"eachUserTypedID",
     {{Mode, "2"},
      {UserJobInfo, "1"},
      {UserJobInput, "0"},
      {UserIDFrom, "2"},
      {UserID, "acct4711"},
      {UserPassword, "1234"}}},
    {"eachUserLoginName", {{Mode, "2"}, {UserIDFrom, "1"}}},
    {"allUsersTypedID", {{Mode, "1"}, {AdminIDFrom, "2"}, {AdminID, "shared"}, {AdminPassword, "9876"}}},
    {"promptRemembersItsLastEntry", {{PromptUserID, "lastuser"}}},
};

INSTANTIATE_TEST_SUITE_P(Stored, LateBindingTest, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
