// What the benchmarks of desktop programs share: starting and stopping programs, a private X
// server, and waiting for a window to be mapped on it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace vqbench {

// Starts argv with this process's environment, less the variables extraEnv names (an entry
// "NAME=" only removes NAME), plus extraEnv's other entries.
inline pid_t Spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv) {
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

inline void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// A window that is gone by the time it is looked at is simply not the one waited for; Xlib's own
// handler would end the program.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Xvfb on a free display, watched for windows being mapped; display is null when it did not start.
struct XServer {
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    name = ":" + number;
    display = number.empty() ? nullptr : XOpenDisplay(name.c_str());
    if (!display) return;
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  }
  ~XServer() {
    if (display) XCloseDisplay(display);
    Stop(pid);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  pid_t pid = -1;
  std::string name;
  Display* display = nullptr;
};

using WindowMatch = std::function<bool(Display*, Window)>;

inline WindowMatch Named(const std::string& name) {
  return [name](Display* display, Window window) {
    char* mapped = nullptr;
    XFetchName(display, window, &mapped);
    const bool found = mapped && name == mapped;
    if (mapped) XFree(mapped);
    return found;
  };
}

// A window of the program whose WM_CLASS instance name is that.
inline WindowMatch OfProgram(const std::string& program) {
  return [program](Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    const bool found = hint.res_name && program == hint.res_name;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return found;
  };
}

// Waits for a top-level window that matches to be mapped; false after the limit.
inline bool WaitForMappedWindow(Display* display, const WindowMatch& match, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && match(display, event.xmap.window)) return true;
    }
    usleep(500);
  }
  return false;
}

// A row whose every repetition is one cold start timed by hand, reported as its median, least and
// most.
inline benchmark::internal::Benchmark* ColdStarts(benchmark::internal::Benchmark* row, int repetitions) {
  const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  const auto most = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  return row->UseManualTime()
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->ComputeStatistics("min", least)
      ->ComputeStatistics("max", most)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace vqbench
