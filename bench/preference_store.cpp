// A preference file of a few hundred printers over years (25,000 and 50,000 entries): reading it
// whole, as a dialog does when it opens, and the dictionary lookups that follow. Reading must stay
// linear in the entries: the counter per_entry_ns is the same for both sizes when it is.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/CFDictionary.h"
#include "core/CFString.h"
#include "prefs/CFPreferences.h"
#include "stores/StoreRoot.h"

namespace fs = std::filesystem;

namespace {

const CFStringRef kApp = CFSTR("com.corvane.mrt.bench");

std::string FileOf(int entries) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
  for (int i = 0; i < entries; ++i)
    xml += "<key>Printer" + std::to_string(i) + "com.corvane.mrt.printsettings.PrintTypeReference</key><string>" +
           std::to_string(i % 3 + 1) + "</string>";
  return xml + "</dict></plist>\n";
}

void BM_ReadPreferenceFile(benchmark::State& state) {
  const int entries = int(state.range(0));
  char pattern[] = "/tmp/vqpde-bench-prefs-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  StoresSetRootDirectory(root.string());
  const fs::path file = root / "current-user/preferences/com.corvane.mrt.bench.plist";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << FileOf(entries);
  CFRef<CFStringRef> last(CFStringCreateWithUTF8("Printer" + std::to_string(entries - 1) +
                                                 "com.corvane.mrt.printsettings.PrintTypeReference"));
  long round = 0;
  for (auto _ : state) {
    // A synchronize reads the file again once it has changed, as another dialog's save changes it:
    // here only its time, an hour and more in the past, so each round reads it afresh.
    state.PauseTiming();
    const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600 - ++round, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
    state.ResumeTiming();
    CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    CFRef<CFTypeRef> value(CFPreferencesCopyValue(last.get(), kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    benchmark::DoNotOptimize(value.get());
  }
  state.counters["per_entry_ns"] =
      benchmark::Counter(double(entries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  StoresSetRootDirectory("");
  fs::remove_all(root);
}
BENCHMARK(BM_ReadPreferenceFile)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_DictionarySetAndFind(benchmark::State& state) {
  const int entries = int(state.range(0));
  std::vector<CFRef<CFStringRef>> keys;
  for (int i = 0; i < entries; ++i) keys.emplace_back(CFStringCreateWithUTF8("Printer" + std::to_string(i)));
  for (auto _ : state) {
    CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable());
    for (const auto& key : keys) CFDictionarySetValue(d.get(), key.get(), key.get());
    for (const auto& key : keys) benchmark::DoNotOptimize(CFDictionaryGetValue(d.get(), key.get()));
  }
  state.counters["per_entry_ns"] =
      benchmark::Counter(double(entries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DictionarySetAndFind)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
