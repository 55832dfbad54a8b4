#include "Result.h"

#include <cstring>
#include <optional>

namespace {

// A JSON string as the result has always had it (nlohmann's dump without ensure_ascii, invalid
// UTF-8 replaced): the short escapes, \u00xx for the other control characters, valid UTF-8 as
// it is, and one U+FFFD for each byte that starts no sequence and for each sequence cut short
// (the byte that cut it is read again).
void AppendString(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of what needs no escape, nearly every text, goes over at once.
    std::size_t plain = i;
    while (plain < text.size()) {
      const unsigned char p = static_cast<unsigned char>(text[plain]);
      if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
      ++plain;
    }
    if (plain > i) {
      out.append(text.data() + i, plain - i);
      i = plain;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
          } else {
            out += char(c);
          }
      }
      ++i;
      continue;
    }
    // The lead byte says how many continuation bytes follow and which range the first of them
    // must be in (no overlong forms, no surrogates, nothing above U+10FFFF).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    std::size_t end = i + 1;
    bool valid = length > 0;
    for (std::size_t k = 0; valid && k < length; ++k, ++end) {
      const unsigned char next = end < text.size() ? static_cast<unsigned char>(text[end]) : 0;
      valid = end < text.size() && next >= (k == 0 ? low : 0x80) && next <= (k == 0 ? high : 0xBF);
      if (!valid) break;
    }
    if (valid) {
      out.append(text.data() + i, end - i);
    } else {
      // end is the byte that cut the sequence short, which may start the next one, or the byte
      // after one that starts none.
      out += "\xEF\xBF\xBD";
    }
    i = end;
  }
  out += '"';
}

void AppendValue(std::string& out, const EventValue& value) {
  switch (value.kind()) {
    case EventValue::Kind::Flag: out += value.flag() ? "true" : "false"; break;
    case EventValue::Kind::Number: out += std::to_string(value.number()); break;
    case EventValue::Kind::Text: AppendString(out, value.text()); break;
    case EventValue::Kind::Null: out += "null"; break;
  }
}

// {"event": kind, fields in order, "count": n when n > 1}: a field whose name came before gives
// that member its value and keeps its place, as in EventToJSON.
void AppendEvent(std::string& out, const RecordedEvent& event) {
  struct Field {
    const char* name;
    const EventValue* value;
  };
  const EventValue kind(event.kind);
  const EventValue count(event.count);
  Field members[RecordedEvent::kMaxFields + 2];
  std::size_t size = 0;
  const auto set = [&](const char* name, const EventValue* value) {
    for (std::size_t m = 0; m < size; ++m)
      if (std::strcmp(members[m].name, name) == 0) return void(members[m].value = value);
    members[size++] = {name, value};
  };
  set("event", &kind);
  for (std::size_t f = 0; f < event.fieldCount; ++f) set(event.fields[f].name, &event.fields[f].value);
  if (event.count > 1) set("count", &count);
  out += '{';
  for (std::size_t m = 0; m < size; ++m) {
    if (m) out += ',';
    AppendString(out, members[m].name);
    out += ':';
    AppendValue(out, *members[m].value);
  }
  out += '}';
}

// A member's text, or its number when it has one.
struct Member {
  const char* name;
  std::string_view text;
  std::optional<long long> number = std::nullopt;
};

void AppendObject(std::string& out, std::initializer_list<Member> members) {
  const char* separator = "{";
  for (const Member& member : members) {
    out += separator;
    separator = ",";
    AppendString(out, member.name);
    out += ':';
    if (member.number)
      out += std::to_string(*member.number);
    else
      AppendString(out, member.text);
  }
  out += '}';
}

// A list member: one entry a line, or [] when it has none.
template <class Entry, class Write>
void AppendList(std::string& out, const char* name, const std::vector<Entry>& entries, Write write) {
  out += ",\n  \"";
  out += name;
  out += "\": [";
  const char* separator = "\n    ";
  for (const Entry& entry : entries) {
    out += separator;
    separator = ",\n    ";
    write(entry);
  }
  out += entries.empty() ? "]" : "\n  ]";
}

}  // namespace

std::string ResultJSONText(const HostResult& result) {
  // One member per line and one entry of each list per line: easy to read, and a change to one
  // entry is one changed line. Texts from the panes are UTF-8 by construction; a stray byte is
  // replaced, not fatal.
  std::string out;
  out.reserve(8192);
  out += "{\n  \"printed\": ";
  out += result.printed ? "true" : "false";
  out += ",\n  \"printer\": ";
  AppendString(out, result.printer);
  if (result.job) {
    out += ",\n  \"job\": ";
    AppendObject(out, {{"id", {}, result.job->id}, {"queue", result.job->queue}, {"uri", result.job->uri}});
  }
  // Said only when it failed, so a result where everything was kept reads as before.
  if (!result.notRemembered.empty()) {
    out += ",\n  \"remembered\": false,\n  \"notRemembered\": ";
    AppendString(out, result.notRemembered);
  }
  AppendList(out, "ticket", result.ticket, [&](const TicketEntry& entry) {
    AppendObject(out, {{"key", entry.first}, {"value", entry.second}});
  });
  AppendList(out, "summary", result.summary, [&](const SummaryLine& line) {
    AppendObject(out, {{"pane", line.pane}, {"title", line.title}, {"value", line.value}});
  });
  AppendList(out, "callbacks", result.callbacks, [&](const CallbackRecord& call) {
    AppendObject(out, {{"pane", call.pane}, {"callback", call.callback}, {"status", {}, call.status}});
  });
  AppendList(out, "events", result.events, [&](const RecordedEvent& event) { AppendEvent(out, event); });
  out += "\n}\n";
  return out;
}

nlohmann::ordered_json ResultToJSON(const HostResult& result) {
  return nlohmann::ordered_json::parse(ResultJSONText(result));
}

void WriteResultJSON(const HostResult& result, std::ostream& out) { out << ResultJSONText(result); }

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
