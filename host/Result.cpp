#include "Result.h"

nlohmann::ordered_json ResultToJSON(const HostResult& result) {
  using json = nlohmann::ordered_json;
  json out = json::object();
  out["printed"] = result.printed;
  out["printer"] = result.printer;
  if (result.job) out["job"] = {{"id", result.job->id}, {"queue", result.job->queue}, {"uri", result.job->uri}};
  // Said only when it failed, so a result where everything was kept reads as before.
  if (!result.notRemembered.empty()) {
    out["remembered"] = false;
    out["notRemembered"] = result.notRemembered;
  }
  json& ticket = out["ticket"] = json::array();
  for (const auto& [key, value] : result.ticket) ticket.push_back({{"key", key}, {"value", value}});
  json& summary = out["summary"] = json::array();
  for (const SummaryLine& line : result.summary)
    summary.push_back({{"pane", line.pane}, {"title", line.title}, {"value", line.value}});
  json& callbacks = out["callbacks"] = json::array();
  for (const CallbackRecord& call : result.callbacks)
    callbacks.push_back({{"pane", call.pane}, {"callback", call.callback}, {"status", call.status}});
  json& events = out["events"] = json::array();
  for (const RecordedEvent& event : result.events) events.push_back(EventToJSON(event));
  return out;
}

void WriteResultJSON(const HostResult& result, std::ostream& out) {
  // One member per line and one entry of each list per line: easy to read, and a change to one
  // entry is one changed line. Texts from the panes are UTF-8 by construction; a stray byte is
  // replaced, not fatal.
  constexpr auto kReplace = nlohmann::ordered_json::error_handler_t::replace;
  const nlohmann::ordered_json json = ResultToJSON(result);
  out << "{";
  const char* memberSeparator = "\n";
  for (const auto& [key, value] : json.items()) {
    out << memberSeparator << "  " << nlohmann::ordered_json(key).dump() << ": ";
    memberSeparator = ",\n";
    if (!value.is_array() || value.empty()) {
      out << value.dump(-1, ' ', false, kReplace);
      continue;
    }
    out << "[";
    const char* entrySeparator = "\n";
    for (const auto& entry : value) {
      out << entrySeparator << "    " << entry.dump(-1, ' ', false, kReplace);
      entrySeparator = ",\n";
    }
    out << "\n  ]";
  }
  out << "\n}\n";
}

void WriteResultCups(const HostResult& result, std::ostream& out) { out << FormatCupsOptions(result.ticket) << '\n'; }

void WriteWarnings(const HostResult& result, std::ostream& err) {
  const auto text = [](const nlohmann::ordered_json& json, const char* name) {
    return json.contains(name) && json[name].is_string() ? json[name].get<std::string>() : std::string();
  };
  for (const RecordedEvent& event : result.events) {
    const nlohmann::ordered_json json = EventToJSON(event);
    const std::string kind = text(json, "event"), control = text(json, "control"), why = text(json, "why");
    if (kind == "warning") {
      err << "pdehost: warning: the remembered value " << json.value("value", 0) << " of " << control
          << " cannot apply (the control is " << why << "); " << json.value("applied", 0) << " is used instead\n";
    } else if (kind == "ignored" && json.contains("step") && why != "ended") {
      err << "pdehost: warning: script step " << json["step"].dump() << (control.empty() ? "" : " (" + control + ")")
          << " was not taken: "
          << (why == "modal"         ? std::string("another window is in front")
              : why == "unavailable" ? "the pane " + text(json, "pane") + " is unavailable"
                                     : "the control is " + why)
          << "\n";
    }
  }
}
