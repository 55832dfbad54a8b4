// vqpde-agent in a desktop session, against a private cupsd whose vqpde queue holds jobs without
// the panes' entries: a job printed with lp brings up the prompt, a person answers it with the
// keyboard under a window manager, and the job goes on to the backend; with the server on this
// computer (its socket, its job signals on a bus) and with one reached over the network (polling
// alone). The agent's bookkeeping runs here with a stand-in dialog that only marks that it is open.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <regex>

#include "Desktop.h"
#include "support/HoldingServer.h"
#include "support/PrivateBus.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

using vqtest::Child;
using vqtest::WaitFor;

const std::string kAgent = VQPDE_BINARY_DIR "/bin/vqpde-agent";
const std::string kPdehost = VQPDE_BINARY_DIR "/bin/pdehost";

// Stands in for pdehost: while it runs, a file named after its display and job says so.
constexpr const char* kStandIn = R"sh(#!/bin/sh
mark="$PROMPTS/${DISPLAY#:}-$3"
echo "$*" > "$mark"
trap 'rm -f "$mark"; exit 0' TERM
while :; do sleep 0.05; done
)sh";

class DesktopAgent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(server_.failure(), "");
    std::filesystem::create_directories(prompts_);
    vqtest::Spit(standIn_, kStandIn);
    std::filesystem::permissions(standIn_, std::filesystem::perms::owner_all);
    vqtest::Spit(document_, "A memo printed with lp.\n");
  }

  // The environment of a desktop session's programs: a client of the private server, through its
  // socket (this computer's server) or its TCP port (a server elsewhere).
  std::map<std::string, std::string> Session(const std::string& display, bool socket) const {
    std::map<std::string, std::string> env;
    const auto client = socket ? server_.cupsd().AdministratorEnvironment() : server_.cupsd().ClientEnvironment();
    for (const auto& [name, value] : client) env[name] = value;
    env["DISPLAY"] = display;
    env["XDG_RUNTIME_DIR"] = runtime_.path().string();
    env["PROMPTS"] = prompts_.string();
    // No system bus unless a test gives one: the agent then finds jobs by polling alone.
    env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + (runtime_.path() / "no-bus").string();
    return env;
  }

  Child StartAgent(const std::map<std::string, std::string>& env, bool standIn, const std::string& log) {
    std::vector<std::string> argv = {kAgent};
    if (standIn) argv.insert(argv.end(), {"--dialog", standIn_.string()});
    return Child(argv, vqtest::Environment(env), "", log);
  }

  // lp as a person types it; the job's ID, or 0.
  int Lp(const std::map<std::string, std::string>& session) const {
    std::vector<std::pair<std::string, std::string>> env(session.begin(), session.end());
    const vqtest::ProgramRun run = vqtest::RunProgram({"/usr/bin/lp", "-d", "Office", document_.string()}, "", env);
    std::smatch id;
    if (run.exitStatus != 0 || !std::regex_search(run.out, id, std::regex("Office-([0-9]+)"))) return 0;
    return std::stoi(id[1]);
  }

  bool PromptOpen(const std::string& display, int job) const {
    return std::filesystem::exists(prompts_ / (display.substr(1) + "-" + std::to_string(job)));
  }

  vqtest::HoldingServer server_;
  vqtest::TempDir runtime_{"agent-session"};
  std::filesystem::path prompts_ = runtime_.path() / "prompts";
  std::filesystem::path standIn_ = runtime_.path() / "stand-in-dialog";
  std::filesystem::path document_ = runtime_.path() / "memo.txt";
};

