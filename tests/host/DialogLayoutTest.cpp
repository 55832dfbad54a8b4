// Every window a person meets in the dialog, laid out as the model holds it: the dialog with each
// pane in front, and every window shown over it. No display is involved.
#include <gtest/gtest.h>

#include "support/DialogTour.h"
#include "support/LayoutCheck.h"

namespace {

using vqtest::kWindowTour;
using vqtest::TourWindows;

TEST(DialogLayoutTest, EveryControlOfEveryWindowLiesInsideItAndNoneOverlap) {
  const auto windows = TourWindows(kWindowTour);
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
  const auto windows = TourWindows(kWindowTour);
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
