// What one dialog produced, and its two written forms.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "JobTicket.h"
#include "events/EventLog.h"

struct SummaryLine {
  std::string pane;
  std::string title;
  std::string value;
};

struct CallbackRecord {
  std::string pane;
  std::string callback;
  std::int32_t status;
};

// The job a queue took.
struct SubmittedJob {
  int id = 0;
  std::string queue;
  std::string uri;
};

struct HostResult {
  bool printed = false;
  bool cancelled = false;  // the person chose Cancel (not merely closed the dialog)
  std::string printer;
  std::vector<TicketEntry> ticket;  // in write order; empty unless printed
  std::optional<SubmittedJob> job;  // printed through a queue
  std::vector<SummaryLine> summary;
  std::vector<CallbackRecord> callbacks;
  std::vector<RecordedEvent> events;
  // Why what the dialog should remember was not (stores/StoreFiles.h); empty when nothing failed.
  std::string notRemembered;
};

// The JSON form's text, and the same parsed.
std::string ResultJSONText(const HostResult& result);
nlohmann::ordered_json ResultToJSON(const HostResult& result);
// JSON: the whole result. CUPS: the printed ticket on one line (an empty line when nothing was
// printed).
void WriteResultJSON(const HostResult& result, std::ostream& out);
void WriteResultCups(const HostResult& result, std::ostream& out);
// One line "pdehost: warning: ..." for each value that could not apply: a remembered value a
// locked control would not take (a "warning" event) and a script step that was not taken (an
// "ignored" event with its step).
void WriteWarnings(const HostResult& result, std::ostream& err);