// Two sessions of one person each show the job; the first answer wins and the other window
// closes, and a job cancelled elsewhere closes its windows too. A second agent in the same session
// leaves it to the first.
TEST_F(DesktopAgent, EverySessionShowsTheJobUntilItIsAnsweredOrCancelledAnywhere) {
  const auto first = Session(":71", true), second = Session(":72", true);
  const std::string log = (runtime_.path() / "agent.log").string();
  Child a = StartAgent(first, true, log), b = StartAgent(second, true, "/dev/null");
  ASSERT_TRUE(WaitFor([&] { return vqtest::Slurp(log).find("watching") != std::string::npos; }));
  Child again = StartAgent(first, true, "/dev/null");
  EXPECT_EQ(again.Wait(std::chrono::seconds(10)), 0) << "a second agent in one session";

  const int answered = Lp(first), cancelled = Lp(first);
  ASSERT_GT(answered, 0);
  ASSERT_GT(cancelled, 0);
  for (const char* display : {":71", ":72"})
    for (int job : {answered, cancelled})
      EXPECT_TRUE(WaitFor([&] { return PromptOpen(display, job); }, std::chrono::seconds(5)))
          << "no prompt for job " << job << " on " << display;
  EXPECT_EQ(vqtest::Slurp(prompts_ / ("71-" + std::to_string(answered))),
            "--gui --job " + std::to_string(answered) + "\n");

  // Answered in a terminal of the first session, with the values a person would give.
  std::vector<std::pair<std::string, std::string>> terminal(first.begin(), first.end());
  terminal.emplace_back("VQPDE_CREDENTIAL_BACKEND", "vault");
  const vqtest::ProgramRun run = vqtest::RunProgram(
      {kPdehost, "--store", (runtime_.path() / "store").string(), "--job", std::to_string(answered), "--script",
       VQPDE_SOURCE_DIR "/samples/secure-print.script.json"},
      "", terminal);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_TRUE(server_.Cancel(cancelled));
  for (const char* display : {":71", ":72"})
    for (int job : {answered, cancelled})
      EXPECT_TRUE(WaitFor([&] { return !PromptOpen(display, job); }, std::chrono::seconds(5)))
          << "the prompt for job " << job << " stayed on " << display;
  EXPECT_NE(server_.cupsd().WaitForJob(answered), nullptr);

  a.Stop();
  const std::string said = vqtest::Slurp(log);
  EXPECT_NE(said.find("job " + std::to_string(answered)), std::string::npos) << said;
  EXPECT_EQ(said.find("memo"), std::string::npos) << "the log names the document: " << said;
}

// cupsd restarts itself after a change of its configuration (SIGHUP); the agent goes on finding
// jobs. A server that is not there at all costs the agent a retry now and then, not a busy loop.
TEST_F(DesktopAgent, ItOutlivesARestartedServerAndWaitsQuietlyForOneThatIsDown) {
  const auto session = Session(":73", true);
  Child agent = StartAgent(session, true, "/dev/null");
  const int before = Lp(session);
  ASSERT_TRUE(WaitFor([&] { return PromptOpen(":73", before); }, std::chrono::seconds(5)));
  ASSERT_EQ(kill(server_.cupsd().cupsdPID(), SIGHUP), 0);
  int after = 0;
  ASSERT_TRUE(WaitFor([&] { return (after = Lp(session)) > 0; }, std::chrono::seconds(10)));
  EXPECT_TRUE(WaitFor([&] { return PromptOpen(":73", after); }, std::chrono::seconds(5)));
  EXPECT_TRUE(PromptOpen(":73", before)) << "a restart is no answer";

  auto down = Session(":74", false);
  down["CUPS_SERVER"] = "127.0.0.1:1";  // nothing listens on port 1
  const std::string log = (runtime_.path() / "down.log").string();
  Child waiting = StartAgent(down, true, log);
  std::this_thread::sleep_for(std::chrono::seconds(4));
  EXPECT_FALSE(waiting.Exited()) << vqtest::Slurp(log);
  std::ifstream stat("/proc/" + std::to_string(waiting.pid()) + "/stat");
  std::string field;
  for (int i = 1; i <= 15 && stat >> field; ++i)
    if (i == 14 || i == 15) {
      // utime, stime in clock ticks: a loop that never waits would have used most of the 4 s.
      EXPECT_LT(std::stol(field), sysconf(_SC_CLK_TCK)) << (i == 14 ? "user" : "system") << " time";
    }
  waiting.Stop();
  const std::string said = vqtest::Slurp(log);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << "the failure is said once: " << said;
}

}  // namespace
