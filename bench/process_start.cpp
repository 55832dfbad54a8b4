// pdehost as a user meets it: every round a fresh process, beside a program that does the same
// work with the bare libraries, the two run one after the other in the same round (which goes
// first alternates), so a busy machine moves both sides of each ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/BenchPPDs.h"
#include "support/TempDir.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

const std::string kPdehost = VQPDE_BINARY_DIR "/bin/pdehost";
const std::string kCupsFloor = VQPDE_BINARY_DIR "/bench/bench_floor_cups_print";
const std::string kPlistFloor = VQPDE_BINARY_DIR "/bench/bench_floor_plist_rewrite";
const std::string kFirstDialog = VQPDE_BINARY_DIR "/bench/bench_first_dialog";
const std::string kSecurePrint = VQPDE_SOURCE_DIR "/samples/secure-print.script.json";

struct Scratch {
  vqtest::TempDir folder{"bench-process"};
  const fs::path& root = folder.path();
  std::string largePPD = bench::WriteLargePPD(root);
  // The vault: the Secret Service would add a bus round trip neither floor has.
  Scratch() { setenv("VQPDE_CREDENTIAL_BACKEND", "vault", 1); }
};
Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}
const std::string& PPDFor(int which) { return which == 0 ? bench::kSamplePPD : TheScratch().largePPD; }

struct Run {
  double seconds = 0;
  // User and system time of the process (wait4): what the program itself costs, which other work on
  // a busy machine moves far less than the time to its end.
  double cpuSeconds = 0;
  long maxRssKB = 0;
  int status = -1;
  std::string out;
};

// Runs argv to its end; its standard output is kept when keepOutput, else thrown away.
Run RunProgram(std::vector<std::string> argv, bool keepOutput = false) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const fs::path outPath = TheScratch().root / "stdout";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, keepOutput ? outPath.c_str() : "/dev/null",
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Run run;
  pid_t pid = -1;
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.maxRssKB = usage.ru_maxrss;
      run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  if (keepOutput) {
    std::ifstream in(outPath);
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return run;
}

// Both sides of a ratio, summed over the rounds.
struct Sides {
  double seconds[2] = {0, 0};
  double cpu[2] = {0, 0};
  double rss[2] = {0, 0};
  bool failed = false;
  void Add(int side, const Run& run, int expectedStatus = 0) {
    seconds[side] += run.seconds;
    cpu[side] += run.cpuSeconds;
    rss[side] += double(run.maxRssKB);
    failed = failed || run.status != expectedStatus;
  }
  void Report(benchmark::State& state) const {
    const double rounds = double(state.iterations());
    state.counters["ratio"] = seconds[0] / seconds[1];
    state.counters["cpu_ratio"] = cpu[1] > 0 ? cpu[0] / cpu[1] : 0;
    state.counters["rss_ratio"] = rss[0] / rss[1];
    state.counters["pdehost_ms"] = seconds[0] / rounds * 1e3;
    state.counters["floor_ms"] = seconds[1] / rounds * 1e3;
    state.counters["pdehost_rss_mb"] = rss[0] / rounds / 1024;
    state.counters["floor_rss_mb"] = rss[1] / rounds / 1024;
  }
};

// Every round runs both programs, which of them goes first alternating from round to round; the
// round's time is pdehost's. Each side's arguments may change with the round.
using Arguments = std::function<std::vector<std::string>(long round)>;
Sides Race(benchmark::State& state, const Arguments& pdehost, const Arguments& floor) {
  Sides sides;
  long round = 0;
  for (auto _ : state) {
    Run runs[2];
    if (round % 2 == 0) {
      runs[0] = RunProgram(pdehost(round));
      runs[1] = RunProgram(floor(round));
    } else {
      runs[1] = RunProgram(floor(round));
      runs[0] = RunProgram(pdehost(round));
    }
    sides.Add(0, runs[0]);
    sides.Add(1, runs[1]);
    state.SetIterationTime(runs[0].seconds);
    ++round;
  }
  return sides;
}

