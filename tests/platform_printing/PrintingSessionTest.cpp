/*
 * Checks that the ticket and PPD getters return what the host side put into a session, and how
 * they report a session that lacks it.
 */
#include <gtest/gtest.h>

#include <string>

#include "printing/PrintingHost.h"
#include "printing/PrintingSession.h"

namespace {

const std::string kPPD = std::string(VQPDE_TEST_DATA) + "/ppd/panes/Standard.ppd";

struct Session {
  Session() : session(PMHostCreateSession("Q")) {}
  ~Session() { PMHostReleaseSession(session); }
  PMPrintSession session;
};

TEST(PrintingSessionTest, TicketComesFromTheSession) {
  Session s;
  // Starts at a value the getter must overwrite.
  PMTicketRef ticket = -1;
  ASSERT_EQ(GetTicketFromSession(s.session, &ticket), 0);
  EXPECT_EQ(ticket, PMHostSessionGetTicket(s.session));
}

TEST(PrintingSessionTest, NoTicketIsReportedAndLeavesTheOutputAlone) {
  Session s;
  PMHostSessionRemoveData(s.session, CFSTR("PMPrintSettingsTicket"));
  // An arbitrary marker: on failure the getter must leave the caller's variable untouched.
  PMTicketRef ticket = 77;
  EXPECT_EQ(GetTicketFromSession(s.session, &ticket), -30891);
  EXPECT_EQ(ticket, 77);
  EXPECT_EQ(GetTicketFromSession(nullptr, &ticket), -30891);
}

TEST(PrintingSessionTest, PPDComesFromTheSession) {
  Session s;
  std::string error;
  ASSERT_TRUE(PMHostSessionOpenPPD(s.session, kPPD, &error)) << error;
  ppd_file_t* ppd = nullptr;
  ASSERT_EQ(GetPPDRefFromSession(s.session, &ppd), 0);
  EXPECT_EQ(ppd, PMHostSessionGetPPD(s.session));
}

TEST(PrintingSessionTest, MissingPPDPassesTheSessionStatusOn) {
  Session s;
  // Any non-null address will do; unlike the ticket getter, this one must clear its output on
  // failure.
  ppd_file_t* ppd = reinterpret_cast<ppd_file_t*>(&s);
  OSStatus status = GetPPDRefFromSession(s.session, &ppd);
  EXPECT_NE(status, 0);
  EXPECT_EQ(ppd, nullptr);
}

}  // namespace
