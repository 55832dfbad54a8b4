#include <cups/cups.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/CFData.h"
#include "core/CFNumber.h"
#include "printing/PMPrinting.h"
#include "printing/PrintingHost.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

const std::string kPPD = VQPDE_TEST_DATA "/printing/Office.ppd";

// Lets unique_ptr release a session through the host call, also when an assertion leaves the test
// early.
struct SessionDeleter {
  void operator()(PMPrintSession s) const { PMHostReleaseSession(s); }
};
using Session = std::unique_ptr<PMPrintSessionObject, SessionDeleter>;

// The ticket handle is stored as a number object; this unpacks it to the integer that the ticket
// calls take.
PMTicketRef TicketFromSession(PMPrintSession session) {
  CFTypeRef data = nullptr;
  EXPECT_EQ(PMSessionGetDataFromSession(session, CFSTR("PMPrintSettingsTicket"), &data), kPMNoError);
  std::int32_t handle = 0;
  EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle));
  return handle;
}

// The session data holds the bytes of a ppd_file_t pointer, not the PPD itself, so the result is
// valid only as long as that PPD stays open.
ppd_file_t* PPDFromSession(PMPrintSession session) {
  CFTypeRef data = nullptr;
  if (PMSessionGetDataFromSession(session, CFSTR("kPMPPDReference"), &data) != kPMNoError) return nullptr;
  ppd_file_t* ppd = nullptr;
  EXPECT_GE(CFDataGetLength(static_cast<CFDataRef>(data)), CFIndex(sizeof ppd));
  // Copied bytewise because the data's buffer need not be aligned for a pointer.
  std::memcpy(&ppd, CFDataGetBytePtr(static_cast<CFDataRef>(data)), sizeof ppd);
  return ppd;
}

// Flattens entries to text such as "k.user=alice by other", keeping their order, so one comparison
// covers order, value and writer.
std::vector<std::string> Rows(PMTicketRef ticket) {
  std::vector<std::string> rows;
  for (const auto& e : PMHostTicketGetEntries(ticket)) rows.push_back(e.key + "=" + e.value + " by " + e.client);
  return rows;
}

TEST(PrintingSystemTest, SessionGivesPrinterAndTicket) {
  Session session(PMHostCreateSession("Office_3F"));
  PMPrinter printer = nullptr;
  ASSERT_EQ(PMSessionGetCurrentPrinter(session.get(), &printer), kPMNoError);
  EXPECT_TRUE(CFEqual(PMPrinterGetID(printer), CFSTR("Office_3F")));
  EXPECT_EQ(TicketFromSession(session.get()), PMHostSessionGetTicket(session.get()));
  EXPECT_EQ(PMPrinterGetID(nullptr), nullptr);

  Session noPrinter(PMHostCreateSession(nullptr));
  EXPECT_NE(PMSessionGetCurrentPrinter(noPrinter.get(), &printer), kPMNoError);
  // The variable still held the first session's printer, so this shows that the failed call
  // cleared it.
  EXPECT_EQ(printer, nullptr);
  EXPECT_NE(PMHostSessionGetTicket(noPrinter.get()), PMHostSessionGetTicket(session.get()));
}

TEST(PrintingSystemTest, MissingDataAndBadArguments) {
  Session session(PMHostCreateSession("Office"));
  // A non-null marker that is never dereferenced; the failed lookup must replace it with null.
  CFTypeRef data = reinterpret_cast<CFTypeRef>(1);
  EXPECT_EQ(PMSessionGetDataFromSession(session.get(), CFSTR("kPMPPDReference"), &data), kPMNoSuchEntry);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(PMSessionGetDataFromSession(session.get(), CFSTR("NoSuchKey"), &data), kPMNoSuchEntry);
  EXPECT_NE(PMSessionGetDataFromSession(nullptr, CFSTR("PMPrintSettingsTicket"), &data), kPMNoError);
  EXPECT_NE(PMSessionGetDataFromSession(session.get(), nullptr, &data), kPMNoError);
  EXPECT_NE(PMSessionGetDataFromSession(session.get(), CFSTR("PMPrintSettingsTicket"), nullptr), kPMNoError);

  // A key that was present gives the same status after removal as one that never existed.
  PMHostSessionRemoveData(session.get(), CFSTR("PMPrintSettingsTicket"));
  EXPECT_EQ(PMSessionGetDataFromSession(session.get(), CFSTR("PMPrintSettingsTicket"), &data), kPMNoSuchEntry);
}

TEST(PrintingSystemTest, TicketKeepsFirstWriteOrderAndReplacesInPlace) {
  Session session(PMHostCreateSession("Office"));
  PMTicketRef ticket = TicketFromSession(session.get());
  CFStringRef client = CFSTR("com.corvane.mrt.AccountKind");
  std::string value = "2";
  ASSERT_EQ(PMTicketSetCString(ticket, client, CFSTR("k.jobType"), value.c_str(), false), kPMNoError);
  value = "changed after the write";  // the ticket keeps its own copy
  ASSERT_EQ(PMTicketSetCString(ticket, client, CFSTR("k.user"), "alice", false), kPMNoError);
  ASSERT_EQ(PMTicketSetCString(ticket, client, CFSTR("k.empty"), "", false), kPMNoError);
  ASSERT_EQ(PMTicketSetCString(ticket, CFSTR("other"), CFSTR("k.jobType"), "3", false), kPMNoError);
  EXPECT_EQ(Rows(ticket),
            (std::vector<std::string>{"k.jobType=3 by other", "k.user=alice by com.corvane.mrt.AccountKind",
                                      "k.empty= by com.corvane.mrt.AccountKind"}));
}

