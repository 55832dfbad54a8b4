// The pane's shipped resources against its tables: every control the tables name is in the
// interface definition, of the kind its class drives, inside the pane's container; every key the
// pane looks up has a text in each language the bundle ships.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bundle/StringsFile.h"
#include "printtype/PrintTypeTables.h"
#include "support/ShippedTable.h"
#include "toolkit/Controls.h"
#include "toolkit/Nib.h"
#include "toolkit/Windows.h"

namespace {

// Loads the shipped nib and strings files and holds them against the pane's constant tables,
// without building the pane itself. The first test opens the nib's window and looks up each
// control by ID, checking its kind and its place in the container. The second gathers the text
// keys, partly from the tables, and looks each one up in every listed language's parsed strings
// file. The last hands the whole control table to a shared checker. The tests share this path and
// no other state, so they can run in any order.
const std::string kNib = VQPDE_BUNDLE_DIR "/Contents/Resources/VQPrintType_Printer00.nib";

// Holds a nib reference and a window made from it for one test. A constructor cannot use ASSERT,
// which returns from the function, so failures here are only recorded and the test must check
// window itself before using it.
struct NibWindow {
  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
  NibWindow() {
    std::string error;
    EXPECT_EQ(CreateNibReferenceWithPath(kNib, &nib, &error), noErr) << error;
    EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Window"), &window), noErr);
  }
  // The window goes first, then the nib reference it was made from. window is null when creation
  // failed, hence the test before disposing of it.
  ~NibWindow() {
    if (window) DisposeWindow(window);
    DisposeNibReference(nib);
  }
};

TEST(PrintTypeResourcesTest, EveryControlUnderItsIDAndKindInsideTheContainer) {
  struct Case {
    const ControlID& id;
    OSType kind;
  } cases[] = {
      {versionstringSTextCtrlID, kControlKindStaticText},
      {printtypeTextCtrlID, kControlKindStaticText},
      {restoredocunameTextCtrlID, kControlKindStaticText},
      {printTypeListCtrlID, kControlKindPopupButton},
      {printTypeUserNameCtrlID, kControlKindEditText},
      {documentNameListCtrlID, kControlKindPopupButton},
      {documentNameCtrlID, kControlKindEditText},
      {printTypePasswordCtrlID, kControlKindPasswordText},
      {restoreButtonCtrlID, kControlKindPushButton},
      {printTypeGroupBoxID, kControlKindGroupBox},
      {printTypeUserNameTextCtrlID, kControlKindStaticText},
      {printTypePasswordTextCtrlID, kControlKindStaticText},
      {documentNameTextCtrlID, kControlKindStaticText},
      {helpButtonCtrlID, kControlKindPushButton},
  };
  NibWindow w;
  // Stops here if the nib or its window could not be opened; the lookups below need a real window.
  ASSERT_TRUE(w.window);
  const ControlID containerID = {FourCC("joup"), 1};
  ControlRef container = nullptr;
  ASSERT_EQ(GetControlByID(w.window, &containerID, &container), noErr);
  Rect bounds;
  GetControlBounds(container, &bounds);
  // The container's height as laid out in the nib, bottom minus top; moving the container leaves
  // it unchanged, resizing it does not.
  EXPECT_EQ(bounds.bottom - bounds.top, 270);

  for (const Case& c : cases) {
    const std::string name = FormatControlID(c.id);
    ControlRef control = nullptr;
    // Ends the whole test at the first missing control, because the checks after it would work on
    // a null reference.
    ASSERT_EQ(GetControlByID(w.window, &c.id, &control), noErr) << name;
    ControlKind kind{};
    GetControlKind(control, &kind);
    EXPECT_EQ(kind.kind, c.kind) << name;
    // Climbs from the control towards the window's root. The loop ends either at the container,
    // which is the passing case, or at null once there is no parent left, so the comparison below
    // tells the two apart.
    ControlRef parent = control;
    while (parent && parent != container) {
      ControlRef up = nullptr;
      // A failed lookup means the top of the hierarchy; null ends the loop instead of leaving
      // parent where it was.
      if (GetSuperControl(parent, &up) != noErr) up = nullptr;
      parent = up;
    }
    EXPECT_EQ(parent, container) << name << " lies outside the pane's container";
    EXPECT_TRUE(IsControlActive(control) && IsControlVisible(control)) << name;
  }
}

TEST(PrintTypeResourcesTest, EveryKeyTranslatedInEachLanguage) {
  std::vector<CFStringRef> keys = {CFSTR("PDE Title"),
                                   CFSTR("Help Viewer Title for Job Accounting"),
                                   CFSTR("Print Type Group Control Title"),
                                   CFSTR("Print Type List"),
                                   CFSTR("Print Type User Name Text"),
                                   CFSTR("Password Text"),
                                   CFSTR("Retrieve Document Name List"),
                                   CFSTR("Document Name Text"),
                                   CFSTR("Restore Button Title"),
                                   CFSTR("Help Button Title"),
                                   CFSTR("PDE Menu Summary"),
                                   CFSTR("User ID"),
                                   CFSTR("Retrieve Document Name"),
                                   CFSTR("Document Name"),
                                   CFSTR("Password"),
                                   CFSTR("Message42"),
                                   printTypeUserNameFilterData.messageKey,
                                   documentNameFilterData.messageKey,
                                   printTypePasswordFilterData.messageKey};
  // Each menuKeys array ends with a null pointer. Taking the keys from the tables means an item
  // added there is checked here without touching this test.
  for (const ListPopupIniData* list : {&printTypeListIniData, &documentNameListIniData})
    for (const CFStringRef* key = list->menuKeys; *key; ++key) keys.push_back(*key);

  // Each language's own table: a lookup would fall back to English and hide a missing entry.
  for (const char* lang : {"en", "ja"}) {
    std::ifstream in(std::string(VQPDE_BUNDLE_DIR "/Contents/Resources/") + lang + ".lproj/Localizable.strings",
                     std::ios::binary);
    ASSERT_TRUE(in) << lang;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A new table for each language, so an English entry can never stand in for a missing Japanese
    // one.
    StringsTable table;
    std::string error;
    ASSERT_TRUE(ParseStringsFile(bytes, table, &error)) << lang << ": " << error;
    for (CFStringRef key : keys) {
      auto entry = table.find(CFStringGetUTF16(key));
      // An entry that exists but is empty fails too, since it would show as a blank label.
      EXPECT_TRUE(entry != table.end() && !entry->second.empty())
          << lang << ": no text for \"" << CFStringGetUTF8(key) << "\"";
    }
  }
}

TEST(PrintTypeResourcesTest, EveryRowOfTheTableIsShipped) {
  vqtest::ExpectTableShipped(printTypeControlTable, VQPDE_BUNDLE_DIR, "VQPrintType_Printer00", CFSTR("Window"),
                             &printTypePaneDescription.containerID);
}

}  // namespace
