/*
 * Checks the functions that ask the machine about itself: its name, its accounts, who runs the
 * process, the time and the time zone. Some tests replace the answers through SystemSeams, which
 * outlive the test that sets them, so their fixtures reset them in TearDown. Others query the real
 * system and depend on its user database. Changes of user ID happen in forked children, which
 * report back through their exit status. The date tests turn local fields into absolute time and
 * back, then pin a few known moments.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "system/CFDate.h"
#include "system/HostName.h"
#include "system/SystemSeams.h"
#include "system/UserDatabase.h"

namespace {

class SeamsFixture : public ::testing::Test {
 protected:
  void TearDown() override { ResetSystemSeams(); }
};

struct PrettyNameCase {
  const char* name;
  std::string text;
  std::optional<std::string> expected;
  // gtest picks this up by argument lookup, so a failing case is shown by its name and not by its
  // raw text.
  friend void PrintTo(const PrettyNameCase& c, std::ostream* os) { *os << c.name; }
};

class PrettyNameParsing : public ::testing::TestWithParam<PrettyNameCase> {};

TEST_P(PrettyNameParsing, ReadsTheValueAsTheShellWould) {
  // Both sides are optionals: nullopt means that the text sets no usable name, which differs from
  // a name made of blanks.
  EXPECT_EQ(ParseMachineInfoPrettyHostname(GetParam().text), GetParam().expected);
}

// The name is put together piece by piece, as a shell word is. In concatenatedSegments, "Anna" in
// double quotes, 's' in single quotes and an escaped blank before Mac join to Annas Mac. Inside
// double quotes a backslash is dropped before a quote, a backslash or a dollar sign but kept
// before n; inside single quotes it is kept everywhere. An unterminated quote gives no name, even
// though a line end follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrettyNameParsing,
    ::testing::Values(
        PrettyNameCase{"unquoted", "PRETTY_HOSTNAME=Office-Mac\n", "Office-Mac"},
        PrettyNameCase{"doubleQuoted", "PRETTY_HOSTNAME=\"Anna\xE2\x80\x99s Mac\"\n", "Anna\xE2\x80\x99s Mac"},
        PrettyNameCase{"doubleQuoteEscapes", R"(PRETTY_HOSTNAME="say \"hi\" \\ \$HOME \n")", R"(say "hi" \ $HOME \n)"},
        PrettyNameCase{"singleQuotedIsLiteral", R"(PRETTY_HOSTNAME='a \"b\" $c')", R"(a \"b\" $c)"},
        PrettyNameCase{"unquotedBackslash", R"(PRETTY_HOSTNAME=Room\ 4\'s)", "Room 4's"},
        PrettyNameCase{"concatenatedSegments", "PRETTY_HOSTNAME=\"Anna\"'s'\\ Mac", "Annas Mac"},
        PrettyNameCase{"continuedLine", "PRETTY_HOSTNAME=\"Front \\\nDesk\"\nCHASSIS=laptop\n", "Front Desk"},
        PrettyNameCase{"trailingBlanksDropped", "PRETTY_HOSTNAME=Lab Mac   \n", "Lab Mac"},
        PrettyNameCase{"quotedBlanksKept", "PRETTY_HOSTNAME=\"  \"\n", "  "},
        PrettyNameCase{"crlf", "PRETTY_HOSTNAME=Desk\r\nCHASSIS=vm\r\n", "Desk"},
        PrettyNameCase{"amongOtherKeys",
                       "# set by hostnamectl\nCHASSIS=desktop\n  PRETTY_HOSTNAME = 'Print Room'\nDEPLOYMENT=prod\n",
                       "Print Room"},
        PrettyNameCase{"lastAssignmentWins", "PRETTY_HOSTNAME=first\nPRETTY_HOSTNAME=second\n", "second"},
        PrettyNameCase{"commentedOut", "#PRETTY_HOSTNAME=hidden\n", std::nullopt},
        PrettyNameCase{"otherKeyWithSameStart", "PRETTY_HOSTNAME_OLD=x\n", std::nullopt},
        PrettyNameCase{"unterminatedQuote", "PRETTY_HOSTNAME=\"Lab\nCHASSIS=vm\n", std::nullopt},
        PrettyNameCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class MachineNameTest : public SeamsFixture {
 protected:
  // The path holds the process ID and the test's name, so parallel runs do not collide. A second
  // call in one test overwrites the same file.
  std::string WriteMachineInfo(const std::string& text) {
    const auto path =
        std::filesystem::temp_directory_path() / ("vqpde-machine-info-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // path is handed out.
    std::ofstream(path, std::ios::binary) << text;
    written_.push_back(path);
    return path.string();
  }
  void TearDown() override {
    // A path written twice is listed twice; removing a file that is already gone returns false and
    // does not throw.
    for (const auto& p : written_) std::filesystem::remove(p);
    SeamsFixture::TearDown();
  }
  void Use(std::string machineInfo, std::optional<std::string> hostName) {
    SystemSeams seams;
    seams.machineInfoPath = std::move(machineInfo);
    // hostName is captured by value because the seam is called after Use has returned. Without a
    // value the seam reports failure.
    seams.hostName = [hostName](std::string& name) {
      if (!hostName) return false;
      name = *hostName;
      return true;
    };
    SetSystemSeams(std::move(seams));
  }
  static std::string MachineName() {
    CFRef<CFStringRef> name(CSCopyMachineName());
    // A null reference becomes a visible marker, so the tests can compare strings in either case.
    return name ? CFStringGetUTF8(name.get()) : "<none>";
  }
  std::vector<std::filesystem::path> written_;
};

TEST_F(MachineNameTest, PrettyNameComesFirst) {
  Use(WriteMachineInfo("PRETTY_HOSTNAME=\"Anna\xE2\x80\x99s MacBook\"\n"), "annas-macbook");
  EXPECT_EQ(MachineName(), "Anna\xE2\x80\x99s MacBook");
}

TEST_F(MachineNameTest, FallsBackToTheHostName) {
  Use(WriteMachineInfo("CHASSIS=desktop\n"), "front-desk");
  EXPECT_EQ(MachineName(), "front-desk");
  Use(WriteMachineInfo("PRETTY_HOSTNAME=\n"), "front-desk");
  EXPECT_EQ(MachineName(), "front-desk");
  // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte (80 to BF), so the whole
  // name is rejected.
  Use(WriteMachineInfo("PRETTY_HOSTNAME=\"\xC3\x28\"\n"), "front-desk");
  EXPECT_EQ(MachineName(), "front-desk") << "a pretty name that is not UTF-8";
  Use("/nonexistent/machine-info", "front-desk");
  EXPECT_EQ(MachineName(), "front-desk");
}

TEST_F(MachineNameTest, NoNameAtAll) {
  Use("/nonexistent/machine-info", std::nullopt);
  EXPECT_EQ(MachineName(), "<none>");
}

// Uses no fixture and sets no seams, so it relies on earlier tests having reset theirs.
TEST(RealSystemServices, AnswerWithoutSeams) {
  std::string host;
  EXPECT_TRUE(SystemGetHostName(host));
  EXPECT_FALSE(host.empty());
  CFRef<CFStringRef> machine(CSCopyMachineName());
  EXPECT_TRUE(machine);

  const auto login = SystemGetLoginName();
  ASSERT_TRUE(login) << "the real user has an entry in the user database";
  const auto user = SystemLookupUser(*login);
  ASSERT_TRUE(user);
  const auto groups = SystemGetGroupsOfUser(*user);
  // The primary group comes from the user's own entry, so the list must hold it even where the
  // group's entry does not name the user as a member.
  EXPECT_NE(std::find(groups.begin(), groups.end(), user->primaryGroup), groups.end());

  const auto root = SystemLookupUser("root");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->uid, 0u);
  const auto rootGroup = SystemLookupGroup("root");
  ASSERT_TRUE(rootGroup);
  EXPECT_EQ(rootGroup->gid, 0u);
  EXPECT_FALSE(SystemLookupUser("no-such-user-vqpde"));
  EXPECT_FALSE(SystemLookupGroup("no-such-group-vqpde"));
  EXPECT_FALSE(SystemLookupUser(""));
}

// Who runs the dialog is the account of the real user ID: not the terminal's login, not the
// effective user, not what the environment says.
class IdentityTest : public ::testing::Test {
 protected:
  static std::optional<std::string> NameOf(uid_t uid) {
    passwd* entry = getpwuid(uid);
    // getpwuid may reuse its storage on the next call, so the name is copied out at once.
    return entry ? std::optional<std::string>(entry->pw_name) : std::nullopt;
  }
  // Runs body in a child whose real user ID is uid (its effective ID stays the superuser's).
  static void AsRealUser(uid_t uid, const std::function<bool()>& body) {
    // The skip returns from this helper only, but it marks the running test as skipped.
    if (geteuid() != 0) GTEST_SKIP() << "changing the real user ID needs the superuser";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The change of ID stays in the child, so later tests keep their own. _exit leaves without
    // running the parent's exit handlers a second time. The exit status is the one result that
    // comes back, so body has to return its verdict; a gtest failure recorded in the child would
    // be lost.
    if (pid == 0) _exit(setresuid(uid, 0, 0) == 0 && body() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal counts as a failure too, because WIFEXITED is false for it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as real user " << uid;
  }
};

TEST_F(IdentityTest, EnvironmentNamesNobody) {
  const std::optional<std::string> own = NameOf(getuid());
  ASSERT_TRUE(own);
  for (const char* variable : {"LOGNAME", "USER", "SUDO_USER"}) setenv(variable, "someone-else", 1);
  EXPECT_EQ(SystemGetLoginName(), own);
  const auto user = SystemGetRealUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->uid, getuid());
  for (const char* variable : {"LOGNAME", "USER", "SUDO_USER"}) unsetenv(variable);
}

TEST_F(IdentityTest, RealUserIDCountsNotTheEffectiveOne) {
  const uid_t other = 65534;
  const std::optional<std::string> name = NameOf(other);
  if (!name) GTEST_SKIP() << "no account with user ID 65534";
  AsRealUser(other, [&] {
    const auto user = SystemGetRealUser();
    return SystemGetLoginName() == name && user && user->uid == other;
  });
}

TEST_F(IdentityTest, UserIDWithoutAccountHasNoNameAndIsNoAdministrator) {
  // Searches upwards for a free ID: if 2147000000 had an account, 2147000001 would be tried next.
  uid_t unknown = 2147000000;
  while (getpwuid(unknown)) ++unknown;
  AsRealUser(unknown, [] { return !SystemGetLoginName() && !SystemGetRealUser() && !SystemRealUserIsAdministrator(); });
}

struct DateCase {
  const char* name;
  CFTimeInterval offset;  // of the zone, seconds east of UTC
  CFGregorianDate local;
};

class GregorianDates : public ::testing::TestWithParam<DateCase> {};

// A round trip alone would miss an error that cancels itself out in both directions; the known
// moments below cover that.
TEST_P(GregorianDates, BreakDownAndBuildBack) {
  const DateCase& c = GetParam();
  CFRef<CFTimeZoneRef> zone(CFTimeZoneCreateWithTimeIntervalFromGMT(c.offset));
  const CFAbsoluteTime at = CFGregorianDateGetAbsoluteTime(c.local, zone.get());
  const CFGregorianDate d = CFAbsoluteTimeGetGregorianDate(at, zone.get());
  EXPECT_EQ(d.year, c.local.year);
  EXPECT_EQ(d.month, c.local.month);
  EXPECT_EQ(d.day, c.local.day);
  EXPECT_EQ(d.hour, c.local.hour);
  EXPECT_EQ(d.minute, c.local.minute);
  // Absolute time is a double. Around 252 million seconds, where the 2008 case lies, neighbouring
  // values are about 3e-8 apart, so 59.7 comes back almost but not exactly.
  EXPECT_NEAR(d.second, c.local.second, 1e-6);
}

// Several cases sit on an edge. 23:59:59.7 on 31 December 2008 at five hours behind UTC is already
// 2009 in UTC. Midnight on 1 March 2010 at 19800 seconds ahead is still 18:30 on 28 February in
// UTC. The 1999 case is absolute time -31622400.5, where rounding towards zero would land in the
// year 2000.
INSTANTIATE_TEST_SUITE_P(Cases, GregorianDates,
                         ::testing::Values(DateCase{"referenceDate", 0, {2001, 1, 1, 0, 0, 0}},
                                           DateCase{"morningInFebruary", 3600, {2009, 2, 3, 9, 5, 7}},
                                           DateCase{"lastFractionOfTheYear", -5 * 3600, {2008, 12, 31, 23, 59, 59.7}},
                                           DateCase{"leapDay", 9 * 3600, {2024, 2, 29, 12, 30, 0.25}},
                                           DateCase{"beforeTheReferenceDate", 0, {1999, 12, 31, 23, 59, 59.5}},
                                           DateCase{"halfHourZone", 5.5 * 3600, {2010, 3, 1, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GregorianDateTest, KnownMomentsInUtc) {
  // 2009-02-03T09:05:07Z is 1233651907 seconds after 1970.
  const CFAbsoluteTime at = 1233651907.0 - kCFAbsoluteTimeIntervalSince1970;
  // A null zone is read as UTC.
  const CFGregorianDate d = CFAbsoluteTimeGetGregorianDate(at, nullptr);
  EXPECT_EQ(d.year, 2009);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 3);
  EXPECT_EQ(d.hour, 9);
  EXPECT_EQ(d.minute, 5);
  EXPECT_DOUBLE_EQ(d.second, 7.0);
  CFRef<CFTimeZoneRef> east(CFTimeZoneCreateWithTimeIntervalFromGMT(-3600));
  // Moment 0 is midnight UTC on 1 January 2001, so at -3600 it is still 23:00 on 31 December 2000.
  EXPECT_EQ(CFAbsoluteTimeGetGregorianDate(0.0, east.get()).year, 2000) << "an hour before the reference date";
}

TEST(GregorianDateTest, SystemZoneFollowsDaylightSaving) {
  const char* saved = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned; afterwards saved is
  // only tested for null.
  const std::string previous = saved ? saved : "";
  // POSIX counts zones westwards, so CET-1 lies one hour ahead of UTC. Summer time runs from the
  // last Sunday in March to the last Sunday in October. Spelling out the rule avoids depending on
  // installed zone files.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  CFRef<CFTimeZoneRef> zone(CFTimeZoneCopySystem());
  CFRef<CFTimeZoneRef> utc(CFTimeZoneCreateWithTimeIntervalFromGMT(0));
  // Both moments are built in UTC, so the offsets found below come from the tested zone alone.
  const CFAbsoluteTime winter = CFGregorianDateGetAbsoluteTime({2009, 2, 3, 12, 0, 0}, utc.get());
  const CFAbsoluteTime summer = CFGregorianDateGetAbsoluteTime({2009, 7, 3, 12, 0, 0}, utc.get());
  EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(zone.get(), winter), 3600);
  EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(zone.get(), summer), 7200);
  EXPECT_EQ(CFAbsoluteTimeGetGregorianDate(summer, zone.get()).hour, 14);
  // A variable that was unset is removed again, since an empty TZ means something else than none.
  if (saved)
    setenv("TZ", previous.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(SeamsFixture, ClockAndZoneFollowTheirSeams) {
  SystemSeams seams;
  seams.clock = [] { return 12345.5; };
  seams.systemTimeZone = [] { return CFTimeZoneCreateWithTimeIntervalFromGMT(7200); };
  SetSystemSeams(std::move(seams));
  EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 12345.5);
  CFRef<CFTimeZoneRef> zone(CFTimeZoneCopySystem());
  EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(zone.get(), 0), 7200);
  ResetSystemSeams();
  // 7e8 seconds are about 8102 days, which puts the bound in March 2023.
  EXPECT_GT(CFAbsoluteTimeGetCurrent(), 7e8) << "the real clock is past 2023";
}

}  // namespace
