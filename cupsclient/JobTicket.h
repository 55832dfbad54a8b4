// The printed ticket on its way to CUPS, in the two forms the programs hand it on: as job
// attributes of a request, and as one option string for lp.
//
// The option string is `key=value` words that cupsParseOptions reads back to the same entries;
// kept in this header so the round trip can be tested against libcups.
#pragma once

#include <cups/ipp.h>

#include <string>
#include <utility>
#include <vector>

using TicketEntry = std::pair<std::string, std::string>;

// A value made only of these characters needs no quoting; anything else (blanks, quotes,
// backslashes, braces, bytes of UTF-8) goes inside double quotes, where cupsParseOptions takes a
// backslash as "the next character as it stands".
inline bool IsPlainCupsValueCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':' || c == '/' || c == '@' || c == '+';
}

inline std::string QuoteCupsOptionValue(const std::string& value) {
  bool plain = !value.empty();
  for (unsigned char c : value) plain = plain && IsPlainCupsValueCharacter(c);
  if (plain) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

inline std::string FormatCupsOptions(const std::vector<TicketEntry>& entries) {
  std::string options;
  for (const auto& [key, value] : entries) {
    if (!options.empty()) options += ' ';
    options += key + '=' + QuoteCupsOptionValue(value);
  }
  return options;
}

// The entries as job attributes of a Create-Job or Print-Job request: name values, in the ticket's
// order, exactly as the panes wrote them. libcups' option strings (cupsEncodeOptions,
// cupsCreateDestJob) would sort them and turn a value such as "true", "FALSE" or "{x}" into a
// boolean or a collection, which is not what the printer's filter reads.
void AddTicketAttributes(ipp_t* request, const std::vector<TicketEntry>& entries);
