// The panes built into a print dialog from the bundle's own interface definitions, and driven
// through the toolkit's user actions: the container move, the control handlers and the Print
// button hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle/CFBundle.h"
#include "events/EventLog.h"
#include "jba/JobAuthenticationPanel.h"
#include "panel/FakeControl.h"
#include "panel/PopupWindowInPanel.h"
#include "panel/TWindow.h"
#include "printtype/PrintTypePanel.h"
#include "support/PaneDialog.h"
#include "toolkit/Toolkit.h"

namespace {

using Log = std::vector<std::string>;

// Control class, kind 1: the hit event that the dialog's own handler counts.
constexpr EventTypeSpec kHit = {FourCC("cntl"), 1};
// The job type popup in the print-type definition; after the build it is found under the same ID
// in the dialog.
constexpr ControlID kJobTypePopup{FourCC("ssls"), 202};
constexpr ControlID kJBAContainer{FourCC("jaup"), 1};
constexpr ControlID kOwn{FourCC("fake"), 1};

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
std::string Describe(const Rect& r) {
  return "{" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) + ", " +
         std::to_string(r.right) + "}";
}
Rect BoundsOf(ControlRef control) {
  Rect bounds{};
  GetControlBounds(control, &bounds);
  return bounds;
}

// A child window over the job-accounting pane's definition window.
class TestChild : public CPopupWindowInPanel {
 public:
  explicit TestChild(CFBundleRef bundle)
      : CPopupWindowInPanel(CFSTR("VQPrintJBA_Printer01"), CFSTR("Window"), bundle) {}
};

// A panel whose interface definition is not in the bundle.
class PanelWithoutDefinition : public CBasePrintPanel {
 public:
  PanelWithoutDefinition() {
    containerID_ = {FourCC("joup"), 1};
    nibName_ = CFSTR("NoSuchDefinition");
    windowName_ = CFSTR("Window");
    // Not zero on purpose: if the pane grew although its definition is missing, the bounds check
    // would notice.
    extraHeight_ = 270;
  }
};

// A visible print dialog: the pane the panel builds into, and a Print button as the window's
// default button. Hits that reach the dialog window (none of the panel's handlers took them) are
// counted per control; for the Print button that is the dialog going on to print.
class PaneBuildTest : public ::testing::Test {
 protected:
  static constexpr Rect kPaneBounds = vqtest::PaneDialog::kPaneBounds;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dialog_.Open(nullptr));
    Rect buttonBounds{460, 600, 480, 680};
    ASSERT_EQ(CreatePushButtonControl(dialog_.window(), &buttonBounds, CFSTR("Print"), &print_), noErr);
    ASSERT_EQ(SetWindowDefaultButton(dialog_.window(), print_), noErr);
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(dialog_.window()), ReachedDialog, 1, &kHit, &reached_, nullptr),
              noErr);
    ShowWindow(dialog_.window());
  }
  void TearDown() override {
    panel_.reset();
    dialog_.Close();
    TakeRecordedEvents();
  }

  // Counts and then declines, so that counting a hit does not change how it is handled. A control
  // seen for the first time starts from zero.
  static OSStatus ReachedDialog(EventHandlerCallRef, EventRef event, void* counts) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    ++(*static_cast<std::map<ControlRef, int>*>(counts))[control];
    return eventNotHandledErr;
  }

  OSStatus Build() { return panel_->InitializeUserPane(0, dialog_.pane(), dialog_.bundle(), nullptr); }
  ControlRef InDialog(const ControlID& id) { return dialog_.InDialog(id); }

  vqtest::PaneDialog dialog_;
  ControlRef print_ = nullptr;
  std::map<ControlRef, int> reached_;
  Log log_;
  // Holds the panel under test, through its base class so that either pane fits. The fakes and
  // child windows added to it are locals of the tests and not owned by it.
  std::unique_ptr<CBasePrintPanel> panel_;
};

struct PaneCase {
  const char* name;
  std::unique_ptr<CBasePrintPanel> (*make)();
  ControlID container;
  std::int16_t width, height, extraHeight;
  // GoogleTest finds this by its name and prints the case by its label instead of dumping its
  // bytes.
  friend void PrintTo(const PaneCase& c, std::ostream* os) { *os << c.name; }
};

