// What vqpde-agent costs a person: how long a job printed with lp takes to bring up the prompt
// window on the screen, and what the agent uses while it waits with nothing to do. Both run
// against a private cupsd whose vqpde queue holds the jobs, as the package sets one up, with the
// agent and pdehost of this build on a private X server.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchDesktop.h"
#include "support/HoldingServer.h"
#include "support/PrivateBus.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// A person's desktop session beside the server: this computer's server (through its socket, with
// its job signals on a bus of our own) or one elsewhere (its TCP port, no signals).
struct Session {
  explicit Session(bool remote) {
    if (!server.failure().empty() || !x.display) return;
    if (!remote) {
      bus.emplace(server.cupsd().dir() / "no-system-bus");
      if (!bus->running()) return;
    }
    const auto client = remote ? server.cupsd().ClientEnvironment() : server.cupsd().AdministratorEnvironment();
    for (const auto& [name, value] : client) env.push_back(name + "=" + value);
    env.insert(env.end(), {"DISPLAY=" + x.name, "GDK_BACKEND=x11", "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory",
                           "GTK_THEME=Adwaita", "DBUS_SESSION_BUS_ADDRESS=", "VQPDE_CREDENTIAL_BACKEND=vault",
                           "XDG_RUNTIME_DIR=" + runtime.path().string(),
                           "DBUS_SYSTEM_BUS_ADDRESS=" + (bus ? bus->address() : "unix:path=/nonexistent")});
    vqtest::Spit(document, "A memo printed with lp.\n");
    agent = vqbench::Spawn({VQPDE_BINARY_DIR "/bin/vqpde-agent"}, env);
    // Its first look and its connection to the bus.
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  ~Session() { vqbench::Stop(agent); }

  std::string failure() const {
    if (!server.failure().empty()) return server.failure();
    if (!x.display) return "Xvfb did not start";
    if (agent <= 0) return "the agent did not start";
    return "";
  }

  int Run(const std::vector<std::string>& argv) const {
    const pid_t pid = vqbench::Spawn(argv, env);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  vqtest::HoldingServer server;
  std::optional<vqtest::PrivateBus> bus;
  vqbench::XServer x;
  vqtest::TempDir runtime{"bench-agent"};
  std::filesystem::path document = runtime.path() / "memo.txt";
  std::vector<std::string> env;
  pid_t agent = -1;
};

// Waits until some top-level window is unmapped; false after the limit.
bool WaitForUnmap(Display* display, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == UnmapNotify || event.type == DestroyNotify) return true;
    }
    usleep(1000);
  }
  return false;
}

// From lp starting to the prompt's window mapped: argument 0 on this computer's server (its job
// signals heard), 1 on a server elsewhere (found by polling alone). Each repetition is a new job
// and a cold pdehost; the job is cancelled afterwards, which closes its prompt.
void BM_LpToPromptMapped(benchmark::State& state) {
  // One session of each kind for every repetition, ended as the program ends.
  static std::optional<Session> sessions[2];
  const bool remote = state.range(0) == 1;
  if (!sessions[remote]) sessions[remote].emplace(remote);
  Session* session = &*sessions[remote];
  if (const std::string why = session->failure(); !why.empty()) return state.SkipWithError(why.c_str());
  for (auto _ : state) {
    const auto start = Clock::now();
    const pid_t lp = vqbench::Spawn({"/usr/bin/lp", "-d", "Office", session->document.string()}, session->env);
    const bool shown =
        vqbench::WaitForMappedWindow(session->x.display, vqbench::OfProgram("pdehost"), std::chrono::seconds(30));
    const std::chrono::duration<double> waited = Clock::now() - start;
    waitpid(lp, nullptr, 0);
    if (!shown) {
      state.SkipWithError("the prompt never appeared");
      break;
    }
    state.SetIterationTime(waited.count());
    session->Run({"/usr/bin/cancel", "-a", "Office"});
    WaitForUnmap(session->x.display, std::chrono::seconds(10));
  }
}

struct Usage {
  double cpuSeconds = 0;
  // A thread that gives up the processor (to wait for a timer, an answer, a signal) is woken up
  // again once for it: its voluntary context switches, by thread ID.
  std::map<std::string, long> wakeups;
  double rssMB = 0;
};

Usage UsageOf(pid_t pid) {
  Usage usage;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  // After the name: state is field 3; utime and stime are 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stol(field);
  usage.cpuSeconds = double(ticks) / double(sysconf(_SC_CLK_TCK));
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
        usage.wakeups[task.path().filename().string()] = std::stol(line.substr(line.find(':') + 1));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) usage.rssMB = std::stod(line.substr(6)) / 1024.0;
  return usage;
}

// The agent with no job to show, for a minute: argument 0 on this computer's server (signals
// heard, a look every two seconds), 1 on a server elsewhere (a look every second).
void BM_AgentIdle(benchmark::State& state) {
  Session session(state.range(0) == 1);
  if (const std::string why = session.failure(); !why.empty()) return state.SkipWithError(why.c_str());
  const char* configured = std::getenv("VQPDE_BENCH_IDLE_SECONDS");
  const int seconds = configured ? std::max(1, std::atoi(configured)) : 60;
  Usage before, after;
  // A thread that ends takes its count along (GLib's pool threads end when idle a while), so each
  // thread's last count is kept from a look every second.
  std::map<std::string, long> first, last;
  for (auto _ : state) {
    before = UsageOf(session.agent);
    first = last = before.wakeups;
    for (int second = 0; second < seconds; ++second) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      after = UsageOf(session.agent);
      for (const auto& [thread, count] : after.wakeups) last[thread] = count;
    }
  }
  long wakeups = 0;
  for (const auto& [thread, count] : last) wakeups += count - (first.count(thread) ? first[thread] : 0);
  state.counters["cpu_s"] = after.cpuSeconds - before.cpuSeconds;
  state.counters["wakeups_per_s"] = double(wakeups) / seconds;
  state.counters["rss_mb"] = after.rssMB;
}

const auto* const kLpToPrompt =
    vqbench::ColdStarts(benchmark::RegisterBenchmark("BM_LpToPromptMapped", BM_LpToPromptMapped), 12) -> Arg(0)
        -> Arg(1);
BENCHMARK(BM_AgentIdle)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
