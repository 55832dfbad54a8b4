// What the programs around CUPS know of the panes' entries without loading the bundle: the names
// are the ones the panes write, and a job's options are read as CUPS hands them over.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "PaneEntries.h"
#include "support/Files.h"
#include "support/Programs.h"

namespace {

using vqcups::Pane;

const std::string kSamples = VQPDE_SOURCE_DIR "/samples";

// Every entry a pane writes, for samples that go through the pane and its windows.
TEST(PaneEntries, AreTheNamesEachPaneWrites) {
  // The pane beside each script is used twice: it is the one pdehost is told to show and the one
  // its entries must be listed for.
  const std::pair<const char*, Pane> samples[] = {{"secure-print.script.json", Pane::PrintType},
                                                  {"account-typed.script.json", Pane::JobAccounting},
                                                  {"account-at-print.script.json", Pane::JobAccounting}};
  vqtest::TempDir store("entries");
  for (const auto& [sample, pane] : samples) {
    SCOPED_TRACE(sample);
    const vqtest::ProgramRun run =
        vqtest::RunProgram({VQPDE_BINARY_DIR "/bin/pdehost", "--store", store.path().string(), "--panes",
                            vqcups::PaneKeyword(pane), "--script", kSamples + "/" + sample});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const nlohmann::json result = nlohmann::json::parse(run.out);
    // An empty ticket would let the loop below pass without checking one name.
    ASSERT_FALSE(result["ticket"].empty());
    for (const auto& entry : result["ticket"]) {
      const std::string key = entry["key"];
      bool known = false;
      // Name and pane must match in the same list entry, so a name listed for the other pane
      // counts as unknown. The check runs one way: a listed name that no sample writes goes
      // unnoticed.
      for (const vqcups::PaneEntry& e : vqcups::AllPaneEntries()) known = known || (key == e.name && e.pane == pane);
      EXPECT_TRUE(known) << key << " is not listed for " << vqcups::PaneKeyword(pane);
    }
  }
}

// One entry of one given pane is enough. The print type entry "=2" therefore counts for both panes
// together, but not when the queue has job accounting alone.
TEST(PaneEntries, AJobCarriesThemOnlyForAPaneItsQueueHas) {
  const std::string type = "com.corvane.mrt.printsettings.PrintTypeTicketKey";
  const std::string account = "com.corvane.mrt.printsettings.JBAManageTypeListTicketKey";
  struct Case {
    std::string options;
    std::vector<Pane> panes;
    bool carries;
  };
  const Case cases[] = {
      {"job-uuid=urn:uuid:1 finishings=3", {Pane::PrintType, Pane::JobAccounting}, false},
      {"", {Pane::PrintType}, false},
      {"media=A4 " + type + "=2", {Pane::PrintType}, true},
      {type + "=2", {Pane::JobAccounting}, false},
      {type + "=2", {Pane::PrintType, Pane::JobAccounting}, true},
      {account + "=1", {Pane::JobAccounting}, true},
      // As CUPS escapes a blank, and an empty value.
      {"com.corvane.mrt.printsettings.DocumentNameTicketKey=Budget\\ Q3", {Pane::PrintType}, true},
      {account + "=", {Pane::JobAccounting}, true},
      // A name that merely starts like one, or a value that names one.
      {type + "X=2 title=" + type, {Pane::PrintType}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(vqcups::CarriesPaneEntries(c.options, c.panes), c.carries) << c.options;
}

TEST(PaneEntries, APPDEnablesThePanesItNamesAResourceSetFor) {
  vqtest::TempDir dir("ppds");
  const std::string base = vqtest::Slurp(kSamples + "/VQZOffice.ppd");
  // Cuts the attribute's first line together with its line break: with the star at 10 and the
  // break at 15, 15 - 10 + 1 = 6 characters go. The attribute has to be in the text, since erase
  // throws std::out_of_range when find returns npos.
  auto without = [](std::string text, const std::string& attribute) {
    const std::size_t at = text.find("*" + attribute + ":");
    text.erase(at, text.find('\n', at) - at + 1);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<Pane> panes;
  };
  const Case cases[] = {
      {"both", base, {Pane::PrintType, Pane::JobAccounting}},
      {"job accounting only", without(base, "VQZPrintTypeSettings"), {Pane::JobAccounting}},
      {"print type only", without(base, "VQZAccountingSettings"), {Pane::PrintType}},
      {"neither", without(without(base, "VQZAccountingSettings"), "VQZPrintTypeSettings"), {}},
      {"not a PPD", "hello\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case writes over the same path, so the expected panes come out only if PanesOfPPD
    // reads the file anew on each call.
    const std::string path = (dir.path() / "q.ppd").string();
    vqtest::Spit(path, c.text);
    // Vectors compare element by element, so the order counts too: PrintType comes before
    // JobAccounting.
    EXPECT_EQ(vqcups::PanesOfPPD(path), c.panes);
  }
  // A file that does not exist gives the same empty list as a PPD that names no pane, not an
  // exception.
  EXPECT_TRUE(vqcups::PanesOfPPD((dir.path() / "missing.ppd").string()).empty());
}

}  // namespace
