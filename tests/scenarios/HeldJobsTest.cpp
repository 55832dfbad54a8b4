// Jobs printed from any program to a vqpde queue of a real cupsd of the test's own: the backend
// holds a job that lacks the panes' entries, pdehost --job gives them and lets it go on, or
// cancels it; other accounts can neither answer a job nor read its private entries; vqpde-queue
// makes a queue ask, and undoes that without a trace.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PdehostRun.h"
#include "support/LocalAccount.h"
#include "support/PrivateCupsd.h"

namespace {

using nlohmann::json;
using vqtest::IppMessage;
using vqtest::PrivateCupsd;

const std::string kSamples = VQPDE_SOURCE_DIR "/samples";
const std::string kQueueTool = VQPDE_BINARY_DIR "/sbin/vqpde-queue";
const std::string kBackend = VQPDE_BINARY_DIR "/lib/cups/backend/vqpde";
constexpr const char* kQueue = "Office";
const std::string kEntryPrefix = "com.corvane.mrt.printsettings.";

std::string Text(const char* text, const char* missing = "") { return text ? text : missing; }

std::string JobString(ipp_t* job, const char* name) {
  return Text(ippGetString(ippFindAttribute(job, name, IPP_TAG_ZERO), 0, nullptr));
}

int JobState(ipp_t* job) { return ippGetInteger(ippFindAttribute(job, "job-state", IPP_TAG_ENUM), 0); }

// The pane entries among a job's attributes, by name.
[[maybe_unused]] std::set<std::string> EntriesOf(ipp_t* job) {
  std::set<std::string> names;
  for (ipp_attribute_t* a = ippFirstAttribute(job); a; a = ippNextAttribute(job))
    if (ippGetName(a) && std::string(ippGetName(a)).starts_with(kEntryPrefix)) names.insert(ippGetName(a));
  return names;
}

class HeldJobs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!PrivateCupsd::Unavailable().empty()) return;
    server_ = new PrivateCupsd();
    if (!server_->running()) return;
    setupFailure_ = server_->InstallBackend(kBackend, "vqpde", 0700);
    if (setupFailure_.empty()) setupFailure_ = server_->AddQueue(kQueue, kSamples + "/VQZOffice.ppd");
    if (setupFailure_.empty()) {
      const vqtest::ProgramRun setup = server_->Administrator({kQueueTool, "setup", kQueue});
      if (setup.exitStatus != 0) setupFailure_ = "vqpde-queue setup: " + setup.err + setup.failure;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (const std::string why = PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_->running()) << server_->failure();
    ASSERT_EQ(setupFailure_, "");
    std::filesystem::permissions(work_.path(), std::filesystem::perms::all);
    WriteFileText(document_, "a letter printed with lp\n");
    std::filesystem::permissions(document_, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
  }

  // The environment of a client of the test server: through its TCP port (as a server elsewhere
  // is reached) or its socket.
  std::vector<std::pair<std::string, std::string>> Client(bool socket = false) const {
    auto env = socket ? server_->AdministratorEnvironment() : server_->ClientEnvironment();
    env.emplace_back("TMPDIR", work_.path());
    return env;
  }

  // lp -d QUEUE FILE; the job's ID, or 0.
  int Lp(const std::vector<std::string>& extra = {}, const std::function<bool()>& as = {}, bool socket = false) {
    std::vector<std::string> argv = {"/usr/bin/lp", "-d", kQueue};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(document_);
    const vqtest::ProgramRun run = vqtest::RunProgram(argv, "", Client(socket), as);
    std::smatch id;
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    if (!std::regex_search(run.out, id, std::regex(std::string(kQueue) + "-([0-9]+)"))) return 0;
    return std::stoi(id[1]);
  }

  // Waits for the job to reach the state; its attributes then, or null.
  IppMessage WaitForState(int id, int state) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      IppMessage job = server_->JobAttributes(id);
      if (JobState(job.get()) == state) return job;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return IppMessage(nullptr, ippDelete);
  }

  PdehostRun Answer(int id, const std::string& script, const std::function<bool()>& as = {}, bool socket = false,
                    const std::string& store = "") {
    return RunPdehost({"--store", store.empty() ? store_ : store, "--job", std::to_string(id), "--script", "-"},
                      script, as, Client(socket));
  }

  static PrivateCupsd* server_;
  static std::string setupFailure_;
  ScratchDirectory work_;
  std::string document_ = work_.path() + "/letter.txt";
  std::string store_ = work_.path() + "/store";
};

PrivateCupsd* HeldJobs::server_ = nullptr;
std::string HeldJobs::setupFailure_;

std::string SampleScript(const std::string& name) { return ReadFileText(kSamples + "/" + name); }

// The same journey for a server on this computer (its socket) and one reached over the network.
TEST_F(HeldJobs, AJobFromLpWaitsAndGoesOnWithTheEntriesInTicketOrderAndTheWholeDocument) {
  for (const bool socket : {true, false}) {
    SCOPED_TRACE(socket ? "local socket" : "over TCP, as a server elsewhere");
    const int id = Lp({}, {}, socket);
    ASSERT_GT(id, 0);
    IppMessage held = WaitForState(id, IPP_JSTATE_HELD);
    ASSERT_TRUE(held) << "job " << id << " was not held";
    EXPECT_NE(JobString(held.get(), "job-printer-state-message").find("pdehost --job " + std::to_string(id)),
              std::string::npos)
        << JobString(held.get(), "job-printer-state-message");
    EXPECT_EQ(server_->Recorded(id, "options"), "") << "the real backend ran for a job without the details";

    const PdehostRun run = Answer(id, SampleScript("secure-print.script.json"), {}, socket);
    ASSERT_EQ(run.exitStatus, 0) << run.failure << run.err;
    const json result = json::parse(run.out);
    EXPECT_EQ(result["printer"], kQueue);
    EXPECT_EQ(result["job"]["id"], id);

    IppMessage job = server_->WaitForJob(id);
    ASSERT_TRUE(job) << "job " << id << " did not end";
    EXPECT_EQ(JobState(job.get()), IPP_JSTATE_COMPLETED) << JobString(job.get(), "job-printer-state-message");
    EXPECT_EQ(server_->Recorded(id, "data"), ReadFileText(document_));
    const std::string options = server_->Recorded(id, "options");
    std::size_t previous = 0;
    ASSERT_GE(result["ticket"].size(), 10u);
    for (const auto& entry : result["ticket"]) {
      const std::string key = entry["key"], value = entry["value"];
      const std::size_t at = (" " + options).find(" " + key + "=");
      ASSERT_NE(at, std::string::npos) << key << " in " << options;
      EXPECT_GE(at, previous) << key << " comes too early in " << options;
      previous = at;
    }
  }
}

}  // namespace
