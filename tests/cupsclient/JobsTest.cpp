// The caller's jobs on a real cupsd of the test's own with a vqpde queue: only the jobs that wait
// for the panes are listed as waiting, and a job the server does not have is no job.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "Jobs.h"
#include "support/PrivateCupsd.h"
#include "support/TempDir.h"

namespace {

// Three jobs go to the same queue: one plain, one held by hand, and one that already carries a
// pane entry. Only the plain one may come back from WaitingJobsOfCaller; the other two are then
// looked up singly to show what sets them apart.
TEST(Jobs, OnlyJobsHeldForThePanesAreWaiting) {
  if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  vqtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_EQ(cupsd.InstallBackend(VQPDE_BINARY_DIR "/lib/cups/backend/vqpde", "vqpde", 0700), "");
  ASSERT_EQ(cupsd.AddQueue("Office", VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd"), "");
  ASSERT_EQ(cupsd.Administrator({VQPDE_BINARY_DIR "/sbin/vqpde-queue", "setup", "Office"}).exitStatus, 0);
  vqtest::TempDir dir("jobs");
  const std::string document = (dir.path() / "memo.txt").string();
  vqtest::Spit(document, "memo\n");
  // Gives the number in lp's answer, so "Office-12" yields 12, or 0 when the output holds no such
  // text. CUPS numbers jobs from 1, so 0 can stand for a failed submission.
  auto lp = [&](std::vector<std::string> extra) {
    std::vector<std::string> argv = {"/usr/bin/lp", "-d", "Office"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(document);
    const vqtest::ProgramRun run = vqtest::RunProgram(argv, "", cupsd.ClientEnvironment());
    std::smatch id;
    return std::regex_search(run.out, id, std::regex("Office-([0-9]+)")) ? std::stoi(id[1]) : 0;
  };
  const int waiting = lp({});
  const int heldByHand = lp({"-H", "hold"});
  const int answered = lp({"-o", "com.corvane.mrt.printsettings.JBAManageTypeListTicketKey=2"});
  ASSERT_TRUE(waiting && heldByHand && answered);
  ASSERT_TRUE(cupsd.WaitForJob(answered));

  cupsSetServer(cupsd.server().c_str());
  CupsConnection connection(10);
  std::vector<vqcups::HeldJobInfo> jobs;
  // A job is not held the moment lp returns, so the list is asked for up to 200 times with 20 ms
  // between tries, about 4 seconds besides the requests themselves.
  for (int i = 0; i < 200 && jobs.empty(); ++i) {
    jobs = vqcups::WaitingJobsOfCaller(connection);
    if (jobs.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, waiting);
  EXPECT_EQ(jobs[0].queue, "Office");
  EXPECT_EQ(jobs[0].name, "memo.txt");
  EXPECT_EQ(jobs[0].stateMessage, vqcups::WaitingMessage(waiting));

  // A job held by hand has the same IPP state as a waiting one; only the state message tells them
  // apart.
  const auto byHand = vqcups::LookUpJob(connection, heldByHand);
  ASSERT_TRUE(byHand);
  EXPECT_EQ(byHand->state, IPP_JSTATE_HELD);
  EXPECT_FALSE(vqcups::IsWaitingMessage(byHand->stateMessage));
  EXPECT_TRUE(vqcups::LookUpJob(connection, answered)->carriesEntries);
  EXPECT_FALSE(vqcups::LookUpJob(connection, 99999));
  // The server name is a libcups setting that outlives this test; null brings back the default.
  cupsSetServer(nullptr);
}

}  // namespace
