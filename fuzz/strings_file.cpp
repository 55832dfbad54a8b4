// Arbitrary bytes as a .strings table: either every pair or nothing, with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bundle/StringsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StringsTable table;
  std::string error;
  const bool parsed = ParseStringsFile(std::string_view(reinterpret_cast<const char*>(data), size), table, &error);
  if (!parsed && (!table.empty() || error.empty())) std::abort();
  return 0;
}
