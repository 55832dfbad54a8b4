// A locked control says why, as a help tag the desktop shows over it: the job type without the
// printer's hard disk, the account mode for anyone who is not an administrator.
#include <gtest/gtest.h>

#include "support/DialogTour.h"
#include "system/UserDatabase.h"

namespace {

void ExpectLockedBecause(const WindowView& window, const std::vector<std::string>& controls, const std::string& why) {
  for (const std::string& name : controls) {
    const ControlView* c = vqtest::FindControl(window, name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_FALSE(c->active) << name;
    EXPECT_EQ(c->helpTag, why) << name;
  }
}

TEST(LockReasonTest, WithoutTheHardDiskTheJobTypeNeedsIt) {
  const auto windows = vqtest::TourWindows(R"([{"cancel": true}])", vqtest::AccountMode::EachUser,
                                           std::string(VQPDE_SOURCE_DIR) + "/tests/scenarios/cases/NoHardDisk.ppd");
  ASSERT_TRUE(windows.count("Print / printtype"));
  ExpectLockedBecause(windows.at("Print / printtype"), {"ssls/202", "spui/204", "sppi/206"},
                      "needs the printer's hard disk: Installable Options");
  // With the hard disk nothing is locked for that reason.
  const auto withDisk = vqtest::TourWindows(R"([{"pick": "ssls/202", "item": 2}, {"cancel": true}])");
  for (const char* name : {"ssls/202", "spui/204", "sppi/206"}) {
    const ControlView* c = vqtest::FindControl(withDisk.at("Print / printtype"), name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_TRUE(c->active && c->helpTag.empty()) << name;
  }
}

TEST(LockReasonTest, TheAccountModeIsTheAdministratorsToChange) {
  if (SystemRealUserIsAdministrator()) GTEST_SKIP() << "this account is an administrator";
  const auto windows = vqtest::TourWindows(vqtest::kAdminWindowTour, vqtest::AccountMode::AllUsers);
  const std::string why =
      std::string("only administrators (group ") + SystemAdministratorsGroup() + ") can change this";
  ASSERT_TRUE(windows.count("Print / jba"));
  ExpectLockedBecause(windows.at("Print / jba"), {"jals/101"}, why);
  ASSERT_TRUE(windows.count("AuthenticationAdmin"));
  ExpectLockedBecause(windows.at("AuthenticationAdmin"), {"jarb/1401", "jirb/1402"}, why);
}

}  // namespace
