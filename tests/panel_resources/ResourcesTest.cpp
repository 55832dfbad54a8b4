/*
 * Checks how a "head-tail" value is split and turned into the names of interface definitions and
 * help pages, and then how those names are looked up in a bundle. The name tests work on strings
 * alone, and one test needs no app bundle to be open. The others derive from a fixture that opens
 * a bundle, selects English and discards recorded events before and after each test. Help pages
 * are opened only after the help book is registered, and the recorded events show which pages were
 * really opened.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "events/EventLog.h"
#include "panel/Help.h"
#include "panel/Resources.h"
#include "support/Events.h"

namespace {

const std::string kAccountBundle = VQPDE_TEST_DATA "/bundles/Account.bundle";

// Takes over the reference, so a string passed in is released here after its text has been copied.
// Null becomes nullopt, which keeps a missing name apart from an empty one: the tail of "A-" is
// "", the tail of "NoDash" is nullopt.
std::optional<std::string> Text(CFStringRef s) {
  CFRef<CFStringRef> owned(s);
  return s ? std::optional<std::string>(CFStringGetUTF8(s)) : std::nullopt;
}

// When used inline as Str(x).get(), the temporary lives until the end of the full expression, long
// enough for the call it is passed to.
CFRef<CFStringRef> Str(const std::string& s) { return CFRef<CFStringRef>(CFStringCreateWithUTF8(s)); }

// The split is at the first dash, so "A-B-C" gives "A" and "B-C". The two parts are converted
// separately: the lone byte 0xC3 is not valid UTF-8 and loses the head, yet the tail "B" is still
// returned.
TEST(ResourceNameTest, HeadAndTail) {
  struct Case {
    const char* value;
    std::optional<std::string> head, tail;
  } cases[] = {
      {"A-B", "A", "B"},
      {"A-B-C", "A", "B-C"},
      {"-B", "", "B"},
      {"A-", "A", ""},
      {"Printer01-\xE6\x97\xA5", "Printer01", "\u65e5"},
      {"NoDash", std::nullopt, std::nullopt},
      {"\xC3-B", std::nullopt, "B"},
      {nullptr, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // The message replaces a null value by "null", because streaming a null char pointer is not
    // allowed.
    EXPECT_EQ(Text(GetAppResourceName(c.value, 0)), c.head) << (c.value ? c.value : "null");
    EXPECT_EQ(Text(GetAppResourceName(c.value, 1)), c.tail) << (c.value ? c.value : "null");
  }
  // Index 0 is the head and 1 the tail; another index yields null.
  EXPECT_EQ(Text(GetAppResourceName("A-B", 2)), std::nullopt);

  // The limit applies to each part and not to the whole: 254 + 1 + 254 = 509 bytes pass, while a
  // single part of 255 is refused.
  std::string longest(254, 'x');
  EXPECT_EQ(Text(GetAppResourceName((longest + "-" + longest).c_str(), 1)), longest);
  EXPECT_EQ(Text(GetAppResourceName((longest + "x-B").c_str(), 0)), std::nullopt);
  EXPECT_EQ(Text(GetAppResourceName(("A-" + longest + "x").c_str(), 1)), std::nullopt);
}

TEST(ResourceNameTest, FullNamesByPaneAndKind) {
  CFStringRef name = CFSTR("A");
  EXPECT_EQ(Text(GetAppFullResourceNameJBA(name, kResourceNameNib)), "VQPrintJBA_A");
  EXPECT_EQ(Text(GetAppFullResourceNameJBA(name, kResourceNameHelp)), "JBA_A");
  // A kind that is neither nib nor help adds no prefix, so the name comes back as it was.
  EXPECT_EQ(Text(GetAppFullResourceNameJBA(name, 7)), "A");
  EXPECT_EQ(Text(GetAppFullResourceNamePrintType(name, kResourceNameNib)), "VQPrintType_A");
  EXPECT_EQ(Text(GetAppFullResourceNamePrintType(name, kResourceNameHelp)), "SelectJobType_A");
  EXPECT_EQ(Text(GetAppFullResourceNamePrintType(name, -1)), "A");
  // An empty name still gets its prefix, whereas a null name gives null.
  EXPECT_EQ(Text(GetAppFullResourceNameJBA(CFSTR(""), kResourceNameNib)), "VQPrintJBA_");
  EXPECT_EQ(Text(GetAppFullResourceNameJBA(nullptr, kResourceNameNib)), std::nullopt);

  // 255 UTF-16 units at most: "JBA_" is 4.
  EXPECT_TRUE(Text(GetAppFullResourceNameJBA(Str(std::string(251, 'x')).get(), kResourceNameHelp)));
  // 4 + 252 = 256 units, one over the limit; the line above reaches exactly 255.
  EXPECT_FALSE(Text(GetAppFullResourceNameJBA(Str(std::string(252, 'x')).get(), kResourceNameHelp)));
}

// Three page names get the resource set inserted before the extension; others pass through
// unchanged. The match is case sensitive, which is why "jba.htm" stays as it is.
TEST(HelpPageTest, ButtonPagesFollowTheResourceSet) {
  struct Case {
    const char* page;
    const char* expected;
  } cases[] = {
      {"JBA.htm", "JBA_B-C.htm"},
      {"DetailedUS.htm", "DetailedUS_B-C.htm"},
      {"EnterUD.htm", "EnterUD_B-C.htm"},
      {"Other.htm", "Other.htm"},
      {"jba.htm", "jba.htm"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(CopyJBAHelpPageForResourceSet(Str(c.page).get(), CFSTR("B-C"))), c.expected) << c.page;
  // With no resource set this function falls back to the page it was given. The print type
  // function is given no page, so it returns null instead.
  EXPECT_EQ(Text(CopyJBAHelpPageForResourceSet(CFSTR("JBA.htm"), nullptr)), "JBA.htm");
  EXPECT_EQ(Text(CopyPrintTypeHelpPageForResourceSet(CFSTR("B"))), "SelectJobType_B.htm");
  EXPECT_EQ(Text(CopyPrintTypeHelpPageForResourceSet(nullptr)), std::nullopt);
}

TEST(BundleAbsentTest, HelpOperationsReportNotFound) {
  // The precondition of this test: with an app bundle open, the calls below could succeed.
  ASSERT_EQ(GetAppBundleRef(), nullptr);
  EXPECT_EQ(RegisterMyHelpBook(), -43);
  EXPECT_EQ(GotoHelpPage(CFSTR("JBA_B.htm"), nullptr, CFSTR("Help Viewer Title for Job Accounting")), -43);
}

// A bundle opened for one test and read in English; no recorded event crosses from one test to
// the next.
class OpenedBundleTest : public ::testing::Test {
 protected:
  explicit OpenedBundleTest(std::string path) : path_(std::move(path)) {}
  // A bundle that cannot be opened fails the assertion here, and GoogleTest then skips the test
  // body. Draining the events last also drops any that opening the bundle may have recorded.
  void SetUp() override {
    std::string error;
    bundle_.reset(CFBundleCreateWithPath(path_, &error));
    ASSERT_TRUE(bundle_) << error;
    CFBundleSetPreferredLanguage("en");
    TakeRecordedEvents();
  }
  // Puts back the process-wide language choice. The bundle itself stays held until the fixture
  // object is destroyed, after this has run.
  void TearDown() override {
    CFBundleSetPreferredLanguage(nullptr);
    TakeRecordedEvents();
  }
  std::string path_;
  CFRef<CFBundleRef> bundle_;
};

class AccountBundleTest : public OpenedBundleTest {
 protected:
  AccountBundleTest() : OpenedBundleTest(kAccountBundle) {}
};

TEST_F(AccountBundleTest, FoundByItsIdentifier) { EXPECT_EQ(GetAppBundleRef(), bundle_.get()); }

TEST_F(AccountBundleTest, ResourceSetCheck) {
  // The head selects the interface definition and the tail the help page, and both must exist for
  // the pane asked about. "A-B-C" needs VQPrintJBA_A.nib and JBA_B-C.htm for job accounting; for
  // print type its help page is absent, so the answer is false. The two values containing "../"
  // must answer false as well, so a part cannot name a file by way of a path.
  struct Case {
    const char* value;
    PaneKind pane;
    bool present;
  } cases[] = {
      {"A-B", PaneKind::kJobAccounting, true},
      {"A-B", PaneKind::kPrintType, true},
      {"A-B-C", PaneKind::kJobAccounting, true},  // JBA_B-C.htm
      {"A-B-C", PaneKind::kPrintType, false},     // no SelectJobType_B-C.htm
      {"-B", PaneKind::kJobAccounting, true},     // VQPrintJBA_.nib
      {"-B", PaneKind::kPrintType, false},
      {"Z-B", PaneKind::kJobAccounting, false},     // no interface definition
      {"A-Z", PaneKind::kJobAccounting, false},     // no help page
      {"Help-B", PaneKind::kJobAccounting, false},  // the definition must be at the top level
      {"AB", PaneKind::kJobAccounting, false},
      {"../Resources/VQPrintJBA_A-B", PaneKind::kJobAccounting, false},
      {"A-../JBA_B", PaneKind::kJobAccounting, false},
      {nullptr, PaneKind::kJobAccounting, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BundleHasResourceSet(bundle_.get(), c.value, c.pane), c.present)
        << (c.value ? c.value : "null") << (c.pane == PaneKind::kPrintType ? " print type" : " job accounting");
  EXPECT_FALSE(BundleHasResourceSet(nullptr, "A-B", PaneKind::kJobAccounting));
}

TEST_F(AccountBundleTest, HelpBookRegisteredAndPagesOpened) {
  // Registration has to succeed before pages can be opened, so a failure ends the test here.
  ASSERT_EQ(RegisterMyHelpBook(), 0);
  CFStringRef bookKey = CFSTR("Help Viewer Title for Job Accounting");
  EXPECT_EQ(GotoHelpPage(CFSTR("JBA_B.htm"), nullptr, bookKey), 0);
  EXPECT_EQ(GotoHelpPage(CFSTR("DetailedUS_B.htm"), CFSTR("top"), bookKey), 0);
  EXPECT_NE(GotoHelpPage(CFSTR("../English.lproj/Localizable.strings"), nullptr, bookKey), 0);
  EXPECT_NE(GotoHelpPage(CFSTR("JBA_B.htm"), nullptr, CFSTR("Unknown Book Key")), 0);
  EXPECT_EQ(GotoHelpPage(CFSTR("JBA_B.htm"), nullptr, nullptr), -43);

  auto events = vqtest::TakeEventsAsJSON();
  // Only the two successful calls leave an event; the three refused ones and the registration
  // leave none.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].dump(), R"({"event":"help","book":"Account Help","page":"JBA_B.htm"})");
  // The anchor key appears only for the call that passed one.
  EXPECT_EQ(events[1].dump(), R"({"event":"help","book":"Account Help","page":"DetailedUS_B.htm","anchor":"top"})");
}

}  // namespace

namespace {

// The bundle as built: its Info.plist, strings and resources must agree with the naming rule.
class ShippedBundleTest : public OpenedBundleTest {
 protected:
  ShippedBundleTest() : OpenedBundleTest(VQPDE_BUNDLE_DIR) {}
};

TEST_F(ShippedBundleTest, StandardResourceSetAndHelpBook) {
  ASSERT_EQ(GetAppBundleRef(), bundle_.get());
  // Printer01 selects the interface definition VQPrintJBA_Printer01, and Standard selects the help
  // page JBA_Standard.htm.
  EXPECT_TRUE(BundleHasResourceSet(bundle_.get(), "Printer01-Standard", PaneKind::kJobAccounting));
  EXPECT_TRUE(BundleHasResourceSet(bundle_.get(), "Printer00-Standard", PaneKind::kPrintType));
  ASSERT_EQ(RegisterMyHelpBook(), 0);
  for (const auto& pair : JBAHelpString) {
    // Each listed page is renamed for the set first, so the bundle has to contain a Standard
    // variant of every page in JBAHelpString.
    CFRef<CFStringRef> page(CopyJBAHelpPageForResourceSet(Str(pair.page).get(), CFSTR("Standard")));
    EXPECT_EQ(GotoHelpPage(page.get(), nullptr, CFSTR("Help Viewer Title for Job Accounting")), 0)
        << CFStringGetUTF8(page.get());
  }
  CFRef<CFStringRef> printType(CopyPrintTypeHelpPageForResourceSet(CFSTR("Standard")));
  EXPECT_EQ(GotoHelpPage(printType.get(), nullptr, CFSTR("Help Viewer Title for Job Accounting")), 0);
  // One event is the print type page, so JBAHelpString has to supply the other three. Adding a
  // page to that list changes this number.
  EXPECT_EQ(TakeRecordedEvents().size(), 4u);
}

}  // namespace
