// The job-accounting pane's shipped resources as a person meets them: every control the pane and
// its windows drive is in the interface definition under its ID and kind, lies inside its window,
// covers no other control that can be shown at the same time, and each window answers Return and
// Escape; every key the pane looks up has a text in each language; each help button finds its page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bundle/StringsFile.h"
#include "controls/BaseButton.h"
#include "controls/ListControl.h"
#include "controls/RadioButton.h"
#include "controls/StaticTextControl.h"
#include "controls/TextEditControl.h"
#include "controls/TextLabel.h"
#include "core/CFString.h"
#include "jba/JBAInfoWindowTables.h"
#include "jba/JBAInputWindowTables.h"
#include "jba/JBAPanelTables.h"
#include "support/ShippedTable.h"
#include "toolkit/Controls.h"
#include "toolkit/Nib.h"
#include "toolkit/Windows.h"

namespace {

const std::string kResources = VQPDE_BUNDLE_DIR "/Contents/Resources/";

struct Expected {
  ControlID id;
  OSType kind;
};

std::string Name(const ControlID& id) { return FormatControlID(id); }

// The kind of screen control a row's class drives; a password field is the row that writes
// scrambled.
OSType KindOf(const ControlRow& row) {
  std::unique_ptr<CBaseControl> control(row.make(row));
  if (dynamic_cast<CBaseButton*>(control.get())) return kControlKindPushButton;
  if (dynamic_cast<CListControl*>(control.get())) return kControlKindPopupButton;
  if (dynamic_cast<CRadioButton*>(control.get())) return kControlKindRadioButton;
  if (dynamic_cast<CTextLabel*>(control.get()) || dynamic_cast<CStaticTextControl*>(control.get()))
    return kControlKindStaticText;
  if (dynamic_cast<CTextEditControl*>(control.get()))
    return row.secret ? kControlKindPasswordText : kControlKindEditText;
  ADD_FAILURE() << Name(*row.id) << ": no screen control kind for its class";
  return 0;
}

// Every control a table drives, in the table's order.
std::vector<Expected> FromTable(const ControlTable& table) {
  std::vector<Expected> controls;
  for (const ControlRow& row : table.Rows()) controls.push_back({*row.id, KindOf(row)});
  return controls;
}

ControlID ID(const char (&signature)[5], std::int32_t id) { return {FourCC(signature), id}; }

std::string WindowName(CFStringRef window) { return CFStringGetUTF8(window); }

struct WindowCase {
  CFStringRef window;
  std::vector<Expected> controls;
  // The window's default (Return) and cancel (Escape) buttons; none when the signature is 0.
  ControlID ok, cancel;
  // Controls that share a place because one of them is always hidden.
  std::vector<std::pair<std::int32_t, std::int32_t>> alternates;
  friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << WindowName(c.window); }
};

std::vector<WindowCase> Windows() {
  std::vector<Expected> pane = FromTable(jbaPaneControlTable);
  pane.insert(pane.begin(), {jbaPaneDescription.containerID, kControlKindUserPane});
  return {
      {jbaPaneDescription.windowName, pane, {}, {}, {}},
      {jbaUserWindowTables.windowName,
       FromTable(jbaUserWindowTables.table),
       ID("aiob", 211),
       ID("aicb", 212),
       {{302, 307}}},
      {jbaAdminWindowTables.windowName,
       FromTable(jbaAdminWindowTables.table),
       ID("aiob", 1211),
       ID("aicb", 1212),
       {{1302, 1307}}},
      {CFSTR("UserInput"), FromTable(jbaInputWndControlTable), ID("aiob", 601), ID("aicb", 602), {}},
      // The message window, the panel's own.
      {CFSTR("About"),
       {{ID("mste", 600), kControlKindStaticText}, {ID("ok  ", 1), kControlKindPushButton}},
       ID("ok  ", 1),
       {},
       {}},
  };
}

// Bounds in the window's content area: each control's bounds are relative to its parent control.
Rect InWindow(ControlRef control) {
  Rect r;
  GetControlBounds(control, &r);
  ControlRef parent = nullptr;
  while (GetSuperControl(control, &parent) == noErr && parent) {
    ControlRef up = nullptr;
    if (GetSuperControl(parent, &up) != noErr || !up) break;  // the root control is the content area
    Rect p;
    GetControlBounds(parent, &p);
    r = Rect{std::int16_t(r.top + p.top), std::int16_t(r.left + p.left), std::int16_t(r.bottom + p.top),
             std::int16_t(r.right + p.left)};
    control = parent;
  }
  return r;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class JBAInterfaceDefinitionTest : public ::testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_EQ(CreateNibReferenceWithPath(kResources + "VQPrintJBA_Printer01.nib", &nib_, &error), noErr) << error;
    ASSERT_EQ(CreateWindowFromNib(nib_, GetParam().window, &window_), noErr) << WindowName(GetParam().window);
  }
  void TearDown() override {
    if (window_) DisposeWindow(window_);
    DisposeNibReference(nib_);
  }
  IBNibRef nib_ = nullptr;
  WindowRef window_ = nullptr;
};

