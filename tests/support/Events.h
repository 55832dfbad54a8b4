// The recorded events as the front ends write them, for comparing with expected JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "events/EventLog.h"

namespace vqtest {

using EventJSON = nlohmann::ordered_json;

inline std::vector<EventJSON> TakeEventsAsJSON() {
  std::vector<EventJSON> events;
  for (const RecordedEvent& event : TakeRecordedEvents()) events.push_back(EventToJSON(event));
  return events;
}

}  // namespace vqtest
