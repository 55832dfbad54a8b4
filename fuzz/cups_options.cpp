// The ticket as one CUPS option string and back through cupsParseOptions: every entry comes back
// with its value byte for byte, whatever the value holds. Keys are ticket keys (letters, digits,
// dots); values are any bytes but NUL, which no ticket value holds.
#include <cups/cups.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../cupsclient/JobTicket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Entries are separated by 0x01; the first byte of each picks its key.
  std::vector<TicketEntry> entries;
  std::string value;
  auto flush = [&] {
    if (value.empty() && entries.size() > 16) return;
    const unsigned char pick = value.empty() ? 0 : static_cast<unsigned char>(value[0]);
    std::string key =
        "com.corvane.mrt.printsettings.Key" + std::to_string(entries.size()) + "x" + std::to_string(pick % 7);
    entries.emplace_back(key, value.empty() ? value : value.substr(1));
    value.clear();
  };
  for (std::size_t i = 0; i < size; ++i) {
    const char c = char(data[i]);
    if (c == '\x01')
      flush();
    else if (c != '\0')
      value += c;
  }
  flush();

  const std::string options = FormatCupsOptions(entries);
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(options.c_str(), 0, &parsed);
  if (count != int(entries.size())) std::abort();
  for (const auto& [key, expected] : entries) {
    const char* got = cupsGetOption(key.c_str(), count, parsed);
    if (!got || expected != got) std::abort();
  }
  cupsFreeOptions(count, parsed);
  return 0;
}
