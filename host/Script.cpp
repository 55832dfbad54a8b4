#include "Script.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>

#include "HostError.h"

namespace {

using json = nlohmann::json;

// The shape of one kind of step. The action's own member holds its target: a pane name for show,
// true for print, cancel and close, and a control for the others.
struct StepForm {
  const char* action;
  ScriptStep::Kind kind;
  // Members besides the action, and which of them may be left out.
  std::vector<const char*> required;
  std::vector<const char*> optional;
};

// ParseStep takes both the recognised actions and their permitted members from this table, so a
// new action needs a row here as well as handling in its switches.
const std::vector<StepForm>& StepForms() {
  static const std::vector<StepForm> forms = {
      {"show", ScriptStep::Kind::Show, {}, {}},
      {"pick", ScriptStep::Kind::Pick, {"item"}, {}},
      {"click", ScriptStep::Kind::Click, {}, {}},
      {"type", ScriptStep::Kind::Type, {"text"}, {}},
      {"key", ScriptStep::Kind::Key, {"code"}, {"modifiers"}},
      {"paste", ScriptStep::Kind::Paste, {"text"}, {}},
      {"print", ScriptStep::Kind::Print, {}, {}},
      {"cancel", ScriptStep::Kind::Cancel, {}, {}},
      {"close", ScriptStep::Kind::Close, {}, {}},
  };
  return forms;
}

[[noreturn]] void Fail(int number, const std::string& what) {
  throw HostError("script step " + std::to_string(number) + ": " + what);
}

// A text of the script inside a message: quoted and with its control characters escaped, so the
// message stays one line whatever the script holds.
std::string Quoted(const std::string& text) { return json(text).dump(); }

bool Contains(const std::vector<const char*>& names, const std::string& name) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

int IntegerMember(const json& step, const char* member, int number, long long min, long long max) {
  const json& value = step.at(member);
  if (!value.is_number_integer()) Fail(number, std::string("\"") + member + "\" must be an integer");
  const bool tooLarge = value.is_number_unsigned() && value.get<unsigned long long>() > std::uint64_t(max);
  const long long n = tooLarge ? max : value.get<long long>();
  if (tooLarge || n < min || n > max)
    Fail(number,
         std::string("\"") + member + "\" must be between " + std::to_string(min) + " and " + std::to_string(max));
  return int(n);
}

std::string TextMember(const json& step, const char* member, int number) {
  const json& value = step.at(member);
  if (!value.is_string()) Fail(number, std::string("\"") + member + "\" must be a string");
  return value.get<std::string>();
}

// UTF-16 units of valid UTF-8 (the parser has checked it): one per character, two above U+FFFF.
std::size_t Utf16Units(const std::string& utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) units += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
  return units;
}

ScriptStep ParseStep(const json& step, int number, const std::vector<PaneName>& panes) {
  if (!step.is_object()) Fail(number, "a step must be an object");
  const StepForm* form = nullptr;
  for (const StepForm& f : StepForms()) {
    if (!step.contains(f.action)) continue;
    if (form) Fail(number, std::string("\"") + form->action + "\" and \"" + f.action + "\" in one step");
    form = &f;
  }
  if (!form) {
    if (step.empty()) Fail(number, "empty step");
    Fail(number, "unknown step " + Quoted(step.begin().key()));
  }
  for (const auto& [member, value] : step.items())
    if (member != form->action && !Contains(form->required, member) && !Contains(form->optional, member))
      Fail(number, Quoted(member) + " does not belong in a \"" + form->action + "\" step");
  for (const char* member : form->required)
    if (!step.contains(member)) Fail(number, std::string("\"") + form->action + "\" needs \"" + member + "\"");

  ScriptStep parsed;
  parsed.kind = form->kind;
  parsed.number = number;
  const json& target = step.at(form->action);
  switch (form->kind) {
    case ScriptStep::Kind::Print:
    case ScriptStep::Kind::Cancel:
    case ScriptStep::Kind::Close:
      if (target != true) Fail(number, std::string("\"") + form->action + "\" must be true");
      break;
    case ScriptStep::Kind::Show: {
      const std::string name = TextMember(step, "show", number);
      bool loaded = false;
      for (PaneName pane : panes)
        if (name == PaneNameText(pane)) {
          parsed.pane = pane;
          loaded = true;
        }
      if (!loaded) Fail(number, Quoted(name) + " is not a pane of this dialog");
      break;
    }
    default:
      if (!target.is_string() || !ParseScriptControl(target.get<std::string>(), parsed.control))
        Fail(number,
             std::string("\"") + form->action + "\" must name a control as \"signature/number\", such as \"ssls/202\"");
      break;
  }
  switch (form->kind) {
    case ScriptStep::Kind::Pick:
      parsed.item = IntegerMember(step, "item", number, 1, std::numeric_limits<std::int16_t>::max());
      break;
    case ScriptStep::Kind::Type:
    case ScriptStep::Kind::Paste:
      parsed.text = TextMember(step, "text", number);
      // No field holds more; a longer text could only be refused key by key.
      if (Utf16Units(parsed.text) > kMaxScriptTextUnits)
        Fail(number, "\"text\" is longer than " + std::to_string(kMaxScriptTextUnits) + " characters");
      break;
    case ScriptStep::Kind::Key:
      parsed.code = IntegerMember(step, "code", number, 0, 0xFFFF);
      if (step.contains("modifiers")) parsed.modifiers = IntegerMember(step, "modifiers", number, 0, 0xFFFF);
      break;
    default: break;
  }
  return parsed;
}

}  // namespace

