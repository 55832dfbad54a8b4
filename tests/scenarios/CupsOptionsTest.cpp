// pdehost --format cups must give a string that libcups reads back to the very entries printed.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <map>

#include "../../cupsclient/JobTicket.h"

namespace {

// Parses an option string with libcups itself and copies the result into a map, so the tests judge
// FormatCupsOptions by what a real reader gets and not by its exact quoting. The option array
// belongs to libcups and is freed here once the names and values are copied. A key that appears
// twice keeps its last value, so the caller compares the map's size with the number of entries.
std::map<std::string, std::string> ParseWithCups(const std::string& text) {
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(text.c_str(), 0, &options);
  std::map<std::string, std::string> parsed;
  for (int i = 0; i < count; ++i) parsed[options[i].name] = options[i].value;
  cupsFreeOptions(count, options);
  return parsed;
}

TEST(CupsOptions, AwkwardValuesSurviveTheRoundTrip) {
  const std::vector<TicketEntry> entries = {
      {"com.corvane.mrt.printsettings.plain", "2"},
      {"com.corvane.mrt.printsettings.empty", ""},
      {"com.corvane.mrt.printsettings.blanks", " two  words "},
      {"com.corvane.mrt.printsettings.double", "say \"hi\""},
      {"com.corvane.mrt.printsettings.single", "it's"},
      {"com.corvane.mrt.printsettings.backslash", "C:\\path\\"},
      {"com.corvane.mrt.printsettings.backslashQuote", "\\\""},
      {"com.corvane.mrt.printsettings.commas", "a,b,,c"},
      {"com.corvane.mrt.printsettings.leadingComma", ",x"},
      {"com.corvane.mrt.printsettings.braces", "{a b}"},
      {"com.corvane.mrt.printsettings.equals", "a=b c=d"},
      {"com.corvane.mrt.printsettings.utf8", "d\xC3\xA9j\xC3\xA0 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x96\xA8"},
      {"com.corvane.mrt.printsettings.controls", "tab\there\nnewline"},
      {"com.corvane.mrt.printsettings.base64", "QUJD+/9=="},
  };
  const std::string text = FormatCupsOptions(entries);
  const auto parsed = ParseWithCups(text);
  // Equal sizes rule out a value that was split at a blank or an equals sign into extra options.
  ASSERT_EQ(parsed.size(), entries.size()) << text;
  for (const auto& [key, value] : entries) {
    ASSERT_TRUE(parsed.count(key)) << key << " is lost in " << text;
    EXPECT_EQ(parsed.at(key), value) << key << " in " << text;
  }
}

// Here the exact text matters: values without special characters gain no quotes, and entries are
// parted by one blank with none at the end.
TEST(CupsOptions, PlainValuesStayUnquotedAndNoEntriesGiveNothing) {
  EXPECT_EQ(FormatCupsOptions({{"a.b", "1"}, {"c.d", "user-1@host"}}), "a.b=1 c.d=user-1@host");
  EXPECT_EQ(FormatCupsOptions({}), "");
}

}  // namespace
