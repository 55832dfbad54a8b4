/*
 * Parses what the hand-off to another backend depends on: the wrapped URI, the file's mode and the
 * configured account, without touching the system itself.
 */
#include "HandOff.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <sstream>

#include "Jobs.h"

namespace vqbackend {

std::string SchemeOf(const std::string& uri) {
  const std::size_t colon = uri.find(':');
  return colon == std::string::npos ? "" : uri.substr(0, colon);
}

std::optional<std::string> InnerURI(const std::string& uri) {
  if (!vqcups::IsWaitingURI(uri)) return std::nullopt;
  std::string inner = uri.substr(std::strlen(vqcups::kWaitingScheme) + 1);
  const std::string scheme = SchemeOf(inner);
  // The scheme becomes a file name in the backend directory.
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0])) || scheme == vqcups::kWaitingScheme)
    return std::nullopt;
  for (unsigned char c : scheme)
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  return inner;
}

// Both bits must be set to avoid root: 0755 gives false, 0700 and 0754 give true.
bool RunsAsRoot(mode_t mode) { return (mode & (S_IROTH | S_IXOTH)) != (S_IROTH | S_IXOTH); }

RunAccount RunAccountOf(const std::string& cupsFilesConf) {
  RunAccount account;
  std::istringstream in(cupsFilesConf);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string directive, value;
    // Lines with fewer than two words are skipped; when a directive repeats, the last one wins.
    if (!(words >> directive >> value)) continue;
    if (strcasecmp(directive.c_str(), "User") == 0) account.user = value;
    if (strcasecmp(directive.c_str(), "Group") == 0) account.group = value;
  }
  return account;
}

}  // namespace vqbackend
