// The vqpde backend's two decisions. CUPS runs it for a queue whose device URI is
// vqpde:<the queue's real URI>; it either holds the job until its owner has given the panes'
// details, or becomes the backend of the real URI, as CUPS itself would have run that one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace vqbackend {

// The real device URI inside ours, or nullopt when uri is not vqpde:SCHEME:... with a scheme that
// names a backend (letters, digits, + - . only, and not ours again).
std::optional<std::string> InnerURI(const std::string& uri);

// The scheme of a URI, up to its first colon.
std::string SchemeOf(const std::string& uri);

// Who a backend runs as: CUPS runs one that others may not both read and execute as root, and any
// other as its unprivileged user.
bool RunsAsRoot(mode_t mode);

// The unprivileged user and group from cups-files.conf's User and Group lines (lp when absent).
struct RunAccount {
  std::string user = "lp";
  std::string group = "lp";
};
RunAccount RunAccountOf(const std::string& cupsFilesConf);

}  // namespace vqbackend