fs::path FreshFolder(const std::string& name) {
  const fs::path folder = TheScratch().root / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The headless secure print of samples/secure-print.script.json, on a store that already holds
// what it types (the user's second print: nothing is written), against the bare libcups program
// marking the same ticket.
void BM_HeadlessSecurePrint(benchmark::State& state) {
  const std::string& ppd = PPDFor(int(state.range(0)));
  if (ppd.empty()) return state.SkipWithError("openprinting-ppds is not installed");
  const std::string store = FreshFolder("secure-store").string();
  const std::vector<std::string> print = {kPdehost, "--ppd", ppd, "--store", store, "--script", kSecurePrint};
  std::vector<std::string> cups = print;
  cups.insert(cups.end(), {"--format", "cups"});
  const Run first = RunProgram(cups, true);
  if (first.status != 0) return state.SkipWithError("pdehost did not print");
  const std::string ticket = (TheScratch().root / "ticket").string();
  std::ofstream(ticket) << first.out;
  const Sides sides = Race(
      state, [&](long) { return print; },
      [&](long) {
        return std::vector<std::string>{kCupsFloor, ppd, ticket};
      });
  if (sides.failed) return state.SkipWithError("a program failed");
  sides.Report(state);
  state.SetLabel(bench::PPDLabel(int(state.range(0))));
}

void BM_Help(benchmark::State& state) {
  const Sides sides = Race(
      state,
      [](long) {
        return std::vector<std::string>{kPdehost, "--help"};
      },
      [](long) {
        return std::vector<std::string>{kCupsFloor, "--help"};
      });
  if (sides.failed) return state.SkipWithError("a program failed");
  sides.Report(state);
}

// The shared objects a process has mapped when it is about to exit, after everything it loaded
// on the way: stopped there by ptrace, its maps are still in place.
std::set<std::string> LibrariesAtExit(std::vector<std::string> argv, int* exitStatus) {
  std::set<std::string> libraries;
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);  // stopped at exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
      const std::regex object(R"((/\S+\.so[.0-9]*)$)");
      std::smatch found;
      for (std::string line; std::getline(maps, line);)
        if (std::regex_search(line, found, object)) libraries.insert(fs::path(found[1].str()).filename());
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
      continue;
    }
    // Any other stop is a signal the program is to get.
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(long(WSTOPSIG(status))));
  }
  *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return libraries;
}

// What a scripted print maps: no library of the desktop's toolkit, and how many in all.
void BM_HeadlessMaps(benchmark::State& state) {
  const std::string store = FreshFolder("maps-store").string();
  std::set<std::string> libraries;
  int status = -1;
  for (auto _ : state) libraries = LibrariesAtExit({kPdehost, "--store", store, "--script", kSecurePrint}, &status);
  if (status != 0) return state.SkipWithError("pdehost did not print");
  const std::regex toolkit("^lib(gtk|gdk|pango|cairo|atk).*");
  std::string named;
  int desktop = 0;
  for (const std::string& library : libraries)
    if (std::regex_match(library, toolkit)) ++desktop, named += (named.empty() ? "" : " ") + library;
  state.counters["libraries"] = double(libraries.size());
  state.counters["desktop_libraries"] = desktop;
  state.SetLabel(named.empty() ? "no GTK, GDK, Pango, cairo or ATK" : named);
}

