// The same dialog, written in its other forms and read from its other inputs: the CUPS option
// string gives back the JSON result's ticket, --out holds what standard output would, a script
// on standard input and a compressed PPD change nothing.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <map>

#include "PdehostRun.h"

namespace {

using json = nlohmann::ordered_json;

const std::string kSamples = VQPDE_SOURCE_DIR "/samples";

// Each test gets a fresh fixture and so a store of its own, while the runs within one test share
// that store.
class OutputForms : public ::testing::Test {
 protected:
  std::vector<std::string> Args(std::vector<std::string> more) {
    std::vector<std::string> args = {"--store", work.path() + "/store", "--lang", "en"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  ScratchDirectory work;
};

// Prints the same script twice, as JSON and as CUPS options, and reduces both to maps from key to
// value, so the order of the entries does not count. The second run starts from whatever the first
// left in the shared store.
TEST_F(OutputForms, CupsOptionsGiveBackThePrintedTicket) {
  const PdehostRun asJSON = RunPdehost(Args({"--script", kSamples + "/print.script.json"}));
  ASSERT_EQ(asJSON.exitStatus, 0) << asJSON.err;
  const PdehostRun asCups = RunPdehost(Args({"--script", kSamples + "/print.script.json", "--format", "cups"}));
  ASSERT_EQ(asCups.exitStatus, 0) << asCups.err;
  ASSERT_EQ(asCups.out.back(), '\n');

  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(asCups.out.c_str(), 0, &options);
  std::map<std::string, std::string> parsed;
  // Copied into strings before cupsFreeOptions releases the array and its texts.
  for (int i = 0; i < count; ++i) parsed[options[i].name] = options[i].value;
  cupsFreeOptions(count, options);

  std::map<std::string, std::string> ticket;
  const json result = json::parse(asJSON.out);
  for (const auto& entry : result.at("ticket")) ticket[entry.at("key")] = entry.at("value");
  // The client identification carries the time of printing; two runs may differ there only.
  for (auto* entries : {&parsed, &ticket})
    for (auto& [key, value] : *entries)
      if (key.find("Date") != std::string::npos || key.find("Time") != std::string::npos) value = "";
  EXPECT_EQ(parsed, ticket) << asCups.out;
}

// A cancelled dialog ends with status 1, and the cups form still writes its line end, so a reader
// gets one empty line rather than no output.
TEST_F(OutputForms, NothingPrintedGivesAnEmptyOptionLine) {
  const PdehostRun run = RunPdehost(Args({"--script", kSamples + "/cancel.script.json", "--format", "cups"}));
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_EQ(run.out, "\n");
}

// The status is still 1 with --out. Parsing the file also fails the test when it is missing or
// incomplete, since json::parse throws.
TEST_F(OutputForms, OutFileHoldsTheResultAndStandardOutputStaysEmpty) {
  const std::string out = work.path() + "/result.json";
  const PdehostRun run = RunPdehost(Args({"--script", kSamples + "/cancel.script.json", "--out", out}));
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_EQ(run.out, "");
  const json result = json::parse(ReadFileText(out));
  EXPECT_EQ(result.at("printed"), false);
}

// A reader on a FIFO that stops at its first end of input, as cat does, gets the whole result:
// the check before the dialog must not open and close the FIFO.
TEST_F(OutputForms, AFifoGivesItsReaderTheWholeResult) {
  const std::string fifo = work.path() + "/result.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::future<std::string> read = std::async(std::launch::async, [fd] {
    std::string text;
    char buffer[4096];
    pollfd wait{fd, POLLIN, 0};
    // Until the first writer has come and gone, or a bound far past any run.
    while (poll(&wait, 1, 30000) == 1) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
  });
  const PdehostRun run = RunPdehost(Args({"--script", kSamples + "/cancel.script.json", "--out", fifo}));
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  const std::string text = read.get();
  ASSERT_FALSE(text.empty()) << run.err;
  EXPECT_EQ(json::parse(text).at("printed"), false);
}

TEST_F(OutputForms, ScriptOnStandardInputAndCompressedPPDChangeNothing) {
  const std::string gz = work.path() + "/VQZOffice.ppd.gz";
  ASSERT_EQ(std::system(("gzip -c '" + kSamples + "/VQZOffice.ppd' > '" + gz + "'").c_str()), 0);
  const PdehostRun plain = RunPdehost(Args({"--script", kSamples + "/cancel.script.json"}));
  const PdehostRun piped =
      RunPdehost(Args({"--script", "-", "--ppd", gz}), ReadFileText(kSamples + "/cancel.script.json"));
  EXPECT_EQ(plain.exitStatus, 1) << plain.err;
  EXPECT_EQ(piped.exitStatus, 1) << piped.err;
  EXPECT_EQ(json::parse(plain.out), json::parse(piped.out));
}

}  // namespace
