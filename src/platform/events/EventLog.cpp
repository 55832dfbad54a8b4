#include "events/EventLog.h"

namespace {
std::vector<RecordedEvent>& Log() {
  static std::vector<RecordedEvent> log;
  return log;
}
}  // namespace

void RecordEvent(const char* kind, RecordedEvent fields) {
  RecordedEvent event = RecordedEvent::object();
  event["event"] = kind;
  if (fields.is_object())
    for (auto& [key, value] : fields.items()) event[key] = value;
  Log().push_back(std::move(event));
}

std::vector<RecordedEvent> TakeRecordedEvents() {
  std::vector<RecordedEvent> taken;
  taken.swap(Log());
  return taken;
}

const std::vector<RecordedEvent>& PeekRecordedEvents() { return Log(); }
