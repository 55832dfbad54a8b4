// Where --out puts the result. A regular file, or a name not taken yet, gets a new file written in
// the same directory and renamed over it: readers never see half a result, and a link someone
// else left at the name (in /tmp, say) is replaced, never followed, so the result cannot be
// steered onto another file. A device or a FIFO (/dev/null, a pipe) is written as it is, unless
// another account left it where others may write: then it is replaced like such a link.
#pragma once

#include <string>
#include <string_view>

// Throws HostError ("--out: cannot write PATH (reason)") when the result could not be written
// there, before anything is; the file itself is left alone.
void CheckResultWritable(const std::string& path);

// Writes the result; throws HostError as above. An earlier file at path stays whole until the
// new one replaces it.
void WriteResultFile(const std::string& path, std::string_view bytes);
