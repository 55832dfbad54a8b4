/*
 * Checks that a help page is looked up in a registered book, logged as an event and passed to a
 * front-end callback. The fixture registers the book, drains the shared event log and then
 * installs an opener that copies requests into a vector. A test therefore sees just the events and
 * requests that its own calls caused. Refusals are checked by their status and by the absence of
 * both traces.
 */
#include <gtest/gtest.h>

#include "events/EventLog.h"
#include "help/HelpViewer.h"
#include "support/Events.h"

namespace {

class HelpViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(AHRegisterHelpBook(&fixture_), kAHNoError);
    // Drops whatever earlier tests or the registration above left in the log, since the tests
    // compare exact event counts.
    TakeRecordedEvents();
    AHSetPageOpener([this](const AHPageRequest& r) { opened_.push_back(r); });
  }
  void TearDown() override {
    // The opener captures this, so it must be gone before the fixture object is destroyed.
    AHSetPageOpener(nullptr);
    TakeRecordedEvents();
  }

  FSRef fixture_{VQPDE_TEST_DATA "/bundles/Fixture.bundle"};
  std::vector<AHPageRequest> opened_;
};

TEST_F(HelpViewerTest, FoundPageIsRecordedAndHandedToTheFrontEnd) {
  ASSERT_EQ(AHGotoPage(CFSTR("Fixture Help"), CFSTR("Guide.htm"), nullptr), kAHNoError);
  ASSERT_EQ(AHGotoPage(CFSTR("Fixture Help"), CFSTR("Guide.htm"), CFSTR("printing")), kAHNoError);
  auto events = vqtest::TakeEventsAsJSON();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].dump(), R"({"event":"help","book":"Fixture Help","page":"Guide.htm"})");
  EXPECT_EQ(events[1].dump(), R"({"event":"help","book":"Fixture Help","page":"Guide.htm","anchor":"printing"})");
  ASSERT_EQ(opened_.size(), 2u);
  // Compares the tail alone, because the front of the path depends on where the test data lies.
  EXPECT_TRUE(opened_[1].path.ends_with("/Fixture.bundle/Contents/Resources/Help/Guide.htm")) << opened_[1].path;
  EXPECT_EQ(opened_[1].anchor, "printing");
}

TEST_F(HelpViewerTest, RefusedAndMissingPagesOpenNothing) {
  struct Case {
    CFStringRef book;
    CFStringRef page;
    OSStatus status;
  } cases[] = {
      {CFSTR("Fixture Help"), CFSTR("../Panel.nib"), kAHBadName},
      {CFSTR("Fixture Help"), CFSTR("sub/Guide.htm"), kAHBadName},
      {CFSTR("Fixture Help"), CFSTR(".."), kAHBadName},
      {CFSTR("Fixture Help"), CFSTR("..\\Panel.nib"), kAHBadName},
      {CFSTR("Fixture Help"), CFSTR(""), kAHBadName},
      {CFSTR("Fixture Help"), CFSTR("Missing.htm"), kAHNotFound},
      {CFSTR("Fixture Help"), nullptr, kAHNotFound},  // the fixture book has no front page
      {CFSTR("No Such Book"), CFSTR("Guide.htm"), kAHNotFound},
      {nullptr, CFSTR("Guide.htm"), kAHBadName},
  };
  for (const auto& c : cases) EXPECT_EQ(AHGotoPage(c.book, c.page, nullptr), c.status) << CFStringGetUTF8(c.page);
  EXPECT_TRUE(TakeRecordedEvents().empty());
  EXPECT_TRUE(opened_.empty());
}

TEST(HelpRegisterTest, BundlesWithoutABookAreRefused) {
  FSRef corrupt{VQPDE_TEST_DATA "/bundles/Corrupt.bundle"};
  // This directory exists, so the refusal comes from its lack of a book and not from a missing
  // path.
  FSRef noBook{VQPDE_TEST_DATA "/bundles/Fixture.bundle/Contents"};
  EXPECT_EQ(AHRegisterHelpBook(&corrupt), kAHNotFound);
  EXPECT_EQ(AHRegisterHelpBook(&noBook), kAHNotFound);
  EXPECT_EQ(AHRegisterHelpBook(nullptr), kAHBadName);
}

}  // namespace