bool ParseScriptControl(const std::string& name, ScriptControl& control) {
  // The shortest name has six characters: four of signature, the slash and one digit.
  if (name.size() < 6 || name[4] != '/') return false;
  std::uint32_t signature = 0;
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c > 0x7E) return false;
    // Packs the characters with the first one highest: "ssls" becomes 0x73736C73.
    signature = (signature << 8) | c;
  }
  const char* first = name.data() + 5;
  const char* last = name.data() + name.size();
  std::int32_t id = 0;
  // from_chars skips no spaces and takes no plus sign, and it reports a number outside 32 bits as
  // an error. Comparing end with last refuses trailing text such as "ssls/202x".
  const auto [end, error] = std::from_chars(first, last, id);
  if (error != std::errc() || end != last) return false;
  // Written after all checks have passed, so a false result leaves control as it was.
  control.signature = signature;
  control.id = id;
  control.name = name;
  return true;
}

std::vector<ScriptStep> ParseScript(std::istream& in, const std::vector<PaneName>& panes) {
  // Read whole and bounded first: the parser would stop at a NUL without a word, and an endless
  // input would grow without limit.
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, std::size_t(in.gcount()));
    if (text.size() > kMaxScriptBytes)
      throw HostError("script is larger than " + std::to_string(kMaxScriptBytes) + " bytes");
  }
  // Reported by LoadScript with the file's name and the system's reason.
  if (in.bad()) throw std::ios_base::failure("read failed");
  if (const auto nul = text.find('\0'); nul != std::string::npos)
    throw HostError("script holds a NUL byte at byte " + std::to_string(nul + 1));

  // The library's text says where ("parse error at line 3, column 7: ..."); its bracketed
  // exception name says nothing to a script's author.
  auto plain = [](const json::exception& e) {
    std::string what = e.what();
    const auto name = what.find("] ");
    return name == std::string::npos ? what : what.substr(name + 2);
  };
  json script;
  // Steps read whole so far, to name the one a value beyond range is in.
  int completed = 0;
  bool inArray = false;
  const json::parser_callback_t count = [&](int depth, json::parse_event_t event, json&) {
    using Event = json::parse_event_t;
    if (depth == 0 && event == Event::array_start) inArray = true;
    if (depth == 1 && (event == Event::object_end || event == Event::array_end || event == Event::value)) ++completed;
    return true;
  };
  try {
    script = json::parse(text, count);
  } catch (const json::parse_error& e) {
    throw HostError("script is not JSON: " + plain(e));
  } catch (const json::exception& e) {
    // A number beyond what the parser holds (1e999) is the only other failure it reports.
    if (inArray) throw HostError("script step " + std::to_string(completed + 1) + ": " + plain(e));
    throw HostError("script is not JSON: " + plain(e));
  }
  if (!script.is_array()) throw HostError("script must be a JSON array of steps");
  std::vector<ScriptStep> steps;
  int number = 0;
  for (const json& step : script) steps.push_back(ParseStep(step, ++number, panes));
  return steps;
}

std::vector<ScriptStep> LoadScript(const std::string& path, const std::vector<PaneName>& panes) {
  // An empty path differs from an empty file: the file is not valid JSON and throws.
  if (path.empty()) return {};
  const std::string source = path == "-" ? "standard input" : path;
  auto cannotRead = [&](int error) {
    return HostError("--script: cannot read " + source + " (" + std::strerror(error) + ")");
  };
  // The stream library reports a failed read (a directory, an I/O error) by throwing, in its own
  // words; the user is told which file it was.
  try {
    if (path == "-") return ParseScript(std::cin, panes);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw cannotRead(errno);
    return ParseScript(in, panes);
  } catch (const std::ios_base::failure&) {
    // The stream library need not set errno, so a zero is replaced by a general I/O error to keep
    // the message meaningful.
    throw cannotRead(errno ? errno : EIO);
  }
}
