// The job-accounting pane's shipped resources as a person meets them: every control the pane and
// its windows drive is in the interface definition under its ID and kind, lies inside its window,
// covers no other control that can be shown at the same time, and each window answers Return and
// Escape; every key the pane looks up has a text in each language; each help button finds its page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bundle/StringsFile.h"
#include "core/CFString.h"
#include "toolkit/Controls.h"
#include "toolkit/Nib.h"
#include "toolkit/Windows.h"

namespace {

const std::string kResources = VQPDE_BUNDLE_DIR "/Contents/Resources/";

struct Expected {
  const char* signature;
  std::int32_t id;
  OSType kind;
};

ControlID IDOf(const Expected& e) {
  OSType code = 0;
  for (int i = 0; i < 4; ++i) code = (code << 8) | static_cast<unsigned char>(e.signature[i]);
  return {code, e.id};
}

std::string Name(const Expected& e) { return std::string(e.signature) + "/" + std::to_string(e.id); }

// The settings windows are twins: the administrator's numbers are the user's plus 1000.
std::vector<Expected> SettingsWindow(std::int32_t offset) {
  return {{"aiob", 211 + offset, kControlKindPushButton},  {"aicb", 212 + offset, kControlKindPushButton},
          {"airb", 213 + offset, kControlKindPushButton},  {"aihb", 214 + offset, kControlKindPushButton},
          {"jarb", 401 + offset, kControlKindRadioButton}, {"ulst", 901 + offset, kControlKindStaticText},
          {"uilc", 301 + offset, kControlKindPopupButton}, {"uist", 902 + offset, kControlKindStaticText},
          {"uitt", 302 + offset, kControlKindEditText},    {"lntt", 307 + offset, kControlKindEditText},
          {"upst", 903 + offset, kControlKindStaticText},  {"uptt", 303 + offset, kControlKindPasswordText},
          {"jirb", 402 + offset, kControlKindRadioButton}};
}

struct WindowCase {
  const char* window;
  std::vector<Expected> controls;
  // The window's default (Return) and cancel (Escape) buttons; an empty signature: none.
  Expected ok, cancel;
  // Controls that share a place because one of them is always hidden.
  std::vector<std::pair<std::int32_t, std::int32_t>> alternates;
};

std::vector<WindowCase> Windows() {
  return {
      {"Window",
       {{"jaup", 1, kControlKindUserPane},
        {"jals", 101, kControlKindPopupButton},
        {"jibt", 102, kControlKindPushButton},
        {"vsst", 123, kControlKindStaticText},
        {"help", 103, kControlKindPushButton},
        {"jatt", 104, kControlKindStaticText}},
       {"", 0, 0},
       {"", 0, 0},
       {}},
      {"Authentication", SettingsWindow(0), {"aiob", 211, 0}, {"aicb", 212, 0}, {{302, 307}}},
      {"AuthenticationAdmin", SettingsWindow(1000), {"aiob", 1211, 0}, {"aicb", 1212, 0}, {{1302, 1307}}},
      {"UserInput",
       {{"aiob", 601, kControlKindPushButton},
        {"aicb", 602, kControlKindPushButton},
        {"aihb", 603, kControlKindPushButton},
        {"cisr", 501, kControlKindRadioButton},
        {"uist", 503, kControlKindStaticText},
        {"uitt", 504, kControlKindEditText},
        {"upst", 505, kControlKindStaticText},
        {"uptt", 506, kControlKindPasswordText}},
       {"aiob", 601, 0},
       {"aicb", 602, 0},
       {}},
      {"About",
       {{"mste", 600, kControlKindStaticText}, {"ok  ", 1, kControlKindPushButton}},
       {"ok  ", 1, 0},
       {"", 0, 0},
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
    CFRef<CFStringRef> name(CFStringCreateWithUTF8(GetParam().window));
    ASSERT_EQ(CreateWindowFromNib(nib_, name.get(), &window_), noErr) << GetParam().window;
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
    const ControlID id = IDOf(e);
    ControlRef control = nullptr;
    ASSERT_EQ(GetControlByID(window_, &id, &control), noErr) << Name(e);
    ControlKind kind{};
    GetControlKind(control, &kind);
    EXPECT_EQ(kind.kind, e.kind) << Name(e);
    const Rect r = InWindow(control);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.right > r.left &&
                r.bottom > r.top)
        << Name(e) << " is not inside the " << width << "x" << height << " window";
    if (e.kind != kControlKindUserPane) placed.emplace_back(&e, r);
  }
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      std::pair<std::int32_t, std::int32_t> pair{placed[i].first->id, placed[j].first->id};
      bool alternate = false;
      for (const auto& a : w.alternates) alternate |= a == pair || a == std::pair{pair.second, pair.first};
      EXPECT_EQ(Overlap(placed[i].second, placed[j].second), alternate)
          << Name(*placed[i].first) << " and " << Name(*placed[j].first);
    }

  for (auto [expected, get] :
       {std::pair{&w.ok, &GetWindowDefaultButton}, std::pair{&w.cancel, &GetWindowCancelButton}}) {
    ControlRef button = nullptr;
    get(window_, &button);
    if (!*expected->signature) {
      EXPECT_EQ(button, nullptr);
      continue;
    }
    ControlID found{};
    ASSERT_NE(button, nullptr) << Name(*expected);
    GetControlID(button, &found);
    EXPECT_TRUE(found.signature == IDOf(*expected).signature && found.id == expected->id) << Name(*expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, JBAInterfaceDefinitionTest, ::testing::ValuesIn(Windows()),
                         [](const auto& info) { return std::string(info.param.window); });

TEST(JBAResourcesTest, EveryKeyTranslatedInEachLanguage) {
  const char* keys[] = {
      "Job Authentication Title", "Help Viewer Title for Job Accounting",
      // the pane
      "Job Authentication Type User Mode", "Job Authentication Type Administration Mode", "JBA Account Mode Text",
      "Detailed User Settings Btn", "JBA Wnd HELP Btn", "JBA Account Mode", "User Window Title String",
      "Admin Window Title String", "Input Window Title String",
      // the settings windows
      "JBA Common User Info Type", "JBA Job User Type", "JBA Specify Name text", "JBA Login Name", "JBA Input Name",
      "User ID text", "User ID Password text", "JBA Info OK Btn", "JBA Info CANCEL Btn", "JBA Info RESTORE Btn",
      "JBA Info HELP Btn", "Detailed User Settings", "JBA Specify Name",
      // the prompt and the warnings
      "JBA Auth Radio", "JBA Input OK Btn", "JBA Input CANCEL Btn", "JBA Input HELP Btn", "Warning32", "Warning33"};
  // Each language's own table: a lookup would fall back to English and hide a missing entry.
  for (const char* lang : {"en", "ja"}) {
    std::ifstream in(kResources + lang + ".lproj/Localizable.strings", std::ios::binary);
    ASSERT_TRUE(in) << lang;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StringsTable table;
    std::string error;
    ASSERT_TRUE(ParseStringsFile(bytes, table, &error)) << lang << ": " << error;
    for (const char* key : keys) {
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
