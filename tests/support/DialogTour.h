// The dialog built in the test's own process from the real bundle and the sample PPD, with the
// scripted user taking a look at every visible window before each step: every window a person
// meets on the way, as the model lays it out. Needs the host's library (pdehost_core).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "Dialog.h"
#include "ModelView.h"
#include "ScriptedUser.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"
#include "support/SharedStore.h"
#include "support/TempDir.h"

namespace vqtest {

// Whose settings the job-accounting pane starts with: each user's own, or one set for all users
// as an administrator chose it (the stores then hold an administrators' password too).
enum class AccountMode { EachUser, AllUsers };

// The dialog of both panes for the sample PPD's printer (or the PPD named), with its script, as
// pdehost opens it.
struct SampleDialog {
  explicit SampleDialog(const std::string& script, const std::string& ppd = "") {
    options.ppdPath = ppd.empty() ? std::string(VQPDE_SOURCE_DIR) + "/samples/VQZOffice.ppd" : ppd;
    options.printerID = "VQZ_Office";
    options.panes = {PaneName::PrintType, PaneName::JBA};
    options.bundlePath = VQPDE_BUNDLE_DIR;
    std::istringstream in(script);
    steps = ParseScript(in, options.panes);
    session = PMHostCreateSession(options.printerID.c_str());
    std::string error;
    EXPECT_TRUE(PMHostSessionOpenPPD(session, options.ppdPath, &error)) << error;
  }
  ~SampleDialog() { PMHostReleaseSession(session); }
  SampleDialog(const SampleDialog&) = delete;
  SampleDialog& operator=(const SampleDialog&) = delete;

  HostOptions options;
  std::vector<ScriptStep> steps;
  PMPrintSession session;
};

// Windows by name; the dialog as "Print / <pane in front>". The sample PPD unless ppd names another.
inline std::map<std::string, WindowView> TourWindows(const std::string& script,
                                                     AccountMode mode = AccountMode::EachUser,
                                                     const std::string& ppd = "") {
  TempDir store("tour");
  if (mode == AccountMode::AllUsers) SeedAllUsersMode(store.path().string(), kSharedPassword);
  StoresSetRootDirectory(store.path().string());
  std::map<std::string, WindowView> seen;
  {
    SampleDialog sample(script, ppd);
    const std::vector<ScriptStep>& steps = sample.steps;
    RunPrintDialog(sample.options, sample.session, [&](DialogActions& dialog, std::vector<RecordedEvent>& events) {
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
  }
  StoresSetRootDirectory("");
  return seen;
}

// Every pane in front once, a rejected entry for the message window, the job-accounting pane's
// user settings window and, with details asked for at print time, its prompt.
constexpr const char* kWindowTour = R"([
  {"show": "printtype"},
  {"pick": "ssls/202", "item": 2},
  {"print": true},
  {"type": "spui/204", "text": "alice"},
  {"type": "sppi/206", "text": "1234"},
  {"show": "jba"},
  {"click": "jibt/102"},
  {"click": "jirb/402"},
  {"click": "aiob/211"},
  {"print": true},
  {"click": "aicb/602"},
  {"cancel": true}
])";

// With one set of settings for all users the same button opens the administrators' settings
// window instead.
constexpr const char* kAdminWindowTour = R"([
  {"show": "jba"},
  {"click": "jibt/102"},
  {"click": "aicb/1212"},
  {"cancel": true}
])";

// Every window of both tours; a window both show is the first tour's.
inline std::map<std::string, WindowView> AllTourWindows() {
  std::map<std::string, WindowView> windows = TourWindows(kWindowTour);
  windows.merge(TourWindows(kAdminWindowTour, AccountMode::AllUsers));
  return windows;
}

inline const ControlView* FindControl(const WindowView& window, const std::string& name) {
  for (const ControlView& c : window.controls)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace vqtest