class PaneLayoutTest : public PaneBuildTest, public ::testing::WithParamInterface<PaneCase> {};

TEST_P(PaneLayoutTest, ContainerMovesIntoTheTallerPaneCentredAcross) {
  const PaneCase& p = GetParam();
  panel_ = p.make();
  FakeControl own("own", &kOwn, &log_);
  panel_->RunTimeAddNewControl(&own);
  ASSERT_EQ(Build(), 0);

  Rect grown = kPaneBounds;
  grown.bottom = std::int16_t(grown.bottom + p.extraHeight);
  EXPECT_TRUE(SameRect(BoundsOf(dialog_.pane()), grown)) << Describe(BoundsOf(dialog_.pane()));

  ControlRef container = InDialog(p.container);
  ASSERT_NE(container, nullptr);
  ControlRef super = nullptr;
  GetSuperControl(container, &super);
  EXPECT_EQ(super, dialog_.pane());
  EXPECT_TRUE(IsControlVisible(container));
  // At the pane's own top, across by half of 600 - width: bounds are relative to the pane.
  const std::int16_t left = std::int16_t((600 - p.width) / 2);
  const Rect expected{0, left, p.height, std::int16_t(left + p.width)};
  EXPECT_TRUE(SameRect(BoundsOf(container), expected)) << Describe(BoundsOf(container));

  // The controls were bound in the definition window, which is gone once the pane is built.
  EXPECT_EQ(log_, Log{"own.InitializeCtrl4"});
  EXPECT_NE(own.initializedWith, nullptr);
  EXPECT_NE(own.initializedWith, dialog_.window());
  EXPECT_FALSE(IsValidWindowPtr(own.initializedWith));
}

INSTANTIATE_TEST_SUITE_P(
    Panes, PaneLayoutTest,
    ::testing::Values(PaneCase{"printType",
                               [] { return std::unique_ptr<CBasePrintPanel>(new CPrintTypePanel); },
                               {FourCC("joup"), 1},
                               480,
                               270,
                               270},
                      PaneCase{"jba", [] { return std::unique_ptr<CBasePrintPanel>(new CJobAuthenticationPanel); },
                               kJBAContainer, 480, 100, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdjustControlBoundsCenterTest, HalfTheWidthDifferenceRoundedTowardZero) {
  struct Case {
    std::int16_t paneWidth, expectedLeft;
  };
  // A container wider than the pane moves left by half the excess.
  const Case cases[] = {{600, 60}, {601, 60}, {480, 0}, {375, -52}};
  Rect windowBounds{0, 0, 400, 700};
  WindowRef window = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &windowBounds, &window), noErr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paneWidth);
    Rect bounds{5, 3, 105, 483};
    ControlRef control = nullptr;
    ASSERT_EQ(CreateUserPaneControl(window, &bounds, 0, &control), noErr);
    // Wide enough for the case being tested. The nonzero top and left show which of the pane's
    // offsets are used.
    const Rect pane{30, 10, 90, std::int16_t(10 + c.paneWidth)};
    AdjustControlBoundsCenter(control, &pane);
    // The pane's top is added to the container's, 5 + 30 = 35, but its left edge of 10 is not:
    // across, only half the difference in width counts, 3 + 60 = 63 for a pane 600 wide.
    const Rect expected{35, std::int16_t(3 + c.expectedLeft), 135, std::int16_t(483 + c.expectedLeft)};
    EXPECT_TRUE(SameRect(BoundsOf(control), expected)) << Describe(BoundsOf(control));
  }
  DisposeWindow(window);
}

