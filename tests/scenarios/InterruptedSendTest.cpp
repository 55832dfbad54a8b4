// pdehost --queue stopped while it sends a large document, against a real cupsd of the test's own:
// whatever moment a signal comes, the server never takes a cut document for a whole one, the
// backend never receives one, and every interrupted job ends cancelled. A document that changes
// while it is sent is cancelled too.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PdehostRun.h"
#include "support/CupsdSuite.h"
#include "support/PrivateCupsd.h"

namespace {

using vqtest::IppMessage;
using vqtest::PrivateCupsd;

constexpr const char* kQueue = "Big";
constexpr std::size_t kDocumentBytes = 16u << 20;
constexpr auto kRunLimit = std::chrono::seconds(60);

// What the process has read so far: the document is the last large thing pdehost reads, piece by
// piece as it sends it. -1 once the process has ended.
long long BytesRead(pid_t pid) {
  if (!PrivateCupsd::Alive(pid)) return -1;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return -1;
}

// The job a failure line names: "...; job N cancelled".
int JobOfLine(const std::string& err) {
  const std::size_t at = err.rfind("; job ");
  return at == std::string::npos ? 0 : std::atoi(err.c_str() + at + 6);
}

int JobState(const IppMessage& job) { return ippGetInteger(ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0); }

class InterruptedSend : public vqtest::CupsdSuite<InterruptedSend> {
 public:
  // Without a limit on the request's size: the document is larger than the usual one.
  static constexpr int kRequestLimit = 0;
  static std::string Prepare(PrivateCupsd& server) {
    return server.AddQueue(kQueue, VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd");
  }

 protected:
  void SetUp() override {
    CupsdSuite::SetUp();
    if (!Ready()) return;
    std::string line = std::string(99, 'x') + "\n";
    std::string text;
    text.reserve(kDocumentBytes);
    while (text.size() < kDocumentBytes) text += line;
    WriteFileText(document_, text);
  }

  std::unique_ptr<vqtest::RunningProgram> Start() const {
    auto env = server_->ClientEnvironment();
    env.emplace_back("TMPDIR", work_.path());
    return std::make_unique<vqtest::RunningProgram>(
        std::vector<std::string>{PdehostPath(), "--store", work_.path() + "/store", "--queue", kQueue, "--script", "-",
                                 "--", document_},
        R"([{"print": true}])", env);
  }

  // Waits until the program has read at least bytes, or ended; false when it ended first. The
  // most it was seen to have read goes to *seen.
  static bool WaitUntilRead(pid_t pid, long long bytes, long long* seen = nullptr) {
    const auto end = std::chrono::steady_clock::now() + kRunLimit;
    while (std::chrono::steady_clock::now() < end) {
      const long long read = BytesRead(pid);
      if (read < 0) return false;
      if (seen) *seen = read;
      if (read >= bytes) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

  // What pdehost reads before it starts on the document, from a run that prints it.
  long long ReadBeforeTheDocument() const {
    const auto program = Start();
    long long seen = 0;
    WaitUntilRead(program->pid(), std::numeric_limits<long long>::max(), &seen);
    const PdehostRun run = program->Wait(kRunLimit);
    EXPECT_EQ(run.exitStatus, 0) << run.err << run.failure;
    return std::max(0LL, seen - static_cast<long long>(kDocumentBytes));
  }

  ScratchDirectory work_;
  std::string document_ = work_.path() + "/large.txt";
};

TEST_F(InterruptedSend, NoSignalAtAnyMomentLeavesACutDocumentAndEveryInterruptedJobEndsCancelled) {
  constexpr int kRounds = 200;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  std::mt19937 random(std::random_device{}());
  const long long before = ReadBeforeTheDocument();
  std::uniform_int_distribution<long long> moment(before, before + static_cast<long long>(kDocumentBytes));
  int interrupted = 0, completed = 0, early = 0;
  std::vector<int> jobs;
  for (int round = 0; round < kRounds; ++round) {
    const int signal = signals[round % 3];
    // Every fourth round a second signal follows a millisecond later.
    const bool twice = round % 4 == 3;
    const auto program = Start();
    const bool sending = WaitUntilRead(program->pid(), moment(random));
    if (sending) {
      kill(program->pid(), signal);
      if (twice) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(program->pid(), signal);
      }
    }
    const PdehostRun run = program->Wait(kRunLimit);
    SCOPED_TRACE("round " + std::to_string(round) + ", signal " + std::to_string(signal) + ": " + run.err +
                 run.failure);
    if (run.exitStatus == 128 + signal) {
      ++interrupted;
      const int id = JobOfLine(run.err);
      ASSERT_GT(id, 0);
      EXPECT_NE(run.err.find("; job " + std::to_string(id) + " cancelled\n"), std::string::npos);
      EXPECT_EQ(run.out, "");
      jobs.push_back(id);
    } else if (run.failure.find("killed by signal") == 0) {
      // The signal came before there was a job: the default action stands.
      ++early;
    } else {
      // The signal came too late to matter: the whole document went out before it.
      ASSERT_EQ(run.exitStatus, 0);
      ++completed;
      jobs.push_back(nlohmann::json::parse(run.out).at("job").at("id").get<int>());
    }
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const IppMessage job = server_->WaitForJob(jobs[i], std::chrono::seconds(30));
    ASSERT_TRUE(job) << "job " << jobs[i] << " did not end";
    const std::string data = server_->Recorded(jobs[i], "data");
    if (JobState(job) == IPP_JSTATE_COMPLETED)
      EXPECT_EQ(data.size(), kDocumentBytes) << "job " << jobs[i] << " printed a cut document";
    else
      EXPECT_EQ(JobState(job), IPP_JSTATE_CANCELED) << "job " << jobs[i];
    std::error_code error;
    for (const char* what : {".data", ".argv", ".options", ".done"})
      std::filesystem::remove(server_->recordings() / ("job-" + std::to_string(jobs[i]) + what), error);
  }
  // No job of the server, a run's or any other, holds a cut document.
  const int last = jobs.empty() ? 0 : *std::max_element(jobs.begin(), jobs.end());
  for (int id = 1; id <= last; ++id) {
    const IppMessage job = server_->JobAttributes(id);
    const int state = JobState(job);
    EXPECT_TRUE(state == 0 || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_COMPLETED)
        << "job " << id << " is in state " << state;
  }
  // Most signals come while the document is on its way.
  EXPECT_GT(interrupted, kRounds / 2) << completed << " completed, " << early << " before the job";
}

TEST_F(InterruptedSend, ADocumentThatChangesWhileItIsSentIsCancelled) {
  const long long before = ReadBeforeTheDocument();
  const auto program = Start();
  ASSERT_TRUE(WaitUntilRead(program->pid(), before + kDocumentBytes / 4));
  {
    std::ofstream append(document_, std::ios::app);
    append << "a line added while the document was sent\n";
  }
  const PdehostRun run = program->Wait(kRunLimit);
  EXPECT_EQ(run.exitStatus, 3) << run.err << run.failure;
  EXPECT_EQ(run.out, "");
  const int id = JobOfLine(run.err);
  ASSERT_GT(id, 0) << run.err;
  EXPECT_EQ(run.err, "pdehost: queue " + std::string(kQueue) + " on " + server_->server() + ": " + document_ +
                         " changed while it was sent; job " + std::to_string(id) + " cancelled\n");
  const IppMessage job = server_->WaitForJob(id);
  ASSERT_TRUE(job);
  EXPECT_EQ(JobState(job), IPP_JSTATE_CANCELED);
  EXPECT_EQ(server_->Recorded(id, "data"), "") << "the backend never ran";
}

}  // namespace
