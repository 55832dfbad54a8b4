// The README's first print, played exactly as the README writes it: its shell block, run by root
// in a directory laid out as a checkout after scripts/run.sh (samples/, build/default/), starts a
// server of its own, adds a file: queue from the sample PPD, prints the sample job twice, and
// prints it once more with lp on a queue that holds it until pdehost --job answers.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "support/Files.h"
#include "support/PrivateCupsd.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The shell block of the README's "A first print" section; "" when there is none.
std::string FirstPrintBlock() {
  const std::string readme = vqtest::Slurp(VQPDE_SOURCE_DIR "/README.md");
  const std::size_t section = readme.find("\n## A first print\n");
  if (section == std::string::npos) return "";
  const std::size_t open = readme.find("\n```sh\n", section);
  const std::size_t next = readme.find("\n## ", section + 1);
  if (open == std::string::npos || (next != std::string::npos && open > next)) return "";
  const std::size_t start = open + 7;
  const std::size_t close = readme.find("\n```\n", start);
  return close == std::string::npos ? "" : readme.substr(start, close - start + 1);
}

// The block's process group: what it leaves running (its cupsd) ends with the test.
struct Session {
  pid_t group = 0;
  ~Session() {
    if (group <= 0) return;
    kill(-group, SIGTERM);
    for (int wait = 0; wait < 100 && kill(-group, 0) == 0; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(-group, SIGKILL);
  }
};

// The print-type pane's entries: the job-accounting pane adds the time of printing.
std::map<std::string, std::string> PrintTypeEntries(const json& result) {
  std::map<std::string, std::string> entries;
  for (const json& entry : result.value("ticket", json::array()))
    if (entry.value("key", "").find(".JBA") == std::string::npos) entries[entry["key"]] = entry["value"];
  return entries;
}

// The pane entries a job carries as attributes, by name.
std::map<std::string, std::string> EntriesOf(ipp_t* job) {
  std::map<std::string, std::string> entries;
  for (ipp_attribute_t* a = ippFirstAttribute(job); a; a = ippNextAttribute(job))
    if (ippGetName(a) && std::string(ippGetName(a)).starts_with("com.corvane.mrt.printsettings."))
      entries[ippGetName(a)] = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
  return entries;
}

TEST(FirstPrint, TheReadmeBlockPrintsTheSampleJobToAFileQueueTheSameEachTimeAlsoFromLp) {
  if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  for (const char* needed : {"/etc/cups/cupsd.conf", "/usr/lib/cups/filter/texttopdf", "/usr/lib/cups/filter/pdftops"})
    ASSERT_TRUE(fs::exists(needed)) << needed << " is missing: scripts/setup.sh installs cups and cups-filters";
  const std::string block = FirstPrintBlock();
  ASSERT_NE(block, "") << "README.md has no shell block in its section \"A first print\"";

  vqtest::TempDir dir("first-print");
  ASSERT_FALSE(dir.path().empty());
  // The block's own directory (mktemp -d) is made in here, and cupsd's filters must get through.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const fs::path checkout = dir.path() / "checkout";
  fs::create_directories(checkout / "build");
  fs::create_directory_symlink(VQPDE_SOURCE_DIR "/samples", checkout / "samples");
  fs::create_directory_symlink(VQPDE_BINARY_DIR, checkout / "build/default");
  const fs::path script = dir.path() / "first-print.sh";
  vqtest::Spit(script, block);

  Session session;
  const std::string groupFile = (dir.path() / "session").string();
  const int port = vqtest::PrivateCupsd::FreePort();
  ASSERT_NE(port, 0);
  const vqtest::ProgramRun run = vqtest::RunProgram(
      {"/bin/bash", "-e", script.string()}, "",
      {{"VQPDE_CUPS_PORT", std::to_string(port)}, {"TMPDIR", dir.path().string()}, {"HOME", dir.path().string()}}, [&] {
        if (setsid() < 0 || chdir(checkout.c_str()) != 0) return false;
        std::ofstream(groupFile) << getpid();
        return true;
      });
  std::ifstream(groupFile) >> session.group;
  ASSERT_EQ(run.exitStatus, 0) << run.failure << run.err << run.out;

  // Three results, one per pdehost, with vqpde-queue's one line between the second and the third:
  // printed, three jobs, the same print-type entries.
  std::istringstream out(run.out);
  json first, again, answered;
  std::string queueTool;
  ASSERT_NO_THROW(out >> first >> again) << run.out;
  out >> std::ws;
  std::getline(out, queueTool);
  EXPECT_NE(queueTool.find("VQZ_Asks now asks"), std::string::npos) << queueTool;
  ASSERT_NO_THROW(out >> answered) << run.out;
  for (const json* result : {&first, &again, &answered}) {
    EXPECT_TRUE(result->value("printed", false)) << result->dump();
    EXPECT_EQ(PrintTypeEntries(*result), PrintTypeEntries(first));
  }
  EXPECT_NE(first["job"]["id"], again["job"]["id"]);
  EXPECT_EQ(answered["printer"], "VQZ_Asks");
  EXPECT_EQ(PrintTypeEntries(first).size(), 5u) << first.dump();
  EXPECT_EQ(PrintTypeEntries(first)["com.corvane.mrt.printsettings.PrintTypeUserNameTicketKey"], "alice");

  // The job lp sent was held and printed with every entry of the ticket, which its driver reads;
  // the held queue's printer, the file: queue, then took a job of the same document and finished it.
  const vqtest::IppMessage held = vqtest::JobAttributesOn(port, answered["job"]["id"].get<int>());
  ASSERT_TRUE(held);
  EXPECT_EQ(vqtest::JobState(held.get()), IPP_JSTATE_COMPLETED)
      << vqtest::JobString(held.get(), "job-printer-state-message");
  std::map<std::string, std::string> ticket;
  for (const json& entry : answered["ticket"]) ticket[entry["key"]] = entry["value"];
  EXPECT_EQ(EntriesOf(held.get()), ticket);
  const vqtest::IppMessage passedOn = vqtest::JobAttributesOn(port, answered["job"]["id"].get<int>() + 1);
  ASSERT_TRUE(passedOn);
  EXPECT_EQ(vqtest::JobString(passedOn.get(), "job-printer-uri").ends_with("/printers/VQZ_Office"), true);
  EXPECT_EQ(vqtest::JobString(passedOn.get(), "job-name"), "first-print.txt");
  EXPECT_EQ(vqtest::JobState(passedOn.get()), IPP_JSTATE_COMPLETED);

  // What the printer would have received: PostScript, from the file: device.
  std::string printed;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    if (entry.path().filename() == "VQZ_Office.prn") printed = vqtest::Slurp(entry.path());
  EXPECT_TRUE(printed.starts_with("%!PS")) << printed.substr(0, 200);
  EXPECT_NE(run.out.find("VQZ_Office.prn"), std::string::npos) << "ls shows the printed file: " << run.out;
}

}  // namespace
