// What the user saw and heard, in order: beeps, messages shown, focus moves, windows shown or
// hidden, help pages asked for, actions a control did not take. Services record here; front ends
// (pdehost's result, a desktop window) read it. An event is a kind and a few named fields, kept
// as plain values and turned into JSON only when a front end writes it, e.g.
// {"event": "beep", "control": "spui/204"}. A run of identical refusals (beeps, ignored
// actions) is one event with a count, {"event": "beep", "control": "spui/204", "count": 40}, so
// a key held down or a long refused text costs one entry and no memory per key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// A field's value: null, a flag, a whole number or a text.
class EventValue {
 public:
  enum class Kind : std::uint8_t { Null, Flag, Number, Text };

  EventValue(std::nullptr_t = nullptr) {}
  EventValue(bool flag) : kind_(Kind::Flag), flag_(flag) {}
  EventValue(int number) : kind_(Kind::Number), number_(number) {}
  EventValue(long number) : kind_(Kind::Number), number_(number) {}
  EventValue(long long number) : kind_(Kind::Number), number_(number) {}
  EventValue(const char* text) : kind_(text ? Kind::Text : Kind::Null), text_(text ? text : "") {}
  EventValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  EventValue(std::string_view text) : kind_(Kind::Text), text_(text) {}

  bool operator==(const EventValue& other) const = default;
  nlohmann::ordered_json ToJSON() const;
  Kind kind() const { return kind_; }
  bool flag() const { return flag_; }
  long long number() const { return number_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_ = Kind::Null;
  bool flag_ = false;
  long long number_ = 0;
  std::string text_;
};

// name is a string literal, as are event kinds.
struct EventField {
  const char* name = nullptr;
  EventValue value;
};

struct RecordedEvent {
  static constexpr std::size_t kMaxFields = 5;

  const char* kind = "";
  std::array<EventField, kMaxFields> fields{};
  std::size_t fieldCount = 0;
  // How many identical refusals in a row this one event stands for.
  long long count = 1;

  // The field's value, or null when the event has none of that name.
  const EventValue* Find(const char* name) const;
  // Puts a field before the others (pdehost names the script step first); dropped when the event
  // is full.
  void Prepend(EventField field);
  // Same kind and the same fields in the same order; the counts are not compared.
  bool SameAs(const RecordedEvent& other) const;
};

// Records {"event": kind, ...fields} in the order given; fields beyond kMaxFields are dropped.
void RecordEvent(const char* kind, std::initializer_list<EventField> fields = {});
// Appends to a list of events, folding a refusal identical to the list's last event into its
// count. The log itself appends this way; front ends that keep their own list do the same.
void AppendEvent(std::vector<RecordedEvent>& events, RecordedEvent event);
// Everything recorded since the last take, oldest first; the log is empty afterwards.
std::vector<RecordedEvent> TakeRecordedEvents();
// Looks without taking.
const std::vector<RecordedEvent>& PeekRecordedEvents();

// {"event": kind, fields in order, "count": n when n > 1}.
nlohmann::ordered_json EventToJSON(const RecordedEvent& event);
