// The constraint index beside libcups, on the PPD with the longest constraint list of Debian's
// openprinting-ppds and on a small one of the same collection:
// - building the index, against libcups opening the same PPD (ppdOpenFile);
// - one conflict query on the key with the most entries, with a conflict and without, against
//   libcups's conflict pass (ppdConflicts) over the same marks (bench/README.md has the cases).
// - the host's whole-file check before libcups reads a PPD, against reading the file and finding
//   each of its quotes with memchr, the floor of any check that looks at every byte.
// Each ratio is taken in one process, as the counter "ratio" of the index's row.
#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "ppd/PPDConstraints.h"
#include "printing/PPDFileCheck.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDriver = "/usr/lib/cups/driver/openprinting-ppds";
// 9286 constraints over 70 options (636 KB), and a 155 KB PPD with 1352.
const char* const kPPDs[] = {
    "openprinting-ppds:0/ppd/openprinting/Canon/cnprc650x1g.ppd",
    "openprinting-ppds:0/ppd/openprinting/Oki/ok9300u1.ppd",
};
const char* const kLabels[] = {"openprinting-largest", "openprinting-small"};

// The driver's copy of a PPD in a scratch file, removed at exit; empty when it cannot print it.
const std::string& PPDPath(int which) {
  static std::map<int, std::string> paths;
  static struct Scratch {
    fs::path dir;
    Scratch() {
      std::string pattern = (fs::temp_directory_path() / "vqpde-bench-ppd-XXXXXX").string();
      if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~Scratch() {
      std::error_code ignored;
      if (!dir.empty()) fs::remove_all(dir, ignored);
    }
  } scratch;
  auto [it, fresh] = paths.try_emplace(which);
  if (fresh && !scratch.dir.empty() && access(kDriver, X_OK) == 0) {
    const fs::path out = scratch.dir / (std::to_string(which) + ".ppd");
    const std::string command = std::string(kDriver) + " cat '" + kPPDs[which] + "' > '" + out.string() + "'";
    if (std::system(command.c_str()) == 0 && fs::file_size(out) > 0) it->second = out.string();
  }
  return it->second;
}

struct Subject {
  ppd_file_t* ppd = nullptr;
  PPDConstraintIndex index;
  // The PPD's own spelling of the key with the most entries, and the choice of its entry that a
  // query reads last (the last in position order).
  std::string option, choice;
  ppd_choice_t* conflicting = nullptr;
  std::size_t entries = 0;
};

ppd_choice_t* ChoiceAt(ppd_file_t* ppd, const x_constraints& at) {
  if (at.groupIndex >= ppd->num_groups) return nullptr;
  const ppd_group_t& group = ppd->groups[at.groupIndex];
  if (at.optionIndex >= group.num_options) return nullptr;
  const ppd_option_t& option = group.options[at.optionIndex];
  return at.choiceIndex < option.num_choices ? &option.choices[at.choiceIndex] : nullptr;
}

Subject* Load(int which) {
  static std::map<int, Subject*> subjects;
  Subject*& s = subjects[which];
  if (s) return s;
  s = new Subject;
  const std::string& path = PPDPath(which);
  if (path.empty() || !(s->ppd = ppdOpenFile(path.c_str()))) return s;
  PPDConstraintIndexBuild(s->ppd, &s->index);
  ppdMarkDefaults(s->ppd);
  s->index.ForEach([&](std::string_view key, const x_constraints&) {
    const std::size_t n = s->index.count(key);
    if (n <= s->entries) return;
    const std::size_t colon = key.find(':');
    const std::string option(key.substr(0, colon)), choice(key.substr(colon + 1));
    ppd_option_t* found = ppdFindOption(s->ppd, option.c_str());
    if (!found || option != found->keyword) return;
    ppd_choice_t* named = ppdFindChoice(found, choice.c_str());
    if (!named || choice != named->choice) return;
    s->entries = n;
    s->option = option;
    s->choice = choice;
    const auto entries = s->index.Find(key);
    s->conflicting =
        ChoiceAt(s->ppd, *std::max_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                   return std::tie(a.groupIndex, a.optionIndex, a.choiceIndex) <
                          std::tie(b.groupIndex, b.optionIndex, b.choiceIndex);
                 }));
  });
  return s;
}

bool Ready(benchmark::State& state, Subject* s) {
  state.SetLabel(kLabels[state.range(0)]);
  if (s->ppd && s->entries && s->conflicting) return true;
  state.SkipWithError("the openprinting-ppds driver could not print the PPD");
  return false;
}

// The marks of each case, all with the PPD's defaults and the queried choice marked:
// - Defaults: nothing else, as a dialog opens; the query stops at the first entry it finds marked.
// - Last: every option whose marked choice an entry of the key names is moved to a choice no
//   entry names, and then the choice of the key's last entry is marked: the query reads every
//   entry before it finds the conflict.
// - None: as Last without the last entry marked: no conflict, every entry read.
enum class Marks { Defaults, Last, None };