// The first dialog of a fresh process, both panes, against libcups opening the PPD and marking its
// defaults in that process.
void BM_FirstDialogFresh(benchmark::State& state) {
  const std::string& ppd = PPDFor(int(state.range(0)));
  if (ppd.empty()) return state.SkipWithError("openprinting-ppds is not installed");
  const std::string store = FreshFolder("dialog-store").string();
  double host[2] = {0, 0}, dialog[2] = {0, 0}, bundle = 0, faults = 0;
  bool counted = true;
  for (auto _ : state) {
    const Run run = RunProgram({kFirstDialog, ppd, store}, true);
    long long hostNs = 0, hostInstructions = 0, dialogNs = 0, dialogInstructions = 0, bundleNs = 0;
    long hostFaults = 0, dialogFaults = 0;
    if (run.status != 0 || std::sscanf(run.out.c_str(), "%lld %lld %lld %lld %lld %ld %ld", &hostNs, &hostInstructions,
                                       &dialogNs, &dialogInstructions, &bundleNs, &hostFaults, &dialogFaults) != 7)
      return state.SkipWithError("the dialog did not open");
    state.SetIterationTime(double(dialogNs) * 1e-9);
    host[0] += double(hostNs), dialog[0] += double(dialogNs), bundle += double(bundleNs);
    faults += double(dialogFaults);
    host[1] += double(hostInstructions), dialog[1] += double(dialogInstructions);
    counted = counted && hostInstructions > 0 && dialogInstructions > 0;
  }
  const double rounds = double(state.iterations());
  state.counters["ratio"] = dialog[0] / host[0];
  state.counters["dialog_us"] = dialog[0] / rounds * 1e-3;
  state.counters["bundle_us"] = bundle / rounds * 1e-3;
  state.counters["dialog_page_faults"] = faults / rounds;
  state.counters["host_open_us"] = host[0] / rounds * 1e-3;
  if (counted) state.counters["ratio_instructions"] = dialog[1] / host[1];
  state.SetLabel(bench::PPDLabel(int(state.range(0))));
}

// A store of a few hundred printers over years: 25,000 entries beside the panes' own.
constexpr int kStoreEntries = 25000;

std::string StoreFile(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root / "current-user/preferences"))
    if (entry.path().extension() == ".plist") return entry.path().string();
  return "";
}

void AddEntries(const std::string& file) {
  std::ifstream in(file);
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string entries;
  for (int i = 0; i < kStoreEntries; ++i)
    entries += "\t<key>Printer" + std::to_string(i) +
               "com.corvane.mrt.printsettings.PrintTypeReference</key>\n\t<string>" + std::to_string(i % 3 + 1) +
               "</string>\n";
  xml.insert(xml.rfind("</dict>"), entries);
  std::ofstream(file, std::ios::trunc) << xml;
}

// A print that changes one value (the document name alternates), on a store holding 25,000 other
// entries, against libplist reading the same file once and writing it once.
void BM_PrintWithLargeStore(benchmark::State& state) {
  const fs::path store = FreshFolder("large-store");
  const std::string scripts[2] = {(TheScratch().root / "name-a.json").string(),
                                  (TheScratch().root / "name-b.json").string()};
  for (int i = 0; i < 2; ++i)
    std::ofstream(scripts[i]) << R"([{"show": "printtype"}, {"pick": "dnls/310", "item": 2},)"
                              << R"( {"type": "dnui/210", "text": "Budget Q)" << (3 + i) << R"("}, {"print": true}])";
  auto print = [&](long round) {
    return std::vector<std::string>{kPdehost, "--store", store.string(), "--script", scripts[round % 2]};
  };
  if (RunProgram(print(1)).status != 0) return state.SkipWithError("pdehost did not print");
  const std::string file = StoreFile(store);
  if (file.empty()) return state.SkipWithError("no preference file");
  AddEntries(file);
  const std::string copy = (TheScratch().root / "floor.plist").string();
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
  const Sides sides = Race(state, print, [&](long round) {
    return std::vector<std::string>{kPlistFloor, copy, "Printer0com.corvane.mrt.printsettings.PrintTypeReference",
                                    round % 2 ? "2" : "3"};
  });
  if (sides.failed) return state.SkipWithError("a program failed");
  sides.Report(state);
}

}  // namespace

// Every row is a median over interleaved rounds; pass --benchmark_repetitions to change the 9.
BENCHMARK(BM_HeadlessSecurePrint)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Repetitions(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Help)->Iterations(10)->Repetitions(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessMaps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDialogFresh)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Repetitions(9)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintWithLargeStore)->Iterations(3)->Repetitions(9)->UseManualTime()->Unit(benchmark::kMillisecond);