TEST_F(PaneBuildTest, AHitReachesTheControlsHandlerThenItsScreenValueAndGoesOn) {
  panel_ = std::make_unique<CPrintTypePanel>();
  FakeControl jobType("jobType", &kJobTypePopup, &log_);
  panel_->RunTimeAddNewControl(&jobType);
  ASSERT_EQ(Build(), 0);
  ControlRef popup = InDialog(kJobTypePopup);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(jobType.GetControlRef(), popup);  // bound in the definition window, moved with the container

  // Drops the calls made during the build, so only those caused by the pick remain.
  log_.clear();
  ASSERT_EQ(UserPickPopupItem(popup, 2), noErr);
  // The order matters: the control's handler runs first and the value is read from the screen
  // after it.
  EXPECT_EQ(log_, (Log{"jobType.UIEventHandler", "jobType.GetValueFromUI"}));
  EXPECT_EQ(GetControlValue(popup), 2);
  EXPECT_EQ(reached_[popup], 1);  // the toolkit's own handling still runs
}

// One press of Print: which pane is asked, what its fake field answers and whether printing should
// go on.
struct PrintCase {
  const char* name;
  bool printType;  // else the job-accounting pane, which has no prompt due
  bool fieldsAccepted;
  bool prints;
  friend void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }
};

class PrintButtonTest : public PaneBuildTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintButtonTest, PaneDecidesAndChildWindowsGoBeforePrinting) {
  const PrintCase& p = GetParam();
  if (p.printType)
    panel_ = std::make_unique<CPrintTypePanel>();
  else
    panel_ = std::make_unique<CJobAuthenticationPanel>();
  int screenValue = 1;
  FakeControl own("own", &kOwn, &log_);
  own.valueFromUI = &screenValue;
  own.answers["InvalidateData"] = p.fieldsAccepted;
  TestChild child(dialog_.bundle());
  FakeControl inChild("inChild", &kJBAContainer, &log_);
  child.RunTimeAddNewControl(&inChild);
  panel_->RunTimeAddNewControl(&own);
  panel_->RunTimeAddNewWindow(&child);
  ASSERT_EQ(Build(), 0);
  ASSERT_NE(child.GetWindow(), nullptr);
  ASSERT_NE(inChild.GetControlRef(), nullptr);  // bound in the child's own window
  // The print-type pane's own fields show their defaults (normal print: nothing to check), so
  // that the fake control alone decides.
  panel_->SetDefaultValueToUI();

  log_.clear();
  ASSERT_EQ(UserClickControl(print_), noErr);
  EXPECT_EQ(reached_[print_], p.prints ? 1 : 0);
  const bool copied = std::find(log_.begin(), log_.end(), "own.SetValueFromUIToControl") != log_.end();
  EXPECT_EQ(copied, p.prints);
  EXPECT_EQ(child.GetWindow() == nullptr, p.prints);
  EXPECT_EQ(inChild.GetControlRef() == nullptr, p.prints);

  // Only control hits ask the pane.
  log_.clear();
  EventRef other = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, FourCC("wind"), 1, 0, kEventAttributeNone, &other), noErr);
  EXPECT_EQ(CBasePrintPanel::Control_DefaultPrintBtnHandler(nullptr, other, panel_.get()), eventNotHandledErr);
  ReleaseEvent(other);
  EXPECT_TRUE(log_.empty());
  panel_.reset();  // before the child and the controls it refers to
}

