// Every case under cases/ runs the built pdehost and compares how it ended with what the case
// expects. A case is NAME.expected.json:
//   {"args": [...], "exit": 0|1|2, "result": {...}}   the whole JSON result, for exits 0 and 1
//   {"args": [...], "exit": 2, "stderr": "..."}        the one diagnostic line, for exit 2
// with the script NAME.script.json beside it when there is one. In args, ${samples} and ${cases}
// stand for those folders, ${work} for a fresh directory of the case and ${modalpane} for the
// fixture bundle whose pane opens modal windows (fixture/). Unless the case says
// otherwise, the stores live in ${work} and the texts are English.
//
// A case may also hold "before": [{"args": [...], "script": "FILE"}, ...], earlier dialogs run on
// the same ${work} (so on the same stores) before the one compared, each expected to end with exit
// 0 or 1; and "store_lacks": ["text", ...], texts that no file under the stores may contain
// afterwards (a password that must never be kept in clear text).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "JsonDiff.h"
#include "PdehostRun.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

const fs::path kCases = fs::path(VQPDE_SOURCE_DIR) / "tests/scenarios/cases";

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  const std::string suffix = ".expected.json";
  for (const auto& entry : fs::directory_iterator(kCases)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > suffix.size() && file.ends_with(suffix))
      names.push_back(file.substr(0, file.size() - suffix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Substitute(std::string arg, const std::string& work) {
  const std::pair<std::string, std::string> names[] = {{"${samples}", VQPDE_SOURCE_DIR "/samples"},
                                                       {"${cases}", kCases.string()},
                                                       {"${work}", work},
                                                       {"${modalpane}", VQPDE_MODAL_PANE_BUNDLE}};
  for (const auto& [name, value] : names)
    for (std::size_t at; (at = arg.find(name)) != std::string::npos;) arg.replace(at, name.size(), value);
  return arg;
}

bool HasOption(const std::vector<std::string>& args, const std::string& option) {
  return std::find(args.begin(), args.end(), option) != args.end();
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, EndsAsExpected) {
  const std::string name = GetParam();
  const json expected = json::parse(ReadFileText((kCases / (name + ".expected.json")).string()));
  ScratchDirectory work;

  auto argsOf = [&](const json& run, const fs::path& script) {
    std::vector<std::string> args;
    for (const auto& arg : run.value("args", json::array()))
      args.push_back(Substitute(arg.get<std::string>(), work.path()));
    if (fs::exists(script) && !HasOption(args, "--script")) args.insert(args.end(), {"--script", script.string()});
    if (!HasOption(args, "--store")) args.insert(args.end(), {"--store", work.path() + "/store"});
    if (!HasOption(args, "--lang")) args.insert(args.end(), {"--lang", "en"});
    return args;
  };

  // Passwords then go to the vault under the stores, where the check can see them.
  const json lacks = expected.value("store_lacks", json::array());
  struct VaultWhileChecked {
    bool on;
    explicit VaultWhileChecked(bool on) : on(on) {
      if (on) setenv("VQPDE_CREDENTIAL_BACKEND", "vault", 1);
    }
    ~VaultWhileChecked() {
      if (on) unsetenv("VQPDE_CREDENTIAL_BACKEND");
    }
  } vault(!lacks.empty());

  for (const auto& before : expected.value("before", json::array())) {
    const PdehostRun earlier = RunPdehost(argsOf(before, kCases / before.at("script").get<std::string>()));
    ASSERT_TRUE(earlier.exitStatus == 0 || earlier.exitStatus == 1)
        << "an earlier dialog ended with " << earlier.exitStatus << " " << earlier.failure << "\n"
        << earlier.err;
  }

  const PdehostRun run = RunPdehost(argsOf(expected, kCases / (name + ".script.json")));
  ASSERT_TRUE(run.failure.empty()) << "pdehost " << run.failure << "\nstandard error:\n" << run.err;
  const int expectedExit = expected.at("exit").get<int>();
  EXPECT_EQ(run.exitStatus, expectedExit) << "standard error:\n" << run.err << "standard output:\n" << run.out;

  if (expectedExit == 2) {
    EXPECT_EQ(run.err, "pdehost: " + Substitute(expected.at("stderr").get<std::string>(), work.path()) + "\n");
    EXPECT_EQ(run.out, "") << "an error writes no result";
    return;
  }
  json actual;
  try {
    actual = json::parse(run.out);
  } catch (const json::parse_error& e) {
    FAIL() << "the result is not JSON: " << e.what() << "\n" << run.out;
  }
  // Standard error holds one warning for each value that could not apply, and nothing else.
  std::size_t warnings = 0;
  for (const json& event : actual.value("events", json::array()))
    warnings += event.value("event", "") == "warning" ||
                (event.value("event", "") == "ignored" && event.contains("step") && event.value("why", "") != "ended");
  std::istringstream lines(run.err);
  std::size_t said = 0;
  for (std::string line; std::getline(lines, line); ++said)
    EXPECT_EQ(line.rfind("pdehost: warning: ", 0), 0u) << "on standard error when the dialog ran: " << line;
  EXPECT_EQ(said, warnings) << "standard error:\n" << run.err;
  const std::string differences = JsonDifferences(expected.at("result"), actual);
  EXPECT_TRUE(differences.empty()) << "the result differs from " << name << ".expected.json:\n"
                                   << differences << "whole result:\n"
                                   << actual.dump(2);

  const fs::path store = fs::path(work.path()) / "store";
  for (const auto& text : lacks) {
    bool looked = false;
    for (const auto& entry : fs::recursive_directory_iterator(store)) {
      if (!entry.is_regular_file()) continue;
      looked = true;
      EXPECT_EQ(ReadFileText(entry.path().string()).find(text.get<std::string>()), std::string::npos)
          << entry.path() << " holds \"" << text.get<std::string>() << "\"";
    }
    EXPECT_TRUE(looked) << "nothing was stored under " << store;
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenario);
INSTANTIATE_TEST_SUITE_P(Cases, Scenario, ::testing::ValuesIn(CaseNames()), [](const auto& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

}  // namespace
