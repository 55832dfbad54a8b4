// The print-type pane built into a dialog from the shipped bundle: the texts its controls take
// from the bundle when they are initialised, the help page its PPD names, and what a typed key
// costs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bundle/CFBundle.h"
#include "events/EventLog.h"
#include "printtype/PTButtons.h"
#include "printtype/PrintTypePanel.h"
#include "printtype/PrintTypeTables.h"
#include "support/PaneDialog.h"
#include "toolkit/Toolkit.h"
#include "toolkit/UserActions.h"

// Heap allocations are counted through operator new, which the toolkit's and the pane's own code
// use for everything they allocate.
namespace {
// Builds a dialog with a user pane, lets a panel fill that pane from the bundle and a PPD, and
// reads the resulting controls back through the toolkit. SetUp stops short of the panel, so each
// test calls Build with its own PPD before it looks anything up. Controls are found by ID in the
// dialog, except the help button, which comes from the panel because its class is needed. The last
// test reads this counter before and after typing, and the replaced operator new raises it.
long newCalls = 0;
}  // namespace

// malloc(0) may return null, which would look like exhausted memory here, so a zero size asks for
// one byte. The default new[] calls this operator too, so arrays are counted as well.
void* operator new(std::size_t size) {
  ++newCalls;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// What malloc gave must go back through free. The sized form is replaced along with this one
// because the compiler may call either.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class PrintTypePaneBuildTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(dialog_.Open()); }
  void TearDown() override {
    panel_.reset();
    dialog_.Close();
    TakeRecordedEvents();
  }
  void Build(const std::string& ppdPath) {
    ASSERT_NO_FATAL_FAILURE(dialog_.OpenPPD(ppdPath));
    panel_ = std::make_unique<CPrintTypePanel>();
    ASSERT_EQ(panel_->InitializeUserPane(0, dialog_.pane(), dialog_.bundle(), dialog_.ppd()), 0);
  }
  ControlRef InDialog(const ControlID& id) { return dialog_.InDialog(id); }
  std::string Text(const ControlID& id) { return vqtest::PaneDialog::EditText(InDialog(id)); }
  std::string Title(const ControlID& id) { return vqtest::PaneDialog::Title(InDialog(id)); }
  CPrintTypeWndHelpBtn* HelpButton() {
    return dynamic_cast<CPrintTypeWndHelpBtn*>(panel_->GetPanelControl(&helpButtonCtrlID));
  }

  vqtest::PaneDialog dialog_;
  std::unique_ptr<CPrintTypePanel> panel_;
};

TEST_F(PrintTypePaneBuildTest, ControlsTakeTheirTextsFromTheBundle) {
  Build(VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd");
  auto version = static_cast<CFStringRef>(
      CFBundleGetValueForInfoDictionaryKey(dialog_.bundle(), CFSTR("CFBundleShortVersionString")));
  ASSERT_TRUE(version);
  EXPECT_EQ(Text(versionstringSTextCtrlID), "ver." + CFStringGetUTF8(version));

  struct Label {
    const ControlID& id;
    const char* text;
  } labels[] = {
      {printtypeTextCtrlID, "Job Type:"},        {restoredocunameTextCtrlID, "Document Name:"},
      {printTypeUserNameTextCtrlID, "User ID:"}, {printTypePasswordTextCtrlID, "Password:"},
      {documentNameTextCtrlID, "Name:"},
  };
  for (const Label& label : labels) EXPECT_EQ(Text(label.id), label.text) << FormatControlID(label.id);
  EXPECT_EQ(Title(printTypeGroupBoxID), "Secure and Sample Print");
  EXPECT_EQ(Title(restoreButtonCtrlID), "Restore Defaults");

  MenuRef menu = GetControlPopupMenuHandle(InDialog(printTypeListCtrlID));
  ASSERT_EQ(CountMenuItems(menu), 3);
  const char* items[] = {"Normal Print", "Secure Print", "Sample Print"};
  for (MenuItemIndex i = 1; i <= 3; ++i) {
    CFRef<CFStringRef> item;
    CopyMenuItemTextAsCFString(menu, i, item.out());
    EXPECT_EQ(CFStringGetUTF8(item.get()), items[i - 1]);
  }
}

TEST_F(PrintTypePaneBuildTest, HelpPageFollowsThePPDsResourceSet) {
  Build(VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd");
  ASSERT_TRUE(HelpButton());
  EXPECT_EQ(CFStringGetUTF8(HelpButton()->GetPageName()), "SelectJobType_Standard.htm");
}

TEST_F(PrintTypePaneBuildTest, PPDWithoutTheResourceSetGivesNoHelpPage) {
  Build(VQPDE_SOURCE_DIR "/tests/scenarios/cases/NoResourceSet.ppd");
  ASSERT_TRUE(HelpButton());
  // No page means a null name rather than an empty string, so the pointer itself is compared.
  EXPECT_EQ(HelpButton()->GetPageName(), nullptr);
}

// A typed key, taken or refused, costs no heap memory: the key filter, the toolkit's edit and the
// beep it records.
TEST_F(PrintTypePaneBuildTest, TakenAndRefusedKeysAllocateNothing) {
  Build(VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd");
  ShowWindow(dialog_.window());
  ASSERT_EQ(UserPickPopupItem(InDialog(printTypeListCtrlID), 2), noErr);
  ASSERT_EQ(UserPickPopupItem(InDialog(documentNameListCtrlID), 2), noErr);
  ControlRef documentName = InDialog(documentNameCtrlID), userID = InDialog(printTypeUserNameCtrlID);
  ASSERT_TRUE(documentName && userID);
  auto typing = [](ControlRef field, const std::string& text) {
    const long before = newCalls;
    EXPECT_EQ(UserTypeText(field, text), noErr);
    return newCalls - before;
  };
  std::string takenAndErased;
  for (int i = 0; i < 64; ++i) takenAndErased += "y\b";

  // The first round may grow the field's text and start the beep's event; the second is the
  // cost of the keys themselves.
  typing(documentName, "Budget Q3xx");
  typing(documentName, takenAndErased);
  EXPECT_EQ(typing(documentName, takenAndErased), 0) << "keys the field takes, into 11 characters";

  typing(userID, "alicebob");
  typing(userID, std::string(64, 'z'));
  EXPECT_EQ(typing(userID, std::string(64, 'z')), 0) << "keys a full field refuses";
  const std::vector<RecordedEvent> events = TakeRecordedEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_STREQ(events.back().kind, "beep");
  EXPECT_EQ(events.back().count, 128);
}

}  // namespace
