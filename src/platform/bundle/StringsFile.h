// The text format of .strings tables: "key" = "value"; pairs with C comments, C escapes plus
// \Uxxxx, in UTF-8 or in UTF-16 with a byte-order mark.
#pragma once

#include <map>
#include <string>
#include <string_view>

using StringsTable = std::map<std::u16string, std::u16string>;

// Fills table with every pair of the file; false, with the line at fault in *error, when the
// bytes are not such a table (and then table is left empty: half a table would mix languages).
bool ParseStringsFile(std::string_view bytes, StringsTable& table, std::string* error);