TEST_P(JBAInterfaceDefinitionTest, ControlsInPlaceAndButtonsAnswerReturnAndEscape) {
  const WindowCase& w = GetParam();
  Rect frame;
  ASSERT_EQ(GetWindowBounds(window_, &frame), noErr);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;

  std::vector<std::pair<const Expected*, Rect>> placed;
  for (const Expected& e : w.controls) {
    ControlRef control = nullptr;
    ASSERT_EQ(GetControlByID(window_, &e.id, &control), noErr) << Name(e.id);
    ControlKind kind{};
    GetControlKind(control, &kind);
    EXPECT_EQ(kind.kind, e.kind) << Name(e.id);
    const Rect r = InWindow(control);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.right > r.left &&
                r.bottom > r.top)
        << Name(e.id) << " is not inside the " << width << "x" << height << " window";
    if (e.kind != kControlKindUserPane) placed.emplace_back(&e, r);
  }
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      std::pair<std::int32_t, std::int32_t> pair{placed[i].first->id.id, placed[j].first->id.id};
      bool alternate = false;
      for (const auto& a : w.alternates) alternate |= a == pair || a == std::pair{pair.second, pair.first};
      EXPECT_EQ(Overlap(placed[i].second, placed[j].second), alternate)
          << Name(placed[i].first->id) << " and " << Name(placed[j].first->id);
    }

  for (auto [expected, get] :
       {std::pair{&w.ok, &GetWindowDefaultButton}, std::pair{&w.cancel, &GetWindowCancelButton}}) {
    ControlRef button = nullptr;
    get(window_, &button);
    if (!expected->signature) {
      EXPECT_EQ(button, nullptr);
      continue;
    }
    ControlID found{};
    ASSERT_NE(button, nullptr) << Name(*expected);
    GetControlID(button, &found);
    EXPECT_TRUE(found.signature == expected->signature && found.id == expected->id) << Name(*expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, JBAInterfaceDefinitionTest, ::testing::ValuesIn(Windows()),
                         [](const auto& info) { return WindowName(info.param.window); });

// Every row's screen control is in its window and every key a row shows has its texts.
TEST(JBAResourcesTest, EveryTableShipped) {
  for (const auto& [table, window, container] :
       {std::tuple{&jbaPaneControlTable, jbaPaneDescription.windowName, &jbaPaneDescription.containerID},
        std::tuple{&jbaUserWindowTables.table, jbaUserWindowTables.windowName, (const ControlID*)nullptr},
        std::tuple{&jbaAdminWindowTables.table, jbaAdminWindowTables.windowName, (const ControlID*)nullptr},
        std::tuple{&jbaInputWndControlTable, CFSTR("UserInput"), (const ControlID*)nullptr}}) {
    SCOPED_TRACE(WindowName(window));
    vqtest::ExpectTableShipped(*table, VQPDE_BUNDLE_DIR, "VQPrintJBA_Printer01", window, container);
  }
}

TEST(JBAResourcesTest, EveryKeyTranslatedInEachLanguage) {
  // The keys no row names: the pane's, the help viewer's and the windows' titles.
  const std::string keys[] = {"Job Authentication Title", "Help Viewer Title for Job Accounting",
                              WindowName(jbaUserWindowTables.titleKey), WindowName(jbaAdminWindowTables.titleKey),
                              "Input Window Title String"};
  // Each language's own table: a lookup would fall back to English and hide a missing entry.
  for (const char* lang : {"en", "ja"}) {
    std::ifstream in(kResources + lang + ".lproj/Localizable.strings", std::ios::binary);
    ASSERT_TRUE(in) << lang;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StringsTable table;
    std::string error;
    ASSERT_TRUE(ParseStringsFile(bytes, table, &error)) << lang << ": " << error;
    for (const std::string& key : keys) {
      std::u16string utf16;
      ASSERT_TRUE(UTF8ToUTF16(key, utf16));
      auto entry = table.find(utf16);
      EXPECT_TRUE(entry != table.end() && !entry->second.empty()) << lang << ": no text for \"" << key << "\"";
    }
  }
}

// The sample PPD names the resource set Printer01-Standard: each help button's page is shipped.
TEST(JBAResourcesTest, HelpPagesOfTheSampleResourceSetAreShipped) {
  for (const char* page : {"JBA_Standard.htm", "DetailedUS_Standard.htm", "EnterUD_Standard.htm"}) {
    const std::filesystem::path path = kResources + "Help/" + page;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << page;
  }
}

}  // namespace
