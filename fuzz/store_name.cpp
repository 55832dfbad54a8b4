// Names as the stores turn them into one path component (application IDs, host names): the
// result never leaves its directory, never starts a hidden or special name, and decodes back to
// the name it came from, so two names never share a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stores/StoreFiles.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string component = StoreFileNameComponent(name);
  if (component.find('/') != std::string::npos || component.find('\0') != std::string::npos) std::abort();
  if (!component.empty() && component[0] == '.') std::abort();
  if (component.empty() != name.empty()) std::abort();

  std::string decoded;
  for (std::size_t i = 0; i < component.size(); ++i) {
    if (component[i] != '%') {
      decoded += component[i];
      continue;
    }
    if (i + 2 >= component.size()) std::abort();
    const int high = HexValue(component[i + 1]), low = HexValue(component[i + 2]);
    if (high < 0 || low < 0) std::abort();
    decoded += char(high * 16 + low);
    i += 2;
  }
  if (decoded != name) std::abort();
  return 0;
}