TEST(PrintingSystemTest, TicketWritesThatFail) {
  Session session(PMHostCreateSession("Office"));
  PMTicketRef ticket = PMHostSessionGetTicket(session.get());
  // Far enough from the one handle in use here to name no ticket.
  EXPECT_EQ(PMTicketSetCString(ticket + 1000, CFSTR("c"), CFSTR("k"), "v", false), kPMInvalidTicket);
  EXPECT_EQ(PMTicketSetCString(0, CFSTR("c"), CFSTR("k"), "v", false), kPMInvalidTicket);
  EXPECT_EQ(PMTicketSetCString(ticket, CFSTR("c"), nullptr, "v", false), kPMInvalidParameter);
  EXPECT_EQ(PMTicketSetCString(ticket, CFSTR("c"), CFSTR("k"), nullptr, false), kPMInvalidParameter);

  ASSERT_EQ(PMTicketSetCString(ticket, CFSTR("c"), CFSTR("k.locked"), "first", true), kPMNoError);
  // The lock belongs to the entry: it was set by the first write, and asking for no lock in the
  // second does not lift it, even for the same client.
  EXPECT_EQ(PMTicketSetCString(ticket, CFSTR("c"), CFSTR("k.locked"), "second", false), kPMLockedEntry);
  EXPECT_EQ(Rows(ticket), (std::vector<std::string>{"k.locked=first by c"}));

  // A released session's handle names nothing, and is not handed out again.
  session.reset();
  EXPECT_EQ(PMTicketSetCString(ticket, CFSTR("c"), CFSTR("k"), "v", false), kPMInvalidTicket);
  EXPECT_TRUE(PMHostTicketGetEntries(ticket).empty());
  Session next(PMHostCreateSession("Office"));
  // Reusing the number would let a stale handle write into another session's ticket.
  EXPECT_NE(PMHostSessionGetTicket(next.get()), ticket);
}

// Provides a scratch directory whose name contains the process id, so test processes running at
// the same time do not share it.
class PPDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vqpde-printing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes a gzip copy of the plain PPD, so both forms have the same content and the test can
  // expect the same attribute from each.
  std::string Compressed() {
    std::ifstream in(kPPD, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string path = (dir_ / "Office.ppd.gz").string();
    // "w9" makes CUPS write compressed output at the highest level.
    cups_file_t* out = cupsFileOpen(path.c_str(), "w9");
    EXPECT_NE(out, nullptr);
    cupsFileWrite(out, text.data(), text.size());
    // Closing flushes what is still buffered; the path must not be opened for reading before that.
    cupsFileClose(out);
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(PPDTest, OpensPlainAndCompressedPPDs) {
  // Binding the strings by reference is fine, since the list that holds them lives until the loop
  // ends.
  for (const std::string& path : {kPPD, Compressed()}) {
    Session session(PMHostCreateSession("Office"));
    std::string error;
    ASSERT_TRUE(PMHostSessionOpenPPD(session.get(), path, &error)) << error;
    ppd_file_t* ppd = PPDFromSession(session.get());
    ASSERT_NE(ppd, nullptr);
    EXPECT_EQ(ppd, PMHostSessionGetPPD(session.get()));
    ppd_attr_t* attr = ppdFindAttr(ppd, "VQZAccountingSettings", nullptr);
    ASSERT_NE(attr, nullptr) << path;
    EXPECT_STREQ(attr->value, "Printer01-Office");
  }
}

// Covers a file that exists but does not parse and one that does not exist; both must fail and
// leave the session without a PPD.
TEST_F(PPDTest, UnreadablePPDsGiveAMessageNamingTheFile) {
  std::string garbage = (dir_ / "Garbage.ppd").string();
  std::ofstream(garbage) << "this is not a PPD\n";
  for (const std::string& path : {garbage, (dir_ / "Missing.ppd").string()}) {
    Session session(PMHostCreateSession("Office"));
    std::string error;
    EXPECT_FALSE(PMHostSessionOpenPPD(session.get(), path, &error));
    // rfind with position 0 can match only at the start, so this tests for the prefix "<path>: ".
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(PPDFromSession(session.get()), nullptr);
  }
}

// The flag decides who closes the PPD. With false, releasing the session leaves it open for the
// caller, so the same pointer can then be handed to a second session with true.
TEST_F(PPDTest, AttachedPPDStaysTheCallersUnlessGiven) {
  ppd_file_t* ppd = ppdOpenFile(kPPD.c_str());
  ASSERT_NE(ppd, nullptr);
  {
    Session session(PMHostCreateSession("Office"));
    PMHostSessionSetPPD(session.get(), ppd, false);
    EXPECT_EQ(PPDFromSession(session.get()), ppd);
  }
  EXPECT_NE(ppdFindAttr(ppd, "VQZAccountingSettings", nullptr), nullptr);  // still open
  Session owner(PMHostCreateSession("Office"));
  PMHostSessionSetPPD(owner.get(), ppd, true);  // closed with the session; ASan would see a leak otherwise
}

}  // namespace
