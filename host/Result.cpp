#include "Result.h"

nlohmann::ordered_json ResultToJSON(const HostResult& result) {
  using json = nlohmann::ordered_json;
  json out = json::object();
  out["printed"] = result.printed;
  out["printer"] = result.printer;
  json& ticket = out["ticket"] = json::array();
  for (const auto& [key, value] : result.ticket) ticket.push_back({{"key", key}, {"value", value}});
  json& summary = out["summary"] = json::array();
  for (const SummaryLine& line : result.summary)
    summary.push_back({{"pane", line.pane}, {"title", line.title}, {"value", line.value}});
  json& callbacks = out["callbacks"] = json::array();
  for (const CallbackRecord& call : result.callbacks)
    callbacks.push_back({{"pane", call.pane}, {"callback", call.callback}, {"status", call.status}});
  json& events = out["events"] = json::array();
  for (const json& event : result.events) events.push_back(event);
  return out;
}

void WriteResultJSON(const HostResult& result, std::ostream& out) {
  // Texts from the panes are UTF-8 by construction; a stray byte is shown, not fatal.
  out << ResultToJSON(result).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void WriteResultCups(const HostResult& result, std::ostream& out) {
  out << FormatCupsOptions(result.ticket) << '\n';
}
