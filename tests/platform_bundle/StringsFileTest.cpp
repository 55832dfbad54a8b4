/*
 * Tests the parser that turns the bytes of a strings file into a table of UTF-16 keys and values.
 * A parameterized suite covers accepted input, in UTF-8 and both UTF-16 byte orders, while a
 * second table covers broken input, which must give a reason and leave the result empty.
 */
#include <gtest/gtest.h>

#include "bundle/StringsFile.h"

namespace {

// Writes a byte order mark and then the units in the chosen order: U+65E5 becomes 65 E5 or, in
// little-endian order, E5 65.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    char hi = char(c >> 8), lo = char(c & 0xFF);
    // The braces build a string of exactly two characters, so the zero high byte of an ASCII
    // letter is kept.
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

struct ParseCase {
  const char* name;
  std::string bytes;
  StringsTable expected;
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class StringsFileParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringsFileParse, ReadsEveryPair) {
  StringsTable table;
  std::string error;
  ASSERT_TRUE(ParseStringsFile(GetParam().bytes, table, &error)) << error;
  EXPECT_EQ(table, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringsFileParse,
    ::testing::Values(
        ParseCase{"empty", "", {}}, ParseCase{"commentsOnly", "/* a */ // b\n", {}},
        ParseCase{"pairs", "\"a\" = \"1\";\n\"b\"=\"2\";", {{u"a", u"1"}, {u"b", u"2"}}},
        ParseCase{"escapes",
                  R"("k" = "q\" b\\ n\n t\t r\r o\101 u\U00e9\u65E5 x\'";)",
                  {{u"k", u"q\" b\\ n\n t\t r\r oA u\u00e9\u65e5 x'"}}},
        ParseCase{"commentInsideValueIsText", "\"k\" = \"/* not a comment */\";", {{u"k", u"/* not a comment */"}}},
        ParseCase{"bareWordsAndKeyAlone", "Key = Value.1;\n\"Alone\";", {{u"Key", u"Value.1"}, {u"Alone", u"Alone"}}},
        ParseCase{"laterPairWins", "\"k\" = \"1\"; \"k\" = \"2\";", {{u"k", u"2"}}},
        ParseCase{"braced", "{ \"k\" = \"v\"; }", {{u"k", u"v"}}},
        ParseCase{"utf8Bom", "\xEF\xBB\xBF\"k\" = \"\xE6\x97\xA5\";", {{u"k", u"\u65e5"}}},
        ParseCase{"utf16LE", Utf16(u"/* c */ \"k\" = \"\u65e5\U0001F600\";", false), {{u"k", u"\u65e5\U0001F600"}}},
        ParseCase{"utf16BE", Utf16(u"\"k\" = \"\u00e9\";", true), {{u"k", u"\u00e9"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringsFileTest, BrokenTablesAreRefusedWholeWithTheLine) {
  struct Case {
    std::string bytes;
    std::string error;
  } cases[] = {
      {"\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";", "line 3: expected ';'"},
      {"\"a\" = \"1", "line 1: unterminated string"},
      {"\"a\" = \"1\";\n/* open", "line 2: unterminated comment"},
      {"\"a\" = ;", "line 1: expected a quoted string"},
      {"\"a\" =", "line 1: missing value after '='"},
      {"\"a\" = \"\\U\";", "line 1: \\U without hex digits"},
      {"{ \"a\" = \"1\";", "missing closing brace"},
      {"\"a\" = \"\xC3\";", "not UTF-8 or UTF-16 text"},
      {"\xFF\xFE\x41", "not UTF-8 or UTF-16 text"},
  };
  for (const auto& c : cases) {
    // Starts with an entry to prove that a failure clears old content as well as pairs read before
    // the fault.
    StringsTable table{{u"stale", u"entry"}};
    std::string error;
    EXPECT_FALSE(ParseStringsFile(c.bytes, table, &error)) << c.bytes;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(table.empty());
  }
}

}  // namespace
