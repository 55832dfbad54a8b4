// The names of the client computer: its host name and its machine name, the name a person gave it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/CFString.h"

// The kernel's host name (gethostname); false when there is none.
bool SystemGetHostName(std::string& name);

// The computer's pretty name (PRETTY_HOSTNAME of /etc/machine-info), or the host name when it has
// none; null when neither is there. The caller releases the string.
CFStringRef CSCopyMachineName();

// The value of PRETTY_HOSTNAME in the text of a machine-info file, read as the shell reads an
// assignment: single quotes, double quotes with backslash escapes, backslashes outside quotes and
// line continuations. The last assignment wins; none, or an unterminated quote, gives nothing.
std::optional<std::string> ParseMachineInfoPrettyHostname(std::string_view text);
