// Every window a person meets in the dialog, laid out as the model holds it: the dialog with each
// pane in front, and every window shown over it. No display is involved.
#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>

#include "support/DialogTour.h"
#include "support/LayoutCheck.h"

namespace {

using vqtest::kWindowTour;
using vqtest::TourWindows;

TEST(DialogLayoutTest, EveryControlOfEveryWindowLiesInsideItAndNoneOverlap) {
  const auto windows = vqtest::AllTourWindows();
  for (const char* expected :
       {"Print / printtype", "Print / jba", "About", "Authentication", "AuthenticationAdmin", "UserInput"})
    EXPECT_TRUE(windows.count(expected)) << "never saw " << expected;
  for (const auto& [key, window] : windows) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(window.controls.empty());
    for (const std::string& fault : vqtest::LayoutFaults(window)) ADD_FAILURE() << fault;
  }
}

// A window the panes open over the dialog appears over it, not beside it.
TEST(DialogLayoutTest, EveryWindowOverTheDialogLiesWithinIt) {
  const auto windows = vqtest::AllTourWindows();
  ASSERT_TRUE(windows.count("Print / printtype"));
  const Rect dialog = windows.at("Print / printtype").bounds;
  for (const auto& [key, window] : windows) {
    if (key.rfind("Print / ", 0) == 0) continue;
    EXPECT_TRUE(vqtest::Inside(window.bounds, dialog))
        << key << " at " << vqtest::Describe(window.bounds) << ", the dialog at " << vqtest::Describe(dialog);
  }
}

// Every window of every interface definition of the bundle, also those no tour reaches, as the
// definition lays it out.
TEST(DialogLayoutTest, EveryWindowOfEveryInterfaceDefinitionKeepsTheRule) {
  int windows = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VQPDE_BUNDLE_DIR) + "/Contents/Resources")) {
    if (entry.path().extension() != ".nib") continue;
    pugi::xml_document nib;
    ASSERT_TRUE(nib.load_file(entry.path().c_str())) << entry.path();
    IBNibRef ref = nullptr;
    ASSERT_EQ(CreateNibReferenceWithPath(entry.path().string(), &ref), noErr) << entry.path();
    for (const pugi::xml_node& node : nib.child("nib").children("window")) {
      SCOPED_TRACE(entry.path().filename().string() + " " + node.attribute("name").value());
      CFRef<CFStringRef> name(CFStringCreateWithUTF8(node.attribute("name").value()));
      WindowRef window = nullptr;
      ASSERT_EQ(CreateWindowFromNib(ref, name.get(), &window), noErr);
      const WindowView view = ViewWindow(window);
      EXPECT_FALSE(view.controls.empty());
      for (const std::string& fault : vqtest::LayoutFaults(view, vqtest::Overlaps::Ignored)) ADD_FAILURE() << fault;
      DisposeWindow(window);
      ++windows;
    }
    DisposeNibReference(ref);
  }
  EXPECT_GE(windows, 6);  // two panes, two settings windows, the prompt, the message window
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
