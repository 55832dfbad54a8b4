// The ticket entries each pane writes, as the programs around CUPS need to know them without
// loading the bundle: the backend to tell a job that still waits for the panes from one that
// carries their details, the queue tool to name the entries the server must keep private.
//
// The names are those the panes' tables give their controls (and the job-accounting pane its
// client identification); the host's tests check the two against each other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vqcups {

enum class Pane { PrintType, JobAccounting };

struct PaneEntry {
  const char* name;  // the whole job attribute name
  Pane pane;
  // Holds a user ID, an account, a password or a document name: only the job's owner and the
  // server's administrators may read it.
  bool isPrivate;
};

// Every entry of both panes, in the order the panes write them.
const std::vector<PaneEntry>& AllPaneEntries();

// The private entries' names, in that order.
std::vector<std::string> PrivateEntryNames();

// "printtype" or "jba", as pdehost's --panes and the queue tool's status spell them.
const char* PaneKeyword(Pane pane);

// The panes a PPD enables: its *VQZPrintTypeSettings and *VQZAccountingSettings attributes name a
// resource set. Empty when the file cannot be read or names neither.
std::vector<Pane> PanesOfPPD(const std::string& ppdPath);

// Whether a job's options carry an entry of one of these panes. options is the text CUPS gives
// filters and backends (argv[5]): name=value pairs, blanks between, quoting and backslashes as
// cupsParseOptions reads them.
bool CarriesPaneEntries(const std::string& options, const std::vector<Pane>& panes);

// Whether name is one of the panes' entries.
bool IsPaneEntry(std::string_view name);

}  // namespace vqcups
