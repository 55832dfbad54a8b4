// How long a person waits for the desktop window: from starting pdehost --gui on the sample PPD to
// its dialog window being mapped on the screen of a private X server. Every repetition is a cold
// start, a new pdehost process.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts argv with this process's environment, less the variables extraEnv names (an entry
// "NAME=" only removes NAME), plus extraEnv's other entries.
pid_t Spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    if (name != "DISPLAY=" &&
        std::none_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) { return x.rfind(name, 0) == 0; }))
      env.push_back(entry);
  }
  for (const std::string& entry : extraEnv)
    if (entry.back() != '=') env.push_back(entry);
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// A window that is gone by the time its name is asked for is simply not the dialog; Xlib's own
// handler would end the program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Waits for a top-level window with that name to be mapped; false after the limit.
bool WaitForMappedWindow(Display* display, const std::string& name, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      char* mapped = nullptr;
      XFetchName(display, event.xmap.window, &mapped);
      const bool found = mapped && name == mapped;
      if (mapped) XFree(mapped);
      if (found) return true;
    }
    usleep(500);
  }
  return false;
}

// Argument 0: as the tests run it, with no session bus, no accessibility bridge and the vault for
// passwords. 1: as in a person's desktop session, on the session bus this program runs in, with the
// accessibility bridge and the Secret Service.
void BM_DesktopWindowShown(benchmark::State& state) {
  const bool session = state.range(0) == 1;
  int fds[2];
  if (pipe(fds) != 0) return state.SkipWithError("pipe");
  const pid_t server =
      Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  const std::string name = ":" + number;
  Display* display = number.empty() ? nullptr : XOpenDisplay(name.c_str());
  if (!display) {
    Stop(server);
    return state.SkipWithError("Xvfb did not start");
  }
  XSetErrorHandler(IgnoreXError);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  const std::string store = "/tmp/vqpde-bench-desktop-" + std::to_string(getpid());
  std::vector<std::string> env = {"DISPLAY=" + name, "GDK_BACKEND=x11", "GSETTINGS_BACKEND=memory",
                                  "GTK_THEME=Adwaita"};
  if (session)
    env.insert(env.end(), {"NO_AT_BRIDGE=", "VQPDE_CREDENTIAL_BACKEND="});
  else
    env.insert(env.end(), {"DBUS_SESSION_BUS_ADDRESS=", "NO_AT_BRIDGE=1", "VQPDE_CREDENTIAL_BACKEND=vault"});
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pdehost = Spawn({VQPDE_BINARY_DIR "/bin/pdehost", "--gui", "--store", store, "--ppd",
                                 VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd"},
                                env);
    const bool shown = WaitForMappedWindow(display, "Print", std::chrono::seconds(30));
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    Stop(pdehost);
    if (!shown) {
      state.SkipWithError("the dialog window never appeared");
      break;
    }
    state.SetIterationTime(waited.count());
  }
  XCloseDisplay(display);
  Stop(server);
  std::error_code ignored;
  std::filesystem::remove_all(store, ignored);
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// The session row only where there is a session bus (scripts/with-keyring.sh gives one of its own).
const auto* const kRegistered = [] {
  auto* benchmark = benchmark::RegisterBenchmark("BM_DesktopWindowShown", BM_DesktopWindowShown)->Arg(0);
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) benchmark->Arg(1);
  return benchmark->UseManualTime()
      ->Iterations(1)
      ->Repetitions(25)
      ->ComputeStatistics("min", Min)
      ->ComputeStatistics("max", Max)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
}();

}  // namespace
