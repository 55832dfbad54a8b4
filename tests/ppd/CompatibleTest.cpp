/*
 * Checks that CheckPPDCompatible looks for a PPD's model name among the items of a popup control.
 * The fixture opens Marking.ppd and puts a popup in a new window; each case then fills the popup's
 * menu, sets the control's range and compares the returned status. A separate test covers a
 * missing PPD or popup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PPDFixture.h"
#include "ppd/PPDCompatible.h"
#include "toolkit/Toolkit.h"

namespace {

struct ModelCase {
  const char* name;
  std::vector<const char*> items;
  // Given apart from the items, so a case can set it below or above their number.
  std::int16_t maximum;
  OSStatus expected;
  friend void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }
};

class PPDCompatible : public ::testing::TestWithParam<ModelCase> {
 protected:
  void SetUp() override {
    ppd_ = OpenFixture("Marking.ppd");  // *ModelName: "Marking"
    ASSERT_TRUE(ppd_);
    const Rect bounds{40, 40, 240, 440};
    ASSERT_EQ(CreateNewWindow(0, 0, &bounds, &window_), noErr);
    const Rect popupBounds{10, 10, 30, 200};
    ASSERT_EQ(CreateControlOfKind(window_, &popupBounds, kControlKindPopupButton, &popup_), noErr);
  }
  // The popup is a control of this window and goes with it, so it is not disposed of separately.
  void TearDown() override { DisposeWindow(window_); }
  PPDHandle ppd_;
  WindowRef window_ = nullptr;
  ControlRef popup_ = nullptr;
};

TEST_P(PPDCompatible, LooksForTheModelNameAmongTheItems) {
  MenuRef menu = GetControlPopupMenuHandle(popup_);
  for (const char* item : GetParam().items) {
    CFRef<CFStringRef> text(CFStringCreateWithUTF8(item));
    ASSERT_EQ(AppendMenuItemTextWithCFString(menu, text.get(), 0, 0, nullptr), noErr);
  }
  SetControlMinimum(popup_, 1);
  // Items count from 1: with Other and Marking and a maximum of 1, the name sits at position 2,
  // out of range, and the answer is kPPDNotCompatible.
  SetControlMaximum(popup_, GetParam().maximum);
  EXPECT_EQ(CheckPPDCompatible(ppd_.get(), popup_), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Items, PPDCompatible,
                         ::testing::Values(ModelCase{"found", {"Other", "Marking"}, 2, 0},
                                           ModelCase{"onlyItem", {"Marking"}, 1, 0},
                                           ModelCase{"caseMatters", {"marking"}, 1, kPPDNotCompatible},
                                           ModelCase{"wholeTextOnly", {"Marking Pro", "Mark"}, 2, kPPDNotCompatible},
                                           // Items past the control's maximum are not among the choices.
                                           ModelCase{"pastTheMaximum", {"Other", "Marking"}, 1, kPPDNotCompatible},
                                           ModelCase{"maximumPastTheItems", {"Other"}, 5, kPPDNotCompatible},
                                           ModelCase{"noItems", {}, 0, kPPDNotCompatible}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PPDCompatibleTest, NoPPDOrPopupIsNotCompatible) {
  PPDHandle ppd = OpenFixture("Marking.ppd");
  ASSERT_TRUE(ppd);
  EXPECT_EQ(CheckPPDCompatible(nullptr, nullptr), kPPDNotCompatible);
  // The PPD is valid here, so the answer can only come from the null popup.
  EXPECT_EQ(CheckPPDCompatible(ppd.get(), nullptr), kPPDNotCompatible);
}

}  // namespace
