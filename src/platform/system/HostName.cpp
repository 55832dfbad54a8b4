/*
 * Finds the name to show for this machine: the pretty host name from the machine-info file if
 * there is a usable one, otherwise the network host name. The file's text is scanned as shell-like
 * assignments by one position that the parser and ReadValue both move forward. Hooks in
 * CurrentSystemSeams can replace the file's path and the source of the host name.
 */
#include "system/HostName.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "system/SystemSeams.h"

namespace {

constexpr const char* kMachineInfoPath = "/etc/machine-info";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads one value from pos to the end of its line (or of its last continued line); false on an
// unterminated quote, which makes the whole assignment unusable.
bool ReadValue(std::string_view text, std::size_t& pos, std::string& value) {
  value.clear();
  // Blanks that the unquoted text ends with are not part of the value.
  std::size_t keep = 0;
  // Quoted and unquoted pieces may follow one another and are joined, as in a shell: My" "PC gives
  // "My PC". On success pos rests on the newline or at the end of the text.
  while (pos < text.size() && text[pos] != '\n') {
    const char c = text[pos];
    if (c == '\'') {
      const std::size_t end = text.find('\'', pos + 1);
      if (end == std::string_view::npos) return false;
      value.append(text.substr(pos + 1, end - pos - 1));
      // Blanks inside quotes do belong to the value, so keep moves past them.
      keep = value.size();
      pos = end + 1;
    } else if (c == '"') {
      ++pos;
      for (;;) {
        if (pos >= text.size()) return false;
        const char q = text[pos];
        if (q == '"') break;
        // Inside double quotes a backslash escapes only the characters tested below and joins
        // lines before a newline; before anything else it stays in the value, so "a\b" keeps all
        // three characters.
        if (q == '\\' && pos + 1 < text.size()) {
          const char next = text[pos + 1];
          if (next == '\n') {
            pos += 2;
            continue;
          }
          if (next == '"' || next == '\\' || next == '`' || next == '$') {
            value.push_back(next);
            pos += 2;
            continue;
          }
        }
        value.push_back(q);
        ++pos;
      }
      keep = value.size();
      ++pos;
    } else if (c == '\\') {
      if (pos + 1 >= text.size()) {
        ++pos;
      } else if (text[pos + 1] == '\n') {
        pos += 2;
      } else {
        value.push_back(text[pos + 1]);
        keep = value.size();
        pos += 2;
      }
    } else {
      value.push_back(c);
      // For an unquoted "My PC" followed by two blanks, seven characters are appended but keep
      // stops at 5, and the resize below drops the rest.
      if (!IsBlank(c)) keep = value.size();
      ++pos;
    }
  }
  value.resize(keep);
  return true;
}

}  // namespace

bool SystemGetHostName(std::string& name) {
  if (const auto& source = CurrentSystemSeams().hostName) return source(name);
  char buffer[256] = {};
  // The last byte is left out of the size and stays zero, so the text is terminated even if the
  // name was cut.
  if (gethostname(buffer, sizeof buffer - 1) != 0) return false;
  name = buffer;
  return !name.empty();
}

std::optional<std::string> ParseMachineInfoPrettyHostname(std::string_view text) {
  std::optional<std::string> found;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (IsBlank(text[pos]) || text[pos] == '\n' || text[pos] == '\r')) ++pos;
    if (pos >= text.size()) break;
    const std::size_t keyStart = pos;
    while (pos < text.size() && IsKeyChar(text[pos])) ++pos;
    const std::string_view key = text.substr(keyStart, pos - keyStart);
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    // A '#' gives an empty key, and "export A=b" stops at the A instead of '='; both lines are
    // skipped whole.
    if (key.empty() || pos >= text.size() || text[pos] != '=') {
      // A comment or a line that is no assignment.
      pos = text.find('\n', pos);
      if (pos == std::string_view::npos) break;
      continue;
    }
    ++pos;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    std::string value;
    // An unterminated quote discards the whole file, including a name found earlier, because the
    // quote may have swallowed later lines.
    if (!ReadValue(text, pos, value)) return std::nullopt;
    // ReadValue treats the carriage return of a CRLF line as ordinary text, so it is removed here.
    if (!value.empty() && value.back() == '\r') value.pop_back();
    // The scan goes on, so the last assignment wins, even an empty one.
    if (key == "PRETTY_HOSTNAME") found = std::move(value);
  }
  return found;
}

CFStringRef CSCopyMachineName() {
  const std::string& configured = CurrentSystemSeams().machineInfoPath;
  std::ifstream file(configured.empty() ? kMachineInfoPath : configured.c_str(), std::ios::binary);
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    // A missing, empty or unconvertible pretty name falls through to the host name; null is
    // returned when that cannot be had either.
    if (auto pretty = ParseMachineInfoPrettyHostname(text.str()); pretty && !pretty->empty())
      if (CFStringRef name = CFStringCreateWithUTF8(*pretty)) return name;
  }
  std::string host;
  if (!SystemGetHostName(host)) return nullptr;
  return CFStringCreateWithUTF8(host);
}