INSTANTIATE_TEST_SUITE_P(Panes, PrintButtonTest,
                         ::testing::Values(PrintCase{"printTypeAccepted", true, true, true},
                                           PrintCase{"printTypeRefused", true, false, false},
                                           PrintCase{"jbaWithoutPrompt", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaneBuildTest, WithoutItsDefinitionThePaneShowsNothingAndLeavesPrintAlone) {
  panel_ = std::make_unique<PanelWithoutDefinition>();
  FakeControl own("own", &kOwn, &log_);
  panel_->RunTimeAddNewControl(&own);
  EXPECT_EQ(Build(), 0);
  EXPECT_EQ(log_, Log{"own.InitializeCtrl4"});
  EXPECT_EQ(own.initializedWith, nullptr);
  EXPECT_TRUE(SameRect(BoundsOf(dialog_.pane()), kPaneBounds));
  std::uint16_t inPane = 1;
  CountSubControls(dialog_.pane(), &inPane);
  EXPECT_EQ(inPane, 0);
  ASSERT_EQ(UserClickControl(print_), noErr);
  EXPECT_EQ(reached_[print_], 1);
  panel_.reset();
}

TEST_F(PaneBuildTest, ClosingAChildWindowPutsItAwayAndItCanBeShownAgain) {
  panel_ = std::make_unique<CJobAuthenticationPanel>();
  TestChild child(dialog_.bundle());
  FakeControl inChild("inChild", &kJBAContainer, &log_);
  child.RunTimeAddNewControl(&inChild);
  panel_->RunTimeAddNewWindow(&child);
  ASSERT_EQ(Build(), 0);
  ASSERT_EQ(child.ActivateWindow(), noErr);
  WindowRef shown = child.GetWindow()->GetWindowRef();
  ASSERT_TRUE(IsWindowVisible(shown));

  EventRef close = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, kEventAttributeNone, &close), noErr);
  SetEventParameter(close, kEventParamDirectObject, typeWindowRef, sizeof shown, &shown);
  EXPECT_EQ(SendEventToEventTarget(close, GetWindowEventTarget(shown)), noErr);
  ReleaseEvent(close);
  EXPECT_EQ(child.GetWindow(), nullptr);
  EXPECT_FALSE(IsValidWindowPtr(shown));
  EXPECT_EQ(inChild.GetControlRef(), nullptr);
  EXPECT_EQ(child.DeactivateWindow(), noErr);  // already put away

  ASSERT_EQ(child.ActivateWindow(), noErr);
  ASSERT_NE(child.GetWindow(), nullptr);
  EXPECT_NE(inChild.GetControlRef(), nullptr);
  panel_.reset();
}

TEST_F(PaneBuildTest, ChildWindowKeepsItsFirstWindowUntilPutAwayThenLoadsANewOne) {
  TestChild child(dialog_.bundle());
  FakeControl inChild("inChild", &kJBAContainer, &log_);
  child.RunTimeAddNewControl(&inChild);
  ASSERT_EQ(child.InitializeUserPane(0, dialog_.pane(), dialog_.bundle(), nullptr), noErr);
  ASSERT_NE(child.GetWindow(), nullptr);
  WindowRef first = child.GetWindow()->GetWindowRef();
  EXPECT_FALSE(IsWindowVisible(first));

  log_.clear();
  ASSERT_EQ(child.ActivateWindow(), noErr);
  EXPECT_EQ(child.GetWindow()->GetWindowRef(), first);  // not reloaded
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_EQ(log_, (Log{"inChild.SetControlValueToUI", "inChild.SimulationUIEventHandler"}));

  EXPECT_EQ(child.DeactivateWindow(), noErr);
  EXPECT_EQ(child.GetWindow(), nullptr);
  EXPECT_FALSE(IsValidWindowPtr(first));
  EXPECT_EQ(inChild.GetControlRef(), nullptr);
  log_.clear();
  EXPECT_EQ(child.DeactivateWindow(), noErr);
  EXPECT_EQ(child.ReleaseWindow(), noErr);
  EXPECT_TRUE(log_.empty());

  // A new window: bound afresh, the initial data first, the current values over it.
  ASSERT_EQ(child.ActivateWindow(), noErr);
  ASSERT_NE(child.GetWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(child.GetWindow()->GetWindowRef()));
  EXPECT_NE(inChild.GetControlRef(), nullptr);
  EXPECT_EQ(log_, (Log{"inChild.ReInitializeCtrl", "inChild.ResetStatus", "inChild.SetUIValueToIniData",
                       "inChild.SetControlValueToUI", "inChild.SimulationUIEventHandler"}));
}

TEST_F(PaneBuildTest, TerminateOfThePaneReachesEveryChildWindowEvenAShownOne) {
  panel_ = std::make_unique<CJobAuthenticationPanel>();
  TestChild shown(dialog_.bundle());
  TestChild hidden(dialog_.bundle());
  panel_->RunTimeAddNewWindow(&shown);
  panel_->RunTimeAddNewWindow(&hidden);
  ASSERT_EQ(shown.ActivateWindow(), noErr);
  EXPECT_EQ(panel_->Terminate(0, 0), noErr);
  EXPECT_EQ(shown.GetWindow(), nullptr);
  EXPECT_EQ(hidden.GetWindow(), nullptr);
  panel_.reset();
}

}  // namespace
