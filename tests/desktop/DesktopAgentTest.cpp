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
  const vqtest::ProgramRun run =
      vqtest::RunProgram({kPdehost, "--store", (runtime_.path() / "store").string(), "--job", std::to_string(answered),
                          "--script", VQPDE_SOURCE_DIR "/samples/secure-print.script.json"},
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

// The whole journey a person makes: lp in a terminal, the prompt over it, Return for Print, and
// the job at the printer with the entries. On this computer's server (its socket, its job signals
// on a bus) and on one reached over the network (no signals: polling alone).
TEST_F(DesktopAgent, APersonAnswersAJobFromLpWithTheKeyboard) {
  for (const bool remote : {false, true}) {
    SCOPED_TRACE(remote ? "a server elsewhere" : "this computer's server");
    vqtest::PrivateXServer x;
    ASSERT_TRUE(x.running());
    std::optional<vqtest::PrivateBus> bus;
    auto session = Session(x.name(), !remote);
    if (!remote) {
      // Where the private cupsd sends its job signals.
      bus.emplace(server_.cupsd().dir() / "no-system-bus");
      ASSERT_TRUE(bus->running());
      session["DBUS_SYSTEM_BUS_ADDRESS"] = bus->address();
    }
    const std::vector<std::string> desktop = x.DesktopEnvironment(session);
    Child windowManager({"openbox"}, desktop, "/dev/null", "/dev/null");
    const std::string log = (runtime_.path() / "journey.log").string();
    const std::string agentOut = (runtime_.path() / "journey.out").string();
    Child agent({kAgent}, desktop, agentOut, log);
    ASSERT_TRUE(WaitFor([&] { return vqtest::Slurp(log).find("watching") != std::string::npos; }));

    const std::filesystem::path lpOut = runtime_.path() / "lp.out";
    std::filesystem::remove(lpOut);
    Child terminal({"xterm", "-T", "Terminal", "-geometry", "90x24+40+40", "-e", "sh", "-c",
                    "lp -d Office '" + document_.string() + "' | tee '" + lpOut.string() + "'; exec sleep 600"},
                   desktop, "/dev/null", "/dev/null");
    int job = 0;
    ASSERT_TRUE(WaitFor([&] {
      std::smatch id;
      const std::string out = vqtest::Slurp(lpOut);
      if (std::regex_search(out, id, std::regex("Office-([0-9]+)"))) job = std::stoi(id[1]);
      return job > 0;
    })) << "lp printed nothing";

    // The prompt's window, once mapped.
    const std::string found = (runtime_.path() / "window").string();
    ASSERT_EQ(
        vqtest::RunCommand(
            {"sh", "-c", "timeout 20 xdotool search --sync --onlyvisible --class pdehost | head -1 > '" + found + "'"},
            desktop),
        0);
    const std::string window = vqtest::Slurp(found).substr(0, vqtest::Slurp(found).find('\n'));
    ASSERT_FALSE(window.empty()) << "no prompt came up: " << vqtest::Slurp(log);
    EXPECT_EQ(server_.JobState(job), IPP_JSTATE_HELD);

    if (const char* folder = std::getenv("VQPDE_SCREENSHOT_DIR"); folder && !remote) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the window manager's frame drawn
      EXPECT_EQ(vqtest::RunCommand({"import", "-silent", "-window", "root", "-crop", "1000x700+0+0", "+repage",
                                    std::string(folder) + "/agent-prompt.png"},
                                   desktop),
                0);
    }
    ASSERT_EQ(vqtest::RunCommand({"xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers", "Return"},
                                 desktop),
              0);

    vqtest::IppMessage ended = server_.cupsd().WaitForJob(job, std::chrono::seconds(20));
    ASSERT_NE(ended, nullptr) << "job " << job << " did not go on";
    EXPECT_EQ(ippGetInteger(ippFindAttribute(ended.get(), "job-state", IPP_TAG_ENUM), 0), IPP_JSTATE_COMPLETED);
    EXPECT_EQ(server_.cupsd().Recorded(job, "data"), vqtest::Slurp(document_));
    EXPECT_NE(server_.cupsd().Recorded(job, "options").find("com.corvane.mrt.printsettings."), std::string::npos)
        << server_.cupsd().Recorded(job, "options");
    EXPECT_TRUE(WaitFor([&] {
      return vqtest::RunCommand({"xdotool", "search", "--onlyvisible", "--class", "pdehost"}, desktop) != 0;
    })) << "the prompt stayed";
    // The server's notifier stays the desktop's: the agent made no subscription of any kind.
    ipp_t* subscriptions = ippNewRequest(IPP_OP_GET_SUBSCRIPTIONS);
    ippAddString(subscriptions, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(subscriptions, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
    vqtest::IppMessage listed = server_.cupsd().Request(subscriptions);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(ippFindAttribute(listed.get(), "notify-subscription-id", IPP_TAG_INTEGER), nullptr);
    // What the session's log gets: job IDs, never an entry's value.
    agent.Stop();
    const std::string said = vqtest::Slurp(log) + vqtest::Slurp(agentOut);
    EXPECT_NE(said.find("job " + std::to_string(job)), std::string::npos) << said;
    EXPECT_EQ(said.find("com.corvane"), std::string::npos) << said;
  }
}

}  // namespace
