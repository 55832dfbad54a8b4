// How long printing through a queue takes, as a user meets it: from starting the program to the
// server's acceptance of the job (the program's exit), pdehost --queue (scripted Print, the same
// ticket) beside `lp -o` with the ticket pdehost prints, on the same private cupsd, round by round
// interleaved. Every run is a new process. The first round of each side is left out: it fills the
// caches a second print finds (pdehost's PPD cache, the server's own).
//
// Needs root for the private cupsd (its backends run as lp); without it the rows are skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/PrivateCupsd.h"

namespace {

namespace fs = std::filesystem;
using vqtest::PrivateCupsd;

const std::string kSamplePPD = VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd";
const std::string kScript = VQPDE_SOURCE_DIR "/samples/print.script.json";
const std::string kPdehost = VQPDE_BINARY_DIR "/bin/pdehost";
// The largest PPD of openprinting-ppds 20230202 (636 KB, 9286 constraints), as the package's
// driver prints it, with what the panes need of a printer's PPD.
const char kLargePPDName[] = "openprinting-ppds:0/ppd/openprinting/Canon/cnprc650x1g.ppd";
const char kOpenPrintingDriver[] = "/usr/lib/cups/driver/openprinting-ppds";
const char kPaneAttributes[] =
    "\n*VQZPrintTypeSettings: \"Printer00-Standard\"\n"
    "*VQZAccountingSettings: \"Printer01-Standard\"\n";

constexpr int kRounds = 15;

struct Bench {
  PrivateCupsd server{0};
  fs::path work;
  std::string failure;

  Bench() {
    if (const std::string why = PrivateCupsd::Unavailable(); !why.empty()) {
      failure = why;
      return;
    }
    if (!server.running()) {
      failure = server.failure();
      return;
    }
    work = server.dir() / "bench";
    fs::create_directories(work);
    std::ofstream(work / "memo.txt") << "A memo to print.\n";
    failure = server.AddQueue("Sample", kSamplePPD);
    if (failure.empty() && access(kOpenPrintingDriver, X_OK) == 0) {
      const fs::path large = work / "large.ppd";
      const std::string command =
          std::string(kOpenPrintingDriver) + " cat '" + kLargePPDName + "' > '" + large.string() + "'";
      if (std::system(command.c_str()) == 0 && fs::file_size(large) > 0) {
        std::ofstream(large, std::ios::app) << kPaneAttributes;
        failure = server.AddQueue("Largest", large.string());
      }
    }
  }

  std::vector<std::pair<std::string, std::string>> Environment() const {
    auto env = server.ClientEnvironment();
    env.emplace_back("TMPDIR", work.string());
    return env;
  }

  std::vector<std::string> Pdehost(const std::string& queue, bool cupsFormat = false) const {
    std::vector<std::string> argv = {kPdehost,   "--store", (work / "store").string(), "--queue", queue,
                                     "--script", kScript};
    if (cupsFormat) argv.insert(argv.end(), {"--format", "cups"});
    argv.insert(argv.end(), {"--", (work / "memo.txt").string()});
    return argv;
  }

  // Seconds from start to exit; negative when the run failed.
  double Time(const std::vector<std::string>& argv, std::string* out = nullptr) const {
    const auto start = std::chrono::steady_clock::now();
    const vqtest::ProgramRun run = vqtest::RunProgram(argv, "", Environment());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (out) *out = run.out;
    return run.exitStatus == 0 ? seconds : -1;
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_TimeToJobAccepted(benchmark::State& state) {
  Bench& bench = TheBench();
  if (!bench.failure.empty()) return state.SkipWithError(bench.failure.c_str());
  const std::string queue = state.range(0) == 0 ? "Sample" : "Largest";
  if (queue == "Largest" && !fs::exists(bench.work / "large.ppd"))
    return state.SkipWithError("openprinting-ppds is not installed");
  // The ticket pdehost prints, for lp; this run also fills pdehost's PPD cache.
  std::string options;
  if (bench.Time(bench.Pdehost(queue, true), &options) < 0) return state.SkipWithError("pdehost did not print");
  while (!options.empty() && options.back() == '\n') options.pop_back();
  const std::vector<std::string> lp = {"/usr/bin/lp", "-d", queue, "-o", options, (bench.work / "memo.txt").string()};
  if (bench.Time(lp) < 0) return state.SkipWithError("lp did not print");

  std::vector<double> pdehost, lpTimes;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      // Which side goes first changes every round, so neither always finds the server just woken.
      const bool pdehostFirst = round % 2 == 0;
      double a = 0, b = 0;
      if (pdehostFirst) {
        a = bench.Time(bench.Pdehost(queue));
        b = bench.Time(lp);
      } else {
        b = bench.Time(lp);
        a = bench.Time(bench.Pdehost(queue));
      }
      if (a < 0 || b < 0) return state.SkipWithError("a run did not print");
      pdehost.push_back(a);
      lpTimes.push_back(b);
    }
  }
  const double p = Median(pdehost), l = Median(lpTimes);
  state.counters["pdehost_ms"] = p * 1000;
  state.counters["lp_ms"] = l * 1000;
  state.counters["ratio"] = p / l;
  state.counters["rounds"] = static_cast<double>(pdehost.size());
  state.SetLabel(queue == "Sample" ? "sample" : "openprinting-largest");
}
BENCHMARK(BM_TimeToJobAccepted)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
