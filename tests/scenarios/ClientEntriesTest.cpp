// The job-accounting pane printing on the sample, end to end: the client identification closes the
// ticket with this machine's own name, address, date and time, in the printers' order.
#include <gtest/gtest.h>
#include <netdb.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "PdehostRun.h"

namespace {

using json = nlohmann::ordered_json;

// Runs pdehost once with the job-accounting pane and compares the last five ticket entries with
// values the test works out for itself from the same machine. The clock is read before and after
// the run, so the printed date and time only have to fall between the two readings. The helpers
// turn such a reading into the ticket's date form or into seconds since midnight, and find out
// whether the host name resolves to an IPv4 address.
const std::string kPrefix = "com.corvane.mrt.printsettings.";

std::string LocalDate(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%Y", &parts);
  return text;
}

// Seconds since local midnight, so times compare as plain numbers: 13:05:09 gives 46800 + 300 + 9
// = 47109. The count starts again at 0 each day.
int SecondsOfDay(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  return parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

bool HasIPv4Address(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
  // Only a successful lookup leaves a list to free, which is why the failure returns earlier.
  freeaddrinfo(found);
  return true;
}

TEST(ClientEntries, JobAccountingPaneEndsTheTicketWithTheMachinesOwnValues) {
  ScratchDirectory work;
  const std::time_t before = std::time(nullptr);
  const PdehostRun run =
      RunPdehost({"--store", work.path(), "--panes", "jba", "--script", VQPDE_SOURCE_DIR "/samples/print.script.json"});
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const json ticket = json::parse(run.out).at("ticket");
  // The index below subtracts 5 from an unsigned size, which would wrap around on a shorter
  // ticket.
  ASSERT_GE(ticket.size(), 5u) << run.out;

  // Whatever the pane writes of its own comes first; these five are always the last.
  const char* keys[] = {"JBAMacHostNameStringTicket", "JBAHostNameStringTicket", "JBAIPAddressStringTicket",
                        "JBATavoPrintDateTicketKey", "JBATavoPrintTimeTicketKey"};
  std::vector<std::string> values;
  for (std::size_t i = 0; i < 5; ++i) {
    // Counts from the end: with 12 entries, i runs over 7 to 11.
    const json& entry = ticket[ticket.size() - 5 + i];
    EXPECT_EQ(entry.at("key"), kPrefix + keys[i]);
    values.push_back(entry.at("value"));
  }

  // Zeroed and passed one byte short, so the name is terminated even if it is cut.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_FALSE(values[0].empty()) << "a machine always has a name to show";
  EXPECT_LE(values[0].size(), 32u);
  EXPECT_EQ(values[1], std::string(host).substr(0, 64));
  if (HasIPv4Address(host))
    EXPECT_TRUE(std::regex_match(values[2], std::regex("I[0-9A-F]{8}"))) << values[2];
  else
    EXPECT_EQ(values[2], "");

  // A run that crosses midnight may carry either day's date.
  EXPECT_TRUE(values[3] == LocalDate(before) || values[3] == LocalDate(after)) << values[3];
  std::smatch time;
  ASSERT_TRUE(std::regex_match(values[4], time, std::regex("([0-2][0-9]):([0-5][0-9]):([0-5][0-9])"))) << values[4];
  const int printed = std::stoi(time[1]) * 3600 + std::stoi(time[2]) * 60 + std::stoi(time[3]);
  // Across midnight the seconds fall from 86399 to 0 and the range would be empty, so the time is
  // only compared when both readings are on the same day.
  if (LocalDate(before) == LocalDate(after)) {
    EXPECT_GE(printed, SecondsOfDay(before)) << values[4];
    EXPECT_LE(printed, SecondsOfDay(after)) << values[4];
  }
}

}  // namespace
