// The result's JSON text is written by hand, a member a line; readers (and the scenarios' expected
// results) know it as nlohmann's dump of the same values, invalid UTF-8 replaced. Both must give
// the same bytes for every text, whatever the panes or a script put in it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "Result.h"

namespace {

using json = nlohmann::ordered_json;

std::string Dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The ticket line of a result whose one entry has this value, as written and as nlohmann has it.
void ExpectSameAsDump(const std::string& value) {
  HostResult result;
  result.ticket = {{"key", value}};
  const std::string text = ResultJSONText(result);
  const std::string expected = "\n    {\"key\":\"key\",\"value\":" + Dumped(json(value)) + "}\n  ]";
  EXPECT_NE(text.find(expected), std::string::npos) << "for " << testing::PrintToString(value) << ":\n" << text;
}

TEST(ResultJSON, TextsAreEscapedAsNlohmannDumpsThem) {
  const std::string cases[] = {
      "",
      "plain",
      "quote \" backslash \\ slash /",
      std::string("NUL \0 end", 9),
      "\b\f\n\r\t\x01\x1f\x7f",
      "Caf\xc3\xa9 \xe2\x80\x99 \xf0\x9f\x96\xa8",  // two, three and four bytes
      "\xff lone",                                  // a byte that starts nothing
      "\x80\xbf",                                   // continuation bytes alone
      "\xc0\xaf \xc1\xbf",                          // overlong two-byte forms
      "\xe0\x80\xaf",                               // overlong three-byte form
      "\xed\xa0\x80",                               // a surrogate
      "\xf4\x90\x80\x80 \xf5\x80",                  // above U+10FFFF
      "\xe2\x80",                                   // cut short by the end
      "\xe2\x80\xc3\xa9",                           // cut short by the start of another
      "\xf0\x9f\x96",                               // four bytes, the last missing
      "\xc3",
  };
  for (const std::string& value : cases) ExpectSameAsDump(value);
}

// Bytes drawn mostly from the ranges where UTF-8 has its rules.
TEST(ResultJSON, RandomBytesAreEscapedAsNlohmannDumpsThem) {
  std::mt19937 random(20270102);
  const unsigned char interesting[] = {0x00, 0x09, 0x1f, 0x22, 0x41, 0x5c, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0,
                                       0xbf, 0xc0, 0xc2, 0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
  for (int round = 0; round < 3000; ++round) {
    std::string value(random() % 12, '\0');
    for (char& c : value) c = char(random() % 2 ? interesting[random() % sizeof interesting] : random() % 256);
    ExpectSameAsDump(value);
    if (HasFailure()) break;
  }
}

// Every member and list as the tree of the same values would be dumped, events with their own
// field order, a repeated name keeping its first place, and the count of folded refusals.
TEST(ResultJSON, WholeResultReadsAsItsTree) {
  HostResult result;
  result.printed = true;
  result.printer = "Office";
  result.job = SubmittedJob{42, "Office", "ipp://localhost/printers/Office"};
  result.notRemembered = "the store is full";
  result.ticket = {{"a", "1"}, {"b", "2"}};
  result.summary = {{"printtype", "Job Type", "Secure Print"}};
  result.callbacks = {{"jba", "Sync", -1}};
  RecordedEvent beep;
  beep.kind = "beep";
  beep.fields[0] = {"control", "spui/204"};
  beep.fieldCount = 1;
  beep.count = 3;
  RecordedEvent window;
  window.kind = "window";
  window.fields[0] = {"name", "Print"};
  window.fields[1] = {"shown", true};
  window.fields[2] = {"control", nullptr};
  window.fields[3] = {"name", "Again"};
  window.fields[4] = {"step", 7};
  window.fieldCount = 5;
  result.events = {beep, window};

  std::string expected =
      "{\n  \"printed\": true,\n  \"printer\": \"Office\",\n  \"job\": " +
      Dumped(json{{"id", 42}, {"queue", "Office"}, {"uri", "ipp://localhost/printers/Office"}}) +
      ",\n  \"remembered\": false,\n  \"notRemembered\": \"the store is full\",\n  \"ticket\": [\n"
      "    {\"key\":\"a\",\"value\":\"1\"},\n    {\"key\":\"b\",\"value\":\"2\"}\n  ],\n"
      "  \"summary\": [\n    {\"pane\":\"printtype\",\"title\":\"Job Type\",\"value\":\"Secure Print\"}\n"
      "  ],\n  \"callbacks\": [\n    {\"pane\":\"jba\",\"callback\":\"Sync\",\"status\":-1}\n  ],\n"
      "  \"events\": [\n    " +
      Dumped(EventToJSON(beep)) + ",\n    " + Dumped(EventToJSON(window)) + "\n  ]\n}\n";
  EXPECT_EQ(ResultJSONText(result), expected);

  // Lists without entries are written as empty lists, and nothing is said of what was kept.
  EXPECT_EQ(ResultJSONText(HostResult{}),
            "{\n  \"printed\": false,\n  \"printer\": \"\",\n  \"ticket\": [],\n  \"summary\": [],\n"
            "  \"callbacks\": [],\n  \"events\": []\n}\n");
}

}  // namespace
