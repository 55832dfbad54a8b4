// Arbitrary bytes as a pdehost script: either the steps or one ExitError naming what is wrong,
// before any dialog opens; nothing else may escape, and a checked step holds only what the
// dialog can take.
#include "Script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "HostError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const std::vector<PaneName> panes = {PaneName::PrintType, PaneName::JBA};
  try {
    for (const ScriptStep& step : ParseScript(in, panes)) {
      if (step.text.size() > 4 * kMaxScriptTextUnits) std::abort();
      if (step.kind == ScriptStep::Kind::Pick && (step.item < 1 || step.item > 0x7FFF)) std::abort();
    }
  } catch (const ExitError& e) {
    const std::string what = e.what();
    if (what.empty() || what.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
