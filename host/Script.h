// The scripted user: a JSON array of steps, each one object naming one action. The whole script
// is checked before the dialog opens, so a bad script changes nothing; whether a control exists
// is known only when its step runs.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "Options.h"

// A control as the script names it, "signature/number": "ssls/202", "jd  /5".
struct ScriptControl {
  std::uint32_t signature = 0;
  std::int32_t id = 0;
  std::string name;  // as written, for messages and events
};

struct ScriptStep {
  enum class Kind { Show, Pick, Click, Type, Key, Paste, Print, Cancel, Close };
  Kind kind = Kind::Print;
  int number = 0;                       // 1-based position in the script
  PaneName pane = PaneName::PrintType;  // show
  ScriptControl control;                // pick, click, type, key, paste
  int item = 0;                         // pick: 1-based
  std::string text;                     // type, paste (UTF-8)
  int code = 0;                         // key: character code
  int modifiers = 0;                    // key
};

// Bounds of what a script may hold: far above any journey a person makes, well below what would
// exhaust the host.
inline constexpr std::size_t kMaxScriptBytes = 256 << 10;
inline constexpr std::size_t kMaxScriptTextUnits = 0x7FFF;  // a text field's capacity

// Parses "ssls/202"; false when it is not four characters, a slash and a 32-bit number.
bool ParseScriptControl(const std::string& name, ScriptControl& control);

// Reads and checks a whole script. `panes` are the panes the dialog loads: a step that shows
// another is an error. Throws HostError naming the step that is wrong.
std::vector<ScriptStep> ParseScript(std::istream& in, const std::vector<PaneName>& panes);
// Reads the script from a file, or standard input for "-"; an empty path is an empty script.
std::vector<ScriptStep> LoadScript(const std::string& path, const std::vector<PaneName>& panes);
