// The constraint index on the PPD with the longest constraint list of Debian's openprinting-ppds,
// beside libcups: building the index, one conflict query, and libcups's conflict pass with the
// same choice marked.
#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include <cstdio>
#include <string>

#include "ppd/PPDConstraints.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr const char* kPrintPPD =
    "/usr/lib/cups/driver/openprinting-ppds cat openprinting-ppds:0/ppd/openprinting/Canon/cnprc650x1g.ppd";

struct Subject {
  ppd_file_t* ppd = nullptr;
  PPDConstraintIndex index;
  // The choice with the most index entries, spelled as the PPD spells it.
  std::string option, choice;
  std::size_t entries = 0;
};

Subject* Load() {
  static Subject* subject = [] {
    auto* s = new Subject;
    if (FILE* pipe = popen(kPrintPPD, "r")) {
      s->ppd = ppdOpen(pipe);
      pclose(pipe);
    }
    if (!s->ppd) return s;
    PPDConstraintBuildIndex(s->ppd, &s->index);
    ppdMarkDefaults(s->ppd);
    for (auto it = s->index.begin(); it != s->index.end(); it = s->index.equal_range(it->first).second) {
      const std::string& key = it->first;
      const std::size_t colon = key.find(':');
      ppd_option_t* option = ppdFindOption(s->ppd, key.substr(0, colon).c_str());
      if (!option || key.compare(0, colon, option->keyword) != 0) continue;
      const std::string choice = key.substr(colon + 1);
      ppd_choice_t* found = ppdFindChoice(option, choice.c_str());
      if (!found || choice != found->choice) continue;
      if (const std::size_t n = s->index.count(key); n > s->entries) {
        s->entries = n;
        s->option = option->keyword;
        s->choice = choice;
      }
    }
    return s;
  }();
  return subject;
}

bool Ready(benchmark::State& state, Subject* s) {
  if (s->ppd && s->entries) return true;
  state.SkipWithError("the openprinting-ppds driver could not print the Canon PPD");
  return false;
}

void BM_BuildIndex(benchmark::State& state) {
  Subject* s = Load();
  if (!Ready(state, s)) return;
  for (auto _ : state) {
    PPDConstraintIndex index;
    PPDConstraintBuildIndex(s->ppd, &index);
    benchmark::DoNotOptimize(index.size());
  }
  state.counters["constraints"] = s->ppd->num_consts;
  state.counters["entries"] = double(s->index.size());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

void BM_IsPPDChoiceConflicted(benchmark::State& state) {
  Subject* s = Load();
  if (!Ready(state, s)) return;
  state.SetLabel(s->option + ":" + s->choice);
  for (auto _ : state) {
    benchmark::DoNotOptimize(IsPPDChoiceConflicted(s->ppd, &s->index, s->option.c_str(), s->choice.c_str()));
  }
  state.counters["entries"] = double(s->entries);
}
BENCHMARK(BM_IsPPDChoiceConflicted)->Unit(benchmark::kMicrosecond);

// libcups answers for the whole PPD at once, with the choice marked first (outside the timing).
void BM_LibcupsConflicts(benchmark::State& state) {
  Subject* s = Load();
  if (!Ready(state, s)) return;
  state.SetLabel(s->option + ":" + s->choice);
  ppdMarkOption(s->ppd, s->option.c_str(), s->choice.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(ppdConflicts(s->ppd));
  ppdMarkDefaults(s->ppd);
}
BENCHMARK(BM_LibcupsConflicts)->Unit(benchmark::kMicrosecond);

}  // namespace
