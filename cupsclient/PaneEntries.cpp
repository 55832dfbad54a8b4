/*
 * Keeps one table of job attribute names, each tied to a pane and marked private or not, and
 * answers questions from it. The list of private names, the search of a job's options and the test
 * of a single name all walk that table, so a new entry is added in one place. Which panes a queue
 * has comes from its PPD instead; that result is what a caller can hand to the options search.
 */
#include "PaneEntries.h"

#include <cups/cups.h>

// libcups marks the PPD API deprecated; the queues' PPDs are what say which panes they have.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include "Owned.h"

namespace vqcups {

namespace {

// Joins two string literals at compile time, so the argument must be a literal, and the pointers
// kept in the table stay valid for the whole run.
#define VQ_ENTRY(name) "com.corvane.mrt.printsettings." name

// The order counts: PrivateEntryNames gives the names out in it. The last field decides whether a
// name reaches the policy's JobPrivateValues line.
const std::vector<PaneEntry> paneEntries = {
    {VQ_ENTRY("PrintTypeTicketKey"), Pane::PrintType, false},
    {VQ_ENTRY("PrintTypeUserNameTicketKey"), Pane::PrintType, true},
    {VQ_ENTRY("DocumentNameTypeTicketKey"), Pane::PrintType, false},
    {VQ_ENTRY("DocumentNameTicketKey"), Pane::PrintType, true},
    {VQ_ENTRY("PrintTypePasswordTicketKey"), Pane::PrintType, true},
    {VQ_ENTRY("JBAManageTypeListTicketKey"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAUserSettingRadioBtnTicket"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAUserIDListCtrlTicket"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAUserIDTextEditTicket"), Pane::JobAccounting, true},
    {VQ_ENTRY("JBALoginTextEditTicket"), Pane::JobAccounting, true},
    {VQ_ENTRY("JBAUserPasswordTextEditTicket"), Pane::JobAccounting, true},
    {VQ_ENTRY("JBAUserInputRadioBtnTicket"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAAdminUserSettingRadioBtnTicket"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAAdminUserIDListCtrlTicket"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAAdminUserIDTextEditTicket"), Pane::JobAccounting, true},
    {VQ_ENTRY("JBAAdminLoginTextEditTicket"), Pane::JobAccounting, true},
    {VQ_ENTRY("JBAAdminUserPasswordTextEditTicket"), Pane::JobAccounting, true},
    {VQ_ENTRY("JBAAdminUserInputRadioBtnTicket"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAInputAuthRadioBtnTicketKey"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAInputUserIDTextEditTicket"), Pane::JobAccounting, true},
    {VQ_ENTRY("JBAInputUserPasswordTextEditTicket"), Pane::JobAccounting, true},
    // The client identification: the computer, not the person.
    {VQ_ENTRY("JBAMacHostNameStringTicket"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAHostNameStringTicket"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBAIPAddressStringTicket"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBATavoPrintDateTicketKey"), Pane::JobAccounting, false},
    {VQ_ENTRY("JBATavoPrintTimeTicketKey"), Pane::JobAccounting, false},
};

#undef VQ_ENTRY

}  // namespace

const std::vector<PaneEntry>& AllPaneEntries() { return paneEntries; }

std::vector<std::string> PrivateEntryNames() {
  std::vector<std::string> names;
  for (const PaneEntry& entry : paneEntries)
    if (entry.isPrivate) names.emplace_back(entry.name);
  return names;
}

// Anything but PrintType comes out as "jba", so another Pane value would need a case of its own
// here.
const char* PaneKeyword(Pane pane) { return pane == Pane::PrintType ? "printtype" : "jba"; }

// The result is in the order of the attributes array, print type first, whatever order the PPD has
// them in.
std::vector<Pane> PanesOfPPD(const std::string& ppdPath) {
  std::vector<Pane> panes;
  const Owned<ppd_file_t, ppdClose> ppd(ppdOpenFile(ppdPath.c_str()));
  if (!ppd) return panes;
  const std::pair<const char*, Pane> attributes[] = {{"VQZPrintTypeSettings", Pane::PrintType},
                                                     {"VQZAccountingSettings", Pane::JobAccounting}};
  for (const auto& [attribute, pane] : attributes) {
    // The null spec asks for the first attribute of that name, whatever its option keyword. An
    // attribute with an empty value does not enable its pane.
    const ppd_attr_t* set = ppdFindAttr(ppd.get(), attribute, nullptr);
    if (set && set->value && *set->value) panes.push_back(pane);
  }
  return panes;
}

// With no panes nothing is wanted and the answer is false. Given "copies=2" and an accounting
// entry in options, {JobAccounting} yields true and {PrintType} false.
bool CarriesPaneEntries(const std::string& options, const std::vector<Pane>& panes) {
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(options.c_str(), 0, &parsed);
  // Takes over the parsed array to free it on return; parsed stays usable for the lookups below
  // until then.
  const OwnedArray<cups_option_t, cupsFreeOptions> owned(count, parsed);
  bool carries = false;
  for (const PaneEntry& entry : paneEntries) {
    bool wanted = false;
    for (Pane pane : panes) wanted = wanted || pane == entry.pane;
    // Only the presence of the name counts, not its value.
    if (wanted && cupsGetOption(entry.name, count, parsed)) {
      carries = true;
      break;
    }
  }
  return carries;
}

// Compares the whole name, case included; the common prefix alone is no match.
bool IsPaneEntry(std::string_view name) {
  for (const PaneEntry& entry : paneEntries)
    if (name == entry.name) return true;
  return false;
}

}  // namespace vqcups
