/*
 * Keeps one log for the process, a list that grows at its end as events are recorded and is
 * emptied when a front end takes it. Recording builds an event from a kind and its fields, and
 * appending either adds it or folds it into the last entry. Conversion to JSON works on a single
 * event and leaves the log alone.
 */
#include "events/EventLog.h"

#include <cstring>

namespace {

std::vector<RecordedEvent>& Log() {
  static std::vector<RecordedEvent> log;
  return log;
}

// Compares the text, since equal literals in different source files need not share an address.
bool IsRefusal(const char* kind) { return std::strcmp(kind, "beep") == 0 || std::strcmp(kind, "ignored") == 0; }

}  // namespace

nlohmann::ordered_json EventValue::ToJSON() const {
  switch (kind_) {
    case Kind::Flag: return flag_;
    case Kind::Number: return number_;
    case Kind::Text: return text_;
    case Kind::Null: break;
  }
  return nullptr;
}

const EventValue* RecordedEvent::Find(const char* name) const {
  for (std::size_t i = 0; i < fieldCount; ++i)
    if (std::strcmp(fields[i].name, name) == 0) return &fields[i].value;
  return nullptr;
}

void RecordedEvent::Prepend(EventField field) {
  if (fieldCount == kMaxFields) return;
  // Shifts from the back, so no field is overwritten before it has moved.
  for (std::size_t i = fieldCount; i > 0; --i) fields[i] = std::move(fields[i - 1]);
  fields[0] = std::move(field);
  ++fieldCount;
}

bool RecordedEvent::SameAs(const RecordedEvent& other) const {
  // Equal field counts let the loop below index both arrays with one bound.
  if (std::strcmp(kind, other.kind) != 0 || fieldCount != other.fieldCount) return false;
  for (std::size_t i = 0; i < fieldCount; ++i)
    if (std::strcmp(fields[i].name, other.fields[i].name) != 0 || !(fields[i].value == other.fields[i].value))
      return false;
  return true;
}

void RecordEvent(const char* kind, std::initializer_list<EventField> fields) {
  RecordedEvent event;
  event.kind = kind;
  for (const EventField& field : fields) {
    if (event.fieldCount == RecordedEvent::kMaxFields) break;
    event.fields[event.fieldCount++] = field;
  }
  AppendEvent(Log(), std::move(event));
}

void AppendEvent(std::vector<RecordedEvent>& events, RecordedEvent event) {
  if (!events.empty() && IsRefusal(event.kind) && events.back().SameAs(event)) {
    // Adds the incoming count, not 1, so folding an event of 3 into one of 40 gives 43. Only the
    // last entry is compared: a focus event between two beeps keeps them apart.
    events.back().count += event.count;
    return;
  }
  events.push_back(std::move(event));
}

std::vector<RecordedEvent> TakeRecordedEvents() {
  std::vector<RecordedEvent> taken;
  taken.swap(Log());
  return taken;
}

const std::vector<RecordedEvent>& PeekRecordedEvents() { return Log(); }

nlohmann::ordered_json EventToJSON(const RecordedEvent& event) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["event"] = event.kind;
  for (std::size_t i = 0; i < event.fieldCount; ++i) json[event.fields[i].name] = event.fields[i].value.ToJSON();
  if (event.count > 1) json["count"] = event.count;
  return json;
}
