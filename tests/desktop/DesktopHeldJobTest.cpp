// The prompt for a job held on a vqpde queue, pdehost --gui --job: killed or closed by its close
// box, it leaves the job held for a later answer, which then lets it print.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "Desktop.h"
#include "support/DialogTour.h"
#include "support/PrivateCupsd.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

// Asks the server afresh on each call, so it can be polled inside WaitFor. When the answer holds
// no job-state, ippGetInteger gives 0 for the missing attribute, which equals no IPP job state, as
// those begin at 3.
int JobState(const vqtest::PrivateCupsd& cupsd, int id) {
  vqtest::IppMessage job = cupsd.JobAttributes(id);
  return ippGetInteger(ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0);
}

TEST(DesktopHeldJobTest, AKilledOrClosedPromptLeavesTheJobHeldForALaterAnswer) {
  if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  vqtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.failure().empty()) << cupsd.failure();
  ASSERT_EQ(cupsd.InstallBackend(VQPDE_BINARY_DIR "/lib/cups/backend/vqpde", "vqpde", 0700), "");
  ASSERT_EQ(cupsd.AddQueue("Office", VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd"), "");
  const vqtest::ProgramRun setup = cupsd.Administrator({VQPDE_BINARY_DIR "/sbin/vqpde-queue", "setup", "Office"});
  ASSERT_EQ(setup.exitStatus, 0) << setup.err;

  vqtest::TempDir dir("desktop-held");
  const auto document = dir.path() / "memo.txt";
  vqtest::Spit(document, "A memo from lp.\n");
  const vqtest::ProgramRun lp =
      vqtest::RunProgram({"/usr/bin/lp", "-d", "Office", document.string()}, "", cupsd.ClientEnvironment());
  // The match keeps iterators into lp.out, so lp must live as long as it does. An answer naming
  // "Office-12" leaves "12" in match[1] and 12 in id.
  std::smatch match;
  ASSERT_TRUE(std::regex_search(lp.out, match, std::regex("Office-([0-9]+)"))) << lp.out << lp.err;
  const int id = std::stoi(match[1]);
  ASSERT_TRUE(vqtest::WaitFor([&] { return JobState(cupsd, id) == IPP_JSTATE_HELD; })) << "job " << id << " not held";

  vqtest::PrivateXServer server;
  ASSERT_TRUE(server.running());
  std::map<std::string, std::string> env;
  for (const auto& [name, value] : cupsd.ClientEnvironment()) env[name] = value;
  const auto store = dir.path() / "store";
  // Each call starts a new pdehost on the same store and the same job, so the second prompt meets
  // whatever the first one left behind.
  auto prompt = [&] {
    return vqtest::Child({VQPDE_BINARY_DIR "/bin/pdehost", "--gui", "--store", store.string(), "--out",
                          (dir.path() / "result.json").string(), "--job", std::to_string(id)},
                         server.DesktopEnvironment(env));
  };
  const WindowView dialog = vqtest::TourWindows(vqtest::kWindowTour).at("Print / printtype");

  {
    vqtest::Child killed = prompt();
    ASSERT_TRUE(vqtest::WaitFor([&] { return server.WindowAt(dialog.bounds).has_value(); })) << "no prompt";
    // SIGKILL cannot be caught, so pdehost gets no chance to release or cancel the job on its way
    // out. Wait then gives -1, not an exit status.
    kill(killed.pid(), SIGKILL);
    EXPECT_EQ(killed.Wait(), -1);
  }
  EXPECT_EQ(JobState(cupsd, id), IPP_JSTATE_HELD);
  {
    vqtest::Child closed = prompt();
    ASSERT_TRUE(vqtest::WaitFor([&] { return server.WindowAt(dialog.bounds).has_value(); })) << "no prompt";
    server.PressCloseBox(dialog.bounds);
    // The close box is an orderly end with exit status 1, unlike the kill above, yet the job must
    // stay held all the same.
    EXPECT_EQ(closed.Wait(), 1);
  }
  EXPECT_EQ(JobState(cupsd, id), IPP_JSTATE_HELD);

  // The later answer comes without a window: a script answers for the same job id and store. Exit
  // status 0 only shows that pdehost was content, so the job's state and the data that reached the
  // backend are checked as well.
  const vqtest::ProgramRun answered =
      vqtest::RunProgram({VQPDE_BINARY_DIR "/bin/pdehost", "--store", store.string(), "--script",
                          VQPDE_SOURCE_DIR "/samples/secure-print.script.json", "--job", std::to_string(id)},
                         "", cupsd.ClientEnvironment());
  ASSERT_EQ(answered.exitStatus, 0) << answered.err;
  vqtest::IppMessage job = cupsd.WaitForJob(id);
  ASSERT_TRUE(job);
  EXPECT_EQ(ippGetInteger(ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0), IPP_JSTATE_COMPLETED);
  EXPECT_EQ(cupsd.Recorded(id, "data"), vqtest::Slurp(document));
}

}  // namespace
