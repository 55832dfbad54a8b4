// Every window a person meets in the dialog, laid out as the model holds it: the dialog with each
// pane in front, and every window shown over it. Built in this process from the real bundle and
// the sample PPD, with the scripted user walking through the windows; no display is involved.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "Dialog.h"
#include "LayoutCheck.h"
#include "ModelView.h"
#include "ScriptedUser.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"
#include "support/TempDir.h"

namespace {

// The dialog, with the scripted user taking a look at every visible window before each step.
// Windows are told apart by name, the dialog also by the pane in front.
std::map<std::string, WindowView> ShownWindows(const std::string& script) {
  vqtest::TempDir store("layout");
  StoresSetRootDirectory(store.path().string());
  HostOptions options;
  options.ppdPath = std::string(VQPDE_SOURCE_DIR) + "/samples/VQZOffice.ppd";
  options.printerID = "VQZ_Office";
  options.panes = {PaneName::PrintType, PaneName::JBA};
  options.bundlePath = VQPDE_BUNDLE_DIR;
  std::istringstream in(script);
  const std::vector<ScriptStep> steps = ParseScript(in, options.panes);

  PMPrintSession session = PMHostCreateSession(options.printerID.c_str());
  std::string error;
  EXPECT_TRUE(PMHostSessionOpenPPD(session, options.ppdPath, &error)) << error;
  std::map<std::string, WindowView> seen;
  RunPrintDialog(options, session, [&](DialogActions& dialog, std::vector<RecordedEvent>& events) {
    return std::make_unique<ScriptedUser>(steps, dialog, events, [&seen, &dialog] {
      for (WindowView& view : ViewAllWindows()) {
        if (!view.visible) continue;
        std::string key = view.name;
        if (view.ref == dialog.DialogWindowRef())
          for (const PaneChoice& pane : dialog.PaneChoices())
            if (pane.front) key += " / " + std::string(PaneNameText(pane.name));
        seen[key] = std::move(view);
      }
    });
  });
  PMHostReleaseSession(session);
  StoresSetRootDirectory("");
  return seen;
}

// Every pane in front once, a rejected entry for the message window.
constexpr const char* kTour = R"([
  {"show": "printtype"},
  {"pick": "ssls/202", "item": 2},
  {"print": true},
  {"show": "jba"},
  {"cancel": true}
])";

TEST(DialogLayoutTest, EveryControlOfEveryWindowLiesInsideItAndNoneOverlap) {
  const auto windows = ShownWindows(kTour);
  for (const char* expected : {"Print / printtype", "Print / jba", "About"})
    EXPECT_TRUE(windows.count(expected)) << "never saw " << expected;
  for (const auto& [key, window] : windows) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(window.controls.empty());
    for (const std::string& fault : vqtest::LayoutFaults(window)) ADD_FAILURE() << fault;
  }
}

// The rule the panes are built by: a container lies at its pane's own top-left corner (centred
// across it), not at the pane's place in the window.
TEST(DialogLayoutTest, APaneContainerLiesAtTheTopOfItsPane) {
  const auto windows = ShownWindows(kTour);
  ASSERT_TRUE(windows.count("Print / printtype"));
  const WindowView& dialog = windows.at("Print / printtype");
  for (const ControlView& c : dialog.controls)
    if (c.name == "joup/1") {
      ASSERT_GE(c.parent, 0);
      const ControlView& pane = dialog.controls[c.parent];
      EXPECT_EQ(c.frame.top, pane.frame.top);
      EXPECT_EQ(c.bounds.top, 0);
      EXPECT_EQ(c.frame.left - pane.frame.left, pane.frame.right - c.frame.right);
      return;
    }
  ADD_FAILURE() << "no container joup/1 in the dialog";
}

}  // namespace
