// What libcups leaves out in its relaxed reading of a PPD: a file cut short (a compressed stream
// that does not end, a quoted value that is never closed) would otherwise pass as a PPD with
// whatever came before the cut. The host runs this before every ppdOpenFile.
#pragma once

#include <string>
#include <string_view>

// False, with why, when the file at path is not a whole PPD, or is a directory, a device, a pipe
// or larger than any PPD. True when it is whole, and also when it cannot be opened at all, whose
// reason libcups names.
bool CheckWholePPD(const std::string& path, std::string& why);

// The quoting check on PPD text already in memory: true when every quoted value is closed.
// Outside a value, a line that starts with "*%" is a comment and may hold any quote.
bool PPDQuotesClosed(std::string_view text, std::string& why);
