// The print-type pane built into a dialog from the shipped bundle: the texts its controls take
// from the bundle when they are initialised, and the help page its PPD names.
#include <gtest/gtest.h>
#include <cups/ppd.h>

#include <memory>
#include <string>

#include "bundle/CFBundle.h"
#include "events/EventLog.h"
#include "printtype/PTButtons.h"
#include "printtype/PrintTypePanel.h"
#include "printtype/PrintTypeTables.h"
#include "toolkit/Toolkit.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

class PrintTypePaneBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bundle_.reset(CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, &error));
    ASSERT_TRUE(bundle_) << error;
    ASSERT_TRUE(CFBundleSetPreferredLanguage("en"));
    Rect dialogBounds{100, 100, 600, 800}, paneBounds{40, 10, 100, 610};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &dialogBounds, &dialog_), noErr);
    ASSERT_EQ(CreateUserPaneControl(dialog_, &paneBounds, 0, &pane_), noErr);
  }
  void TearDown() override {
    panel_.reset();
    if (ppd_) ppdClose(ppd_);
    DisposeWindow(dialog_);
    CFBundleSetPreferredLanguage(nullptr);
    TakeRecordedEvents();
  }
  void Build(const std::string& ppdPath) {
    ppd_ = ppdOpenFile(ppdPath.c_str());
    ASSERT_NE(ppd_, nullptr) << ppdPath;
    ppdMarkDefaults(ppd_);
    panel_ = std::make_unique<CPrintTypePanel>();
    ASSERT_EQ(panel_->InitializeUserPane(0, pane_, bundle_.get(), ppd_), 0);
  }
  ControlRef InDialog(const ControlID& id) {
    ControlRef control = nullptr;
    GetControlByID(dialog_, &id, &control);
    return control;
  }
  std::string Text(const ControlID& id) {
    CFStringRef text = nullptr;
    GetControlData(InDialog(id), kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
    CFRef<CFStringRef> owned(text);
    return CFStringGetUTF8(text);
  }
  std::string Title(const ControlID& id) {
    CFRef<CFStringRef> title;
    CopyControlTitleAsCFString(InDialog(id), title.out());
    return CFStringGetUTF8(title.get());
  }
  CPrintTypeWndHelpBtn* HelpButton() {
    return dynamic_cast<CPrintTypeWndHelpBtn*>(panel_->GetPanelControl(&helpButtonCtrlID));
  }

  CFRef<CFBundleRef> bundle_;
  WindowRef dialog_ = nullptr;
  ControlRef pane_ = nullptr;
  ppd_file_t* ppd_ = nullptr;
  std::unique_ptr<CPrintTypePanel> panel_;
};

TEST_F(PrintTypePaneBuildTest, ControlsTakeTheirTextsFromTheBundle) {
  Build(VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd");
  auto version = static_cast<CFStringRef>(
      CFBundleGetValueForInfoDictionaryKey(bundle_.get(), CFSTR("CFBundleShortVersionString")));
  ASSERT_TRUE(version);
  EXPECT_EQ(Text(versionstringSTextCtrlID), "ver." + CFStringGetUTF8(version));

  struct Label {
    const ControlID& id;
    const char* text;
  } labels[] = {
      {printtypeTextCtrlID, "Job Type:"},          {restoredocunameTextCtrlID, "Document Name:"},
      {printTypeUserNameTextCtrlID, "User ID:"},   {printTypePasswordTextCtrlID, "Password:"},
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
  EXPECT_EQ(HelpButton()->GetPageName(), nullptr);
}

#pragma GCC diagnostic pop

}  // namespace
