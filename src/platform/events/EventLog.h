// What the user saw and heard, in order: beeps, messages shown, focus moves, windows shown or
// hidden, help pages asked for, actions a control did not take. Services record here; front ends
// (pdehost's result, a desktop window later) read it. Each event is one JSON object whose first
// member is "event", e.g. {"event": "beep", "control": "spui/204"}.
#pragma once

#include <nlohmann/json.hpp>

#include <vector>

using RecordedEvent = nlohmann::ordered_json;

// Records {"event": kind, ...fields} in the order given.
void RecordEvent(const char* kind, RecordedEvent fields = RecordedEvent::object());
// Everything recorded since the last take, oldest first; the log is empty afterwards.
std::vector<RecordedEvent> TakeRecordedEvents();
// Looks without taking.
const std::vector<RecordedEvent>& PeekRecordedEvents();