bool MarkCase(Subject* s, Marks marks) {
  ppdMarkDefaults(s->ppd);
  ppdMarkOption(s->ppd, s->option.c_str(), s->choice.c_str());
  if (marks != Marks::Defaults) {
    const auto entries = s->index.Find(s->option + ":" + s->choice);
    auto named = [&](const ppd_choice_t* c) {
      for (const x_constraints& at : entries)
        if (ChoiceAt(s->ppd, at) == c) return true;
      return false;
    };
    for (const x_constraints& at : entries) {
      ppd_choice_t* c = ChoiceAt(s->ppd, at);
      if (!c || !c->marked) continue;
      for (int other = 0; other < c->option->num_choices; ++other) {
        if (named(&c->option->choices[other])) continue;
        ppdMarkOption(s->ppd, c->option->keyword, c->option->choices[other].choice);
        break;
      }
    }
    if (marks == Marks::Last) ppdMarkOption(s->ppd, s->conflicting->option->keyword, s->conflicting->choice);
  }
  return IsPPDChoiceConflicted(s->ppd, &s->index, s->option.c_str(), s->choice.c_str()) == (marks != Marks::None);
}

template <class Body>
double SecondsPerRun(benchmark::State& state, Body body) {
  // Long enough against the clock's grain, short beside the benchmark itself. The clock is read
  // once per batch, which doubles while it takes under a millisecond, so that a body of a few
  // nanoseconds is not measured together with the clock.
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long runs = 0, batch = 1;
  for (auto now = start; now - start < std::chrono::milliseconds(200);) {
    for (long i = 0; i < batch; ++i) body();
    runs += batch;
    const auto then = std::exchange(now, Clock::now());
    if (now - then < std::chrono::milliseconds(1)) batch *= 2;
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / double(runs);
}

// Building the index, with ppdOpenFile of the same PPD as "ratio" (index time / open time).
void BM_BuildIndex(benchmark::State& state) {
  Subject* s = Load(int(state.range(0)));
  if (!Ready(state, s)) return;
  const std::string path = PPDPath(int(state.range(0)));
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    PPDConstraintIndex index;
    PPDConstraintIndexBuild(s->ppd, &index);
    benchmark::DoNotOptimize(index.size());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double open = SecondsPerRun(state, [&] { ppdClose(ppdOpenFile(path.c_str())); });
  state.counters["ratio"] = seconds / double(state.iterations()) / open;
  state.counters["constraints"] = s->ppd->num_consts;
  state.counters["entries"] = double(s->index.size());
  state.counters["per_constraint_ns"] = seconds / double(state.iterations()) / s->ppd->num_consts * 1e9;
}
BENCHMARK(BM_BuildIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: the file read into memory and every quote found, which any check of the quoting does.
std::size_t ReadAndCountQuotes(const std::string& path, std::string& buffer) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t size = 0;
  for (ssize_t got; (got = read(fd, buffer.data() + size, buffer.size() - size)) > 0;) size += std::size_t(got);
  close(fd);
  std::size_t quotes = 0;
  for (const char *at = buffer.data(), *end = at + size;
       (at = static_cast<const char*>(std::memchr(at, '"', std::size_t(end - at)))); ++at)
    ++quotes;
  return quotes;
}

void BM_CheckWholePPD(benchmark::State& state) {
  const std::string& path = PPDPath(int(state.range(0)));
  if (path.empty()) return state.SkipWithError("the openprinting-ppds driver could not print the PPD");
  const auto bytes = fs::file_size(path);
  std::string buffer(bytes, '\0');
  double check = 0, floor = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::string why;
    benchmark::DoNotOptimize(CheckWholePPD(path, why));
    check += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadAndCountQuotes(path, buffer));
    floor += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["ratio"] = check / floor;
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_CheckWholePPD)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One query; "speedup" is how many of them take the time of one ppdConflicts over the same marks.
void BM_IsPPDChoiceConflicted(benchmark::State& state) {
  Subject* s = Load(int(state.range(0)));
  if (!Ready(state, s)) return;
  const Marks marks = Marks(state.range(1));
  if (!MarkCase(s, marks)) return state.SkipWithError("the marks do not give the case asked for");
  for (auto _ : state)
    benchmark::DoNotOptimize(IsPPDChoiceConflicted(s->ppd, &s->index, s->option.c_str(), s->choice.c_str()));
  const double query = SecondsPerRun(state, [&] {
    benchmark::DoNotOptimize(IsPPDChoiceConflicted(s->ppd, &s->index, s->option.c_str(), s->choice.c_str()));
  });
  const double libcups = SecondsPerRun(state, [&] { benchmark::DoNotOptimize(ppdConflicts(s->ppd)); });
  state.counters["speedup"] = libcups / query;
  state.counters["libcups_us"] = libcups * 1e6;
  state.counters["entries"] = double(s->entries);
  const char* const names[] = {" conflict-at-defaults ", " conflict-last ", " no-conflict "};
  state.SetLabel(std::string(kLabels[state.range(0)]) + names[state.range(1)] + s->option + ":" + s->choice);
}
BENCHMARK(BM_IsPPDChoiceConflicted)
    ->Args({0, int(Marks::Defaults)})
    ->Args({0, int(Marks::Last)})
    ->Args({0, int(Marks::None)})
    ->Args({1, int(Marks::Defaults)})
    ->Args({1, int(Marks::Last)})
    ->Args({1, int(Marks::None)})
    ->Unit(benchmark::kNanosecond);

}  // namespace
