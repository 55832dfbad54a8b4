/*
 * Checks what identifies the client computer in a print ticket: machine name, host name,
 * hexadecimal IPv4 address, and local date and time. The fixture replaces the system's sources
 * with callbacks held in seams_ and installs them with Apply(). Those callbacks read the fixture's
 * fields when they are called, while a replaced callback or timeout needs another Apply(). Tests
 * then call the functions under test and read back the ticket or the output buffers. Later tests
 * drive the run loop that waits for the resolver, through timeout, interruption and a resolution
 * started early. One test runs without the fixture, against the real system.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <regex>

#include "jba/ClientIdentification.h"
#include "printing/PrintingHost.h"
#include "runloop/CFRunLoop.h"
#include "support/SocketAddresses.h"
#include "system/SystemSeams.h"

namespace {

// These literals are compared with the keys found in the ticket, so renaming a key in the tested
// code fails the tests until it is renamed here too.
const char* const kMachineKey = "com.corvane.mrt.printsettings.JBAMacHostNameStringTicket";
const char* const kHostKey = "com.corvane.mrt.printsettings.JBAHostNameStringTicket";
const char* const kAddressKey = "com.corvane.mrt.printsettings.JBAIPAddressStringTicket";
const char* const kDateKey = "com.corvane.mrt.printsettings.JBATavoPrintDateTicketKey";
const char* const kTimeKey = "com.corvane.mrt.printsettings.JBATavoPrintTimeTicketKey";

using vqtest::IPv4;
using vqtest::IPv6;

// A printing session with its ticket, and every system seam pointed at a fixture: the machine
// "Front Desk" (host name front-desk) whose resolver knows 192.168.1.10, on 3 February 2009 at
// 09:05:07 in a zone one hour east of UTC.
class ClientIdentificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = PMHostCreateSession("Office_Printer");
    ticket_ = PMHostSessionGetTicket(session_);
    machineInfo_ =
        std::filesystem::temp_directory_path() / ("vqpde-clientinfo-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    SetMachineInfo("PRETTY_HOSTNAME='Front Desk'\n");
    seams_.machineInfoPath = machineInfo_.string();
    // An empty hostName_ makes the callback report failure, which is how a test simulates a
    // computer without a host name.
    seams_.hostName = [this](std::string& name) {
      if (!hostName_) return false;
      name = *hostName_;
      return true;
    };
    // The resolver can run while the test's thread waits in its run loop, so the log is written
    // under a lock. The addresses are handed out even when resolveError_ is set, which lets a case
    // prove that an error outweighs a filled list.
    seams_.resolve = [this](const std::string& name, SystemAddressList& out) {
      std::lock_guard<std::mutex> guard(resolverLock_);
      resolvedNames_.push_back(name);
      out = addresses_;
      return resolveError_;
    };
    seams_.resolveTimeout = 5.0;
    seams_.systemTimeZone = [] { return CFTimeZoneCreateWithTimeIntervalFromGMT(3600); };
    SetLocalTime({2009, 2, 3, 9, 5, 7});
    Apply();
  }

  // The installed callbacks capture this, so they are taken out before the fixture they point to
  // is destroyed.
  void TearDown() override {
    ResetSystemSeams();
    PMHostReleaseSession(session_);
    std::filesystem::remove(machineInfo_);
  }

  void Apply() { SetSystemSeams(seams_); }

  // The temporary stream truncates the file and closes at the end of the statement, so an empty
  // text leaves an empty file and the next read sees the new content.
  void SetMachineInfo(const std::string& text) { std::ofstream(machineInfo_, std::ios::binary) << text; }

  // Turns a wall-clock time in the fixture's zone into a fixed moment: 09:05:07 here is 08:05:07
  // UTC. The clock captures that value, so repeated reads within a test agree. The new clock
  // counts only after Apply().
  void SetLocalTime(CFGregorianDate local) {
    CFRef<CFTimeZoneRef> zone(CFTimeZoneCreateWithTimeIntervalFromGMT(3600));
    const CFAbsoluteTime at = CFGregorianDateGetAbsoluteTime(local, zone.get());
    seams_.clock = [at] { return at; };
  }

  std::vector<std::pair<std::string, std::string>> Entries() const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& e : PMHostTicketGetEntries(ticket_)) entries.emplace_back(e.key, e.value);
    return entries;
  }

  // An absent entry gives a marker instead of an empty string, because several tests must tell
  // "written as empty" from "not written".
  std::string Entry(const char* key) const {
    for (const auto& e : PMHostTicketGetEntries(ticket_))
      if (e.key == key) return e.value;
    return "<missing>";
  }

  // Neither buffer is initialised, so a test that expects an empty address also requires the call
  // to terminate the buffer when it finds no address.
  std::string Address() {
    char hostName[kClientHostNameSize];
    char address[kClientAddressSize];
    GetClientIPAddress(hostName, address);
    return address;
  }

  PMPrintSession session_ = nullptr;
  PMTicketRef ticket_ = 0;
  std::filesystem::path machineInfo_;
  SystemSeams seams_;
  std::optional<std::string> hostName_ = "front-desk";
  std::mutex resolverLock_;
  // Names in the order the resolver was asked. Its size shows whether an answer was reused or
  // requested again.
  std::vector<std::string> resolvedNames_;
  SystemAddressList addresses_ = {IPv4("192.168.1.10")};
  int resolveError_ = 0;
};

TEST_F(ClientIdentificationTest, WritesTheFiveEntriesInOrderAfterThePanesOwn) {
  // The pane's own entry goes in first, so the comparison below also shows that the five new ones
  // are appended behind it and leave it untouched.
  ASSERT_EQ(PMTicketSetCString(ticket_, CFSTR("com.corvane.mrt.AccountKind"),
                               CFSTR("com.corvane.mrt.printsettings.JBAAccountModeListCtrlTicket"), "1", false),
            0);
  ASSERT_TRUE(SetInformationToTicket(ticket_, false));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"com.corvane.mrt.printsettings.JBAAccountModeListCtrlTicket", "1"},
      {kMachineKey, "Front Desk"},
      {kHostKey, "front-desk"},
      {kAddressKey, "IC0A8010A"},
      {kDateKey, "02/03/2009"},
      {kTimeKey, "09:05:07"},
  };
  EXPECT_EQ(Entries(), expected);
  for (const auto& e : PMHostTicketGetEntries(ticket_)) {
    EXPECT_EQ(e.client, "com.corvane.mrt.AccountKind");
    EXPECT_FALSE(e.locked);
  }
  EXPECT_EQ(resolvedNames_, std::vector<std::string>{"front-desk"});

  // A second Sync replaces the values in place.
  hostName_ = "back-office";
  Apply();
  // This pass sets the locked flag. The entry count must stay at six, and the last entry, the
  // time, shows that the flag got as far as the final write.
  ASSERT_TRUE(SetInformationToTicket(ticket_, true));
  EXPECT_EQ(Entries().size(), expected.size());
  EXPECT_EQ(Entry(kHostKey), "back-office");
  EXPECT_TRUE(PMHostTicketGetEntries(ticket_).back().locked) << "the locked flag reaches every write";
}

// Entries are written in the order machine, host, address, date, time. A locked address entry
// makes the third write fail, so the first two remain in the ticket, the locked value survives and
// the last two are not attempted. Nothing is rolled back.
TEST_F(ClientIdentificationTest, FailedWriteStopsTheRest) {
  CFRef<CFStringRef> addressKey(CFStringCreateWithUTF8(kAddressKey));
  ASSERT_EQ(PMTicketSetCString(ticket_, CFSTR("com.corvane.mrt.AccountKind"), addressKey.get(), "locked", true), 0);
  EXPECT_FALSE(SetInformationToTicket(ticket_, false));
  EXPECT_EQ(Entry(kMachineKey), "Front Desk");
  EXPECT_EQ(Entry(kHostKey), "front-desk");
  EXPECT_EQ(Entry(kAddressKey), "locked");
  EXPECT_EQ(Entry(kDateKey), "<missing>");
  EXPECT_EQ(Entry(kTimeKey), "<missing>");

  EXPECT_FALSE(SetInformationToTicket(ticket_ + 1000, false)) << "a ticket that does not exist";
}

struct FilterCase {
  const char* name;
  std::string value;
  std::string written;
};

class MachineNameFilter : public ClientIdentificationTest, public ::testing::WithParamInterface<FilterCase> {};

// The bounds let through bytes from 0x20 to 0xFE, which covers every byte of a multi-byte UTF-8
// character, so only control bytes fall outside. The typographic apostrophe is replaced all the
// same, with one underscore for each of its three bytes. The capacity of 64 includes the
// terminator: 63 bytes fit, 64 give an empty entry. Of a text that fits, at most 32 bytes are
// written.
TEST_P(MachineNameFilter, WritesWhatThePrinterCanShow) {
  const std::uint8_t lowest = 0x20;
  const std::uint8_t highest = 0xFE;
  CFRef<CFStringRef> value(CFStringCreateWithUTF8(GetParam().value));
  ASSERT_TRUE(value);
  ASSERT_TRUE(SetCFStringToTicketWithByteFilter(ticket_, value.get(), CFSTR("key"), false, &lowest, &highest, 64));
  EXPECT_EQ(Entry("key"), GetParam().written);
}

// Forty bytes fit the capacity of 64 but exceed the 32 that are written, so the expected entry
// ends in "Color-Prin".
const std::string k40 = "Accounting-Department-Color-Printer-0040";

// Two cases fix the order of the steps. With 31 letters before an apostrophe, the cut at 32 falls
// inside it and the whole character goes; replacing first would have left an underscore in place
// 32. With 32 blanks before "tail", the cut leaves only blanks, and the entry becomes empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MachineNameFilter,
    ::testing::Values(FilterCase{"possessive", "Anna\xE2\x80\x99s Mac \xE2\x80\x99\xE2\x80\x99", "Anna___s Mac ______"},
                      FilterCase{"otherMultiByteKept",
                                 "B\xC3\xBC"
                                 "ro \xE6\x97\xA5",
                                 "B\xC3\xBC"
                                 "ro \xE6\x97\xA5"},
                      FilterCase{"controlBytes", "Tab\there\x01\x1F\x7F", "Tab_here__\x7F"},
                      FilterCase{"fortyAsciiKeepsThirtyTwo", k40, k40.substr(0, 32)},
                      FilterCase{"sixtyThreeBytesFit", std::string(63, 'm'), std::string(32, 'm')},
                      FilterCase{"sixtyFourAsciiBytes", std::string(64, 'm'), ""},
                      FilterCase{"sixtyFourUtf8Bytes",
                                 [] {
                                   std::string s;
                                   // Thirty-two characters of two bytes make 64 bytes, so the
                                   // value is too long although it has few characters: the
                                   // capacity counts bytes.
                                   for (int i = 0; i < 32; ++i) s += "\xC3\xA9";
                                   return s;
                                 }(),
                                 ""},
                      FilterCase{"cutBetweenCharacters",
                                 [] {
                                   std::string s;
                                   // Eleven characters of three bytes make 33 bytes, one more than
                                   // may be written.
                                   for (int i = 0; i < 11; ++i) s += "\xE6\x97\xA5";
                                   return s;
                                 }(),
                                 [] {
                                   std::string s;
                                   // A cut at byte 32 would split the eleventh character, so ten
                                   // whole ones remain, 30 bytes.
                                   for (int i = 0; i < 10; ++i) s += "\xE6\x97\xA5";
                                   return s;
                                 }()},
                      FilterCase{"apostropheAcrossTheCut",
                                 std::string(31, 'a') + "\xE2\x80\x99"
                                                        "s",
                                 std::string(31, 'a')},
                      FilterCase{"blanksOnly", "      ", ""},
                      FilterCase{"blanksBeforeTheCut", std::string(32, ' ') + "tail", ""}, FilterCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A capacity above 256 is the one case here that fails and leaves no entry. Text that is too long,
// or no text at all, still succeeds and writes an empty entry, so a caller can't detect it from
// the return value.
TEST_F(ClientIdentificationTest, ByteFilterCapacities) {
  const std::uint8_t lowest = 0x20;
  const std::uint8_t highest = 0x7E;
  CFRef<CFStringRef> long300(CFStringCreateWithUTF8(std::string(300, 'x')));
  EXPECT_FALSE(SetCFStringToTicketWithByteFilter(ticket_, CFSTR("x"), CFSTR("refused"), false, &lowest, &highest, 257));
  EXPECT_EQ(Entry("refused"), "<missing>");
  ASSERT_TRUE(
      SetCFStringToTicketWithByteFilter(ticket_, CFSTR("Caf\u00e9"), CFSTR("narrow"), false, &lowest, &highest, 0));
  EXPECT_EQ(Entry("narrow"), "Caf__") << "capacity 0 means 256; bytes above the highest become underscores";
  ASSERT_TRUE(SetCFStringToTicketWithByteFilter(ticket_, long300.get(), CFSTR("tooLong"), false, &lowest, &highest, 0));
  EXPECT_EQ(Entry("tooLong"), "");
  ASSERT_TRUE(SetCFStringToTicketWithByteFilter(ticket_, nullptr, CFSTR("none"), false, &lowest, &highest, 64));
  EXPECT_EQ(Entry("none"), "");
}

TEST_F(ClientIdentificationTest, MachineNameFromTheSystem) {
  // The value is in double quotes with escaped quotes inside. The escapes are undone before the
  // byte filter runs, so the inner quotes reach the ticket while the apostrophe turns into three
  // underscores.
  SetMachineInfo("PRETTY_HOSTNAME=\"Anna\xE2\x80\x99s \\\"Mac\\\"\"\n");
  ASSERT_TRUE(SetInformationToTicket(ticket_, false));
  EXPECT_EQ(Entry(kMachineKey), "Anna___s \"Mac\"");

  SetMachineInfo("");
  ASSERT_TRUE(SetInformationToTicket(ticket_, false));
  EXPECT_EQ(Entry(kMachineKey), "front-desk") << "without a pretty name the host name stands in";

  hostName_.reset();
  Apply();
  // The two writes above have already logged lookups, so the log is emptied before checking that
  // this one makes none.
  resolvedNames_.clear();
  ASSERT_TRUE(SetInformationToTicket(ticket_, false));
  EXPECT_EQ(Entry(kMachineKey), "");
  EXPECT_EQ(Entry(kHostKey), "");
  EXPECT_EQ(Entry(kAddressKey), "");
  EXPECT_TRUE(resolvedNames_.empty()) << "no host name, nothing to resolve";
}

// The limit is 255 bytes plus the terminator. Text that is too long, null, or not valid UTF-8
// (here a lead byte with nothing after it) is written as an empty entry, and the call still
// reports success.
TEST_F(ClientIdentificationTest, CStringEntries) {
  ASSERT_TRUE(SetCStringToTicket(ticket_, std::string(255, 'h').c_str(), CFSTR("fits"), false));
  ASSERT_TRUE(SetCStringToTicket(ticket_, std::string(256, 'h').c_str(), CFSTR("tooLong"), false));
  ASSERT_TRUE(SetCStringToTicket(ticket_, "bad\xC3", CFSTR("notUtf8"), false));
  ASSERT_TRUE(SetCStringToTicket(ticket_, nullptr, CFSTR("none"), false));
  EXPECT_EQ(Entry("fits"), std::string(255, 'h'));
  EXPECT_EQ(Entry("tooLong"), "");
  EXPECT_EQ(Entry("notUtf8"), "");
  EXPECT_EQ(Entry("none"), "");
}

TEST_F(ClientIdentificationTest, HostNameOfSeventyCharactersKeepsSixtyFour) {
  const std::string name(70, 'h');
  hostName_ = name;
  Apply();
  char hostName[kClientHostNameSize];
  char address[kClientAddressSize];
  // Filling the buffer with a visible character means the 64 kept characters compare equal only if
  // the call itself puts a terminator behind them.
  std::memset(hostName, 'x', sizeof hostName);
  GetClientIPAddress(hostName, address);
  EXPECT_EQ(std::string(hostName), name.substr(0, 64));
  EXPECT_EQ(std::string(address), "IC0A8010A");
  EXPECT_EQ(resolvedNames_, std::vector<std::string>{name}) << "the whole name is resolved";
  ASSERT_TRUE(SetInformationToTicket(ticket_, false));
  EXPECT_EQ(Entry(kHostKey), name.substr(0, 64));
}

// The resolver's outcome, as a list and an error code, and the address text it must lead to.
struct AddressCase {
  const char* name;
  SystemAddressList addresses;
  int error;
  std::string entry;
};

class AddressEntry : public ClientIdentificationTest, public ::testing::WithParamInterface<AddressCase> {};

// The last usable IPv4 address in the list wins. IPv6 addresses and entries that can't be
// converted are passed over wherever they stand, and with no IPv4 address left, or after a
// resolver error, the text is empty.
TEST_P(AddressEntry, HexadecimalFormOfTheIPv4Address) {
  addresses_ = GetParam().addresses;
  resolveError_ = GetParam().error;
  Apply();
  EXPECT_EQ(Address(), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressEntry,
    ::testing::Values(
        AddressCase{"privateNetwork", {IPv4("192.168.1.10")}, 0, "IC0A8010A"},
        AddressCase{"singleDigitsPadded", {IPv4("10.0.0.1")}, 0, "I0A000001"},
        AddressCase{"allOnes", {IPv4("255.255.255.255")}, 0, "IFFFFFFFF"},
        AddressCase{"IPv4Last", {IPv6("2001:db8::1"), IPv4("172.16.5.4")}, 0, "IAC100504"},
        AddressCase{"lastOfSeveralIPv4", {IPv4("10.0.0.1"), IPv4("10.0.0.2")}, 0, "I0A000002"},
        AddressCase{"IPv6LastAfterIPv4", {IPv4("172.16.5.4"), IPv6("2001:db8:85a3::8a2e:370:7334")}, 0, "IAC100504"},
        AddressCase{"IPv6Only", {IPv6("2001:db8:85a3::8a2e:370:7334")}, 0, ""},
        AddressCase{"shortIPv6Only", {IPv6("::1")}, 0, ""},
        AddressCase{"unconvertibleLast", {IPv4("10.0.0.1"), std::vector<std::uint8_t>(8, 0xFF)}, 0, "I0A000001"},
        AddressCase{"noAddresses", {}, 0, ""}, AddressCase{"resolverError", {IPv4("10.0.0.1")}, EAI_NONAME, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientIdentificationTest, NameThatIsNotAsciiIsNotResolved) {
  hostName_ = "b\xC3\xBCro";
  Apply();
  EXPECT_EQ(Address(), "");
  EXPECT_TRUE(resolvedNames_.empty());
  char out[8];
  // A null name, a null buffer and a negative size are each refused through the return value.
  EXPECT_FALSE(getHostAddress(nullptr, out, sizeof out));
  EXPECT_FALSE(getHostAddress("front-desk", nullptr, 8));
  EXPECT_FALSE(getHostAddress("front-desk", out, -1));
}

// After a timeout of 0.1 seconds the address entry is empty, yet the call succeeds and the entries
// after it are still written, so a dead name server costs the ticket only its address.
TEST_F(ClientIdentificationTest, ResolverThatNeverAnswersLeavesTheAddressEmpty) {
  struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
  };
  // The resolver is still blocked when the wait is given up and may finish after the test has
  // returned. Shared ownership keeps the gate alive for it, and the callback captures neither the
  // fixture nor any local.
  auto gate = std::make_shared<Gate>();
  seams_.resolve = [gate](const std::string&, SystemAddressList& out) {
    std::unique_lock<std::mutex> guard(gate->lock);
    // The predicate covers spurious wake-ups and a gate that was opened before the wait began.
    gate->opened.wait(guard, [&] { return gate->open; });
    out = {IPv4("10.0.0.1")};
    return 0;
  };
  seams_.resolveTimeout = 0.1;
  Apply();
  ASSERT_TRUE(SetInformationToTicket(ticket_, false));
  EXPECT_EQ(Entry(kAddressKey), "");
  EXPECT_EQ(Entry(kHostKey), "front-desk");
  EXPECT_EQ(Entry(kTimeKey), "09:05:07");
  {
    std::lock_guard<std::mutex> guard(gate->lock);
    // Releases the blocked resolver so that it can end; the test does not wait for it.
    gate->open = true;
  }
  gate->opened.notify_all();
}

// Fires inside the wait of getHostAddress and ends that run of the loop before an answer has
// arrived.
void StopTheLoop(CFRunLoopTimerRef, void*) { CFRunLoopStop(CFRunLoopGetCurrent()); }

// Calls getHostAddress from a timer while an outer call is still waiting on the same loop, and
// stores the result through the timer's info pointer.
void AskAgain(CFRunLoopTimerRef, void* info) {
  char out[kClientAddressSize];
  *static_cast<bool*>(info) = getHostAddress("front-desk", out, sizeof out);
}

TEST_F(ClientIdentificationTest, WaitEndedByAnotherSourceDropsTheAnswer) {
  struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::promise<void> returned;
  };
  auto gate = std::make_shared<Gate>();
  seams_.resolve = [gate](const std::string&, SystemAddressList& out) {
    std::unique_lock<std::mutex> guard(gate->lock);
    gate->opened.wait(guard, [&] { return gate->open; });
    out = {IPv4("10.0.0.1")};
    // A promise can be fulfilled only once, so a second resolution getting this far would throw.
    // The nested request must therefore be turned away before it reaches the resolver.
    gate->returned.set_value();
    return 0;
  };
  Apply();
  // While the first resolution waits, another source of the loop asks for a second one, which is
  // refused, and then a third stops the loop.
  bool nestedAnswer = true;
  // The flag starts as true, so finding it false later proves that the timer fired and that the
  // nested call was refused. The timer holds a pointer to this local, which must outlive it.
  const CFRunLoopTimerContext nested{0, &nestedAnswer, nullptr, nullptr};
  // An interval of 0 makes both timers fire once. The nested request comes at 0.01 seconds and the
  // stop at 0.05, well before the fixture's timeout of 5 seconds, so the timeout can't be what
  // ends the wait.
  CFRef<CFRunLoopTimerRef> ask(
      CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.01, 0, 0, 0, AskAgain, &nested));
  CFRef<CFRunLoopTimerRef> stop(
      CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.05, 0, 0, 0, StopTheLoop, nullptr));
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), ask.get(), kCFRunLoopDefaultMode);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), stop.get(), kCFRunLoopDefaultMode);
  // The buffer is on the heap so that it can be freed while the resolver is still blocked. A late
  // answer must not be written through the old pointer.
  auto out = std::make_unique<char[]>(kClientAddressSize);
  EXPECT_FALSE(getHostAddress("front-desk", out.get(), kClientAddressSize));
  EXPECT_FALSE(nestedAnswer);
  out.reset();

  auto returned = gate->returned.get_future();
  {
    std::lock_guard<std::mutex> guard(gate->lock);
    gate->open = true;
  }
  gate->opened.notify_all();
  // Waits until the resolver has produced its answer, so the check below runs after the late
  // result exists.
  returned.wait();
  // The loop reports "finished" when its mode has no sources or timers left. Both timers have
  // fired and are gone, so a source left by the abandoned lookup would make this run time out
  // instead.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false), kCFRunLoopRunFinished)
      << "the abandoned host left the loop";
}

struct TimeCase {
  const char* name;
  CFGregorianDate local;
  const char* date;
  const char* time;
};

class DateAndTime : public ClientIdentificationTest, public ::testing::WithParamInterface<TimeCase> {};

// The buffers start as empty strings because the function appends to what they hold.
TEST_P(DateAndTime, ZeroPaddedLocalForms) {
  SetLocalTime(GetParam().local);
  Apply();
  char date[kClientDateTimeSize] = {};
  char time[kClientDateTimeSize] = {};
  GetCurrentDateAndTime(date, time);
  EXPECT_STREQ(date, GetParam().date);
  EXPECT_STREQ(time, GetParam().time);
}

// Fractions of a second are cut, not rounded: 59.5 stays at 59 and does not carry into the next
// minute, and 23:59:59.7 on 31 December stays in the old year.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateAndTime,
    ::testing::Values(TimeCase{"morning", {2009, 2, 3, 9, 5, 7}, "02/03/2009", "09:05:07"},
                      TimeCase{"fractionCut", {2009, 2, 3, 9, 5, 5.2}, "02/03/2009", "09:05:05"},
                      TimeCase{"halfSecondBeforeTheMinute", {2009, 2, 3, 9, 5, 59.5}, "02/03/2009", "09:05:59"},
                      TimeCase{"lastMomentOfTheDay", {2009, 12, 31, 23, 59, 59.7}, "12/31/2009", "23:59:59"},
                      TimeCase{"midnight", {2010, 1, 1, 0, 0, 0}, "01/01/2010", "00:00:00"},
                      TimeCase{"evening", {2024, 11, 28, 18, 40, 12}, "11/28/2024", "18:40:12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientIdentificationTest, DateAndTimeAppendAndUseTheSystemZone) {
  // The prefixes must survive, which shows that the text is appended. The buffers need room for
  // them besides the date or time and its terminator.
  char date[kClientDateTimeSize] = "d:";
  char time[kClientDateTimeSize] = "t:";
  GetCurrentDateAndTime(date, time);
  EXPECT_STREQ(date, "d:02/03/2009");
  EXPECT_STREQ(time, "t:09:05:07");

  // The same moment, 08:05:07 UTC, read in a zone ten hours west of UTC.
  seams_.systemTimeZone = [] { return CFTimeZoneCreateWithTimeIntervalFromGMT(-10 * 3600); };
  Apply();
  CFGregorianDate record;
  // The fill pattern makes a field that the call leaves unwritten show up as a wrong value.
  std::memset(&record, 0x55, sizeof record);
  ASSERT_TRUE(GetCurrentDateAndTime(&record));
  EXPECT_EQ(record.year, 2009);
  EXPECT_EQ(record.month, 2);
  // Ten hours before 08:05:07 is 22:05:07 of the previous day, so the day changes along with the
  // hour.
  EXPECT_EQ(record.day, 2);
  EXPECT_EQ(record.hour, 22);
  EXPECT_EQ(record.minute, 5);
  EXPECT_DOUBLE_EQ(record.second, 7.0);
  EXPECT_FALSE(GetCurrentDateAndTime(nullptr));
}

// Real names, addresses and clock differ between computers, so apart from the host name this
// checks only the length or pattern of each value. The address may be empty, since a computer need
// not resolve to an IPv4 address.
TEST(ClientIdentificationRealSystem, EntriesHaveTheirForms) {
  PMPrintSession session = PMHostCreateSession("Office_Printer");
  const PMTicketRef ticket = PMHostSessionGetTicket(session);
  ASSERT_TRUE(SetInformationToTicket(ticket, false));
  const auto entries = PMHostTicketGetEntries(ticket);
  ASSERT_EQ(entries.size(), 5u);
  char host[256] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the name is cut.
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(entries[1].value, std::string(host).substr(0, 64));
  EXPECT_LE(entries[0].value.size(), 32u);
  EXPECT_TRUE(std::regex_match(entries[2].value, std::regex("(I[0-9A-F]{8})?"))) << entries[2].value;
  EXPECT_TRUE(std::regex_match(entries[3].value, std::regex("[01][0-9]/[0-3][0-9]/[0-9]{4}"))) << entries[3].value;
  EXPECT_TRUE(std::regex_match(entries[4].value, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << entries[4].value;
  PMHostReleaseSession(session);
}

// The pane starts resolving as it opens; Print takes that answer instead of asking again, so a
// slow name server is waited for while the user fills in the dialog.
class EarlyResolutionTest : public ClientIdentificationTest {
 protected:
  // The pending resolution is dropped first, while the callbacks it may use are still installed
  // and the fixture is still whole.
  void TearDown() override {
    CancelClientAddressResolution();
    ClientIdentificationTest::TearDown();
  }
  // Starts the early resolution and waits until the resolver has answered it.
  void StartAndLetItAnswer() {
    // Both objects are shared because the resolver may still be inside the callback when this
    // function returns. The once flag is needed since later lookups pass through the same wrapper,
    // and fulfilling the promise twice would throw.
    auto answered = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::once_flag>();
    // Copies the present callback before it is replaced, so the wrapper calls the original and not
    // itself.
    auto resolve = seams_.resolve;
    seams_.resolve = [resolve, answered, once](const std::string& name, SystemAddressList& out) {
      const int status = resolve(name, out);
      std::call_once(*once, [&] { answered->set_value(); });
      return status;
    };
    // The wrapper must be installed before the resolution starts, or the wait below would never
    // end.
    Apply();
    StartClientAddressResolution();
    answered->get_future().wait();
  }
};

// The first ticket write uses the early answer, so the log stays at one name. That answer is then
// spent, and the next request brings the log to two.
TEST_F(EarlyResolutionTest, PrintTakesTheAnswerStartedWhenThePaneOpened) {
  StartAndLetItAnswer();
  ASSERT_EQ(resolvedNames_, std::vector<std::string>{"front-desk"});
  ASSERT_TRUE(SetInformationToTicket(ticket_, false));
  EXPECT_EQ(Entry(kAddressKey), "IC0A8010A");
  EXPECT_EQ(resolvedNames_.size(), 1u) << "Print asked the resolver again";
  // Taken once: a later print asks afresh.
  EXPECT_EQ(Address(), "IC0A8010A");
  EXPECT_EQ(resolvedNames_.size(), 2u);
}

TEST_F(EarlyResolutionTest, AHostNameChangedSinceOpeningIsAskedAfresh) {
  StartAndLetItAnswer();
  // No Apply() is needed, as the installed callback reads this field on each call. Both names
  // resolve to the same address, so the log is what shows that the early answer was not used.
  hostName_ = "back-office";
  EXPECT_EQ(Address(), "IC0A8010A");
  EXPECT_EQ(resolvedNames_, (std::vector<std::string>{"front-desk", "back-office"}));
}

TEST_F(EarlyResolutionTest, AFailedEarlyAnswerLeavesTheAddressEmpty) {
  // Set before the start so that the early resolution itself fails. The ticket write still
  // succeeds, with an empty address beside the normal host name.
  resolveError_ = EAI_NONAME;
  StartAndLetItAnswer();
  ASSERT_TRUE(SetInformationToTicket(ticket_, false));
  EXPECT_EQ(Entry(kAddressKey), "");
  EXPECT_EQ(Entry(kHostKey), "front-desk");
}

// Cancelling removes the resolution from the run loop and discards its answer: the loop finishes
// at once with nothing to wait for, and the next request asks the resolver a second time.
TEST_F(EarlyResolutionTest, AResolutionNobodyTookLeavesNothingOnTheLoop) {
  StartAndLetItAnswer();
  CancelClientAddressResolution();
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false), kCFRunLoopRunFinished);
  EXPECT_EQ(Address(), "IC0A8010A");
  EXPECT_EQ(resolvedNames_.size(), 2u);
}

}  // namespace
