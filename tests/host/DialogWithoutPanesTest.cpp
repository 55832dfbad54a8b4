// A printer whose PPD enables neither pane: the dialog says so in its window, and Print still
// prints, a job without entries.
#include <gtest/gtest.h>

#include <sstream>

#include "Dialog.h"
#include "ModelView.h"
#include "ScriptedUser.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"
#include "support/DialogTour.h"
#include "support/LayoutCheck.h"
#include "support/TempDir.h"

namespace {

TEST(DialogWithoutPanesTest, SaysSoInTheWindowAndStillPrints) {
  vqtest::TempDir store("no-panes");
  StoresSetRootDirectory(store.path().string());
  HostOptions options;
  options.ppdPath = std::string(VQPDE_TEST_DATA) + "/ppd/panes/NoResourceSet.ppd";
  options.printerID = "Plain";
  // Both panes are offered here, so what keeps them out of the dialog is the PPD and not the
  // options.
  options.panes = {PaneName::PrintType, PaneName::JBA};
  options.bundlePath = VQPDE_BUNDLE_DIR;
  std::istringstream script(R"([{"print": true}])");
  const std::vector<ScriptStep> steps = ParseScript(script, options.panes);
  PMPrintSession session = PMHostCreateSession(options.printerID.c_str());
  std::string error;
  ASSERT_TRUE(PMHostSessionOpenPPD(session, options.ppdPath, &error)) << error;
  // Filled by the inner callback while the dialog is up. The checks further down read this view
  // after the session has been released, so they need no live window.
  WindowView dialog;
  // RunPrintDialog calls the outer lambda to get the user that plays the steps. The inner lambda
  // captures by reference, so the view must outlive this call.
  const HostResult result =
      RunPrintDialog(options, session, [&](DialogActions& actions, std::vector<RecordedEvent>& events) {
        return std::make_unique<ScriptedUser>(steps, actions, events,
                                              [&] { dialog = ViewWindow(actions.DialogWindowRef()); });
      });
  PMHostReleaseSession(session);
  StoresSetRootDirectory("");

  EXPECT_TRUE(result.printed);
  // Printing succeeds with an empty ticket: with no pane taking part, nothing adds an entry.
  EXPECT_TRUE(result.ticket.empty());
  const ControlView* notice = vqtest::FindControl(dialog, "nopn/1");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->visible);
  EXPECT_EQ(notice->text, "This printer has no vqpde settings");
  // The choosers must still exist in the window but be hidden; a missing one fails the test before
  // its visibility is read.
  for (const char* chooser : {"pane/1", "pnlb/1"}) {
    const ControlView* c = vqtest::FindControl(dialog, chooser);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->visible) << chooser << " is shown with nothing to choose";
  }
  for (const std::string& fault : vqtest::LayoutFaults(dialog)) ADD_FAILURE() << fault;
}

}  // namespace
