// What a CUPS server says (reasons, queue names, attribute values) comes from outside: a server
// that lies or is broken can send escape sequences, line breaks or kilobytes of text. Before any
// of it reaches a terminal or a log it is made one printable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kServerTextMaxCharacters = 200;

// One line of valid UTF-8: control characters (C0, DEL, C1) shown as \n, \r, \t, \e or \xHH,
// each byte that is not part of valid UTF-8 replaced by U+FFFD, and at most max characters,
// the last of them "…" when the text was cut.
std::string PrintableLine(std::string_view text, std::size_t max = kServerTextMaxCharacters);

// Text of the programs' own making (a message naming a file or a value given to them) kept to one
// line: its control characters (C0, DEL, C1) shown as PrintableLine shows them, and every other
// byte, a backslash included, left as it is, so that text already made printable stays the same.
std::string ControlsEscaped(std::string_view text);
