#include <gtest/gtest.h>

#include <random>
#include <string>

#include "printing/PPDFileCheck.h"

namespace {

// The rule as plainly as it can be said, byte by byte: the scanner must give the same answer and
// the same line on every text.
bool ReadByByte(std::string_view text, std::string& why) {
  bool quoted = false, lineStart = true;
  std::size_t opened = 0, line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!quoted && lineStart && c == '*' && i + 1 < text.size() && text[i + 1] == '%') {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++line;
      continue;
    }
    lineStart = c == '\n' || c == '\r';
    if (c == '\n') ++line;
    if (c == '"') {
      quoted = !quoted;
      if (quoted) opened = line;
    }
  }
  if (quoted) why = "line " + std::to_string(opened) + ": a quoted value is never closed (the file is cut short)";
  return !quoted;
}

TEST(PPDQuotes, CommentsValuesAndLineEnds) {
  struct Case {
    const char* text;
    bool whole;
    int line;  // of the value never closed
  };
  const Case cases[] = {
      {"", true, 0},
      {"*A: \"x\"\n*B: \"y\"\n", true, 0},
      {"*A: \"x\n*B: y\n", false, 1},
      {"*% a \"quote in a comment\n*A: \"x\"\n", true, 0},
      {"*% odd \" quote\r*A: \"x\"\r", true, 0},
      {"*% odd \" quote\r\n*A: \"x\r\n", false, 2},
      // A line starting "*%" inside a value is value text, and its quote closes the value.
      {"*A: \"one\n*%two\" \"three\n", false, 2},
      {"*A: \"one\n*%two\"\n*% \"\n", true, 0},
      // Only at a line's start does "*%" begin a comment.
      {"*A: x *% \"\n", false, 1},
      {"  *% \"\n", false, 1},
      {"*A: \"x\" *% \"y\"\n*%\"", true, 0},
      {"*%\"", true, 0},
      {"*\"", false, 1},
      {"\n\n\n\"", false, 4},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(PPDQuotesClosed(c.text, why), c.whole) << c.text;
    if (!c.whole) {
      EXPECT_EQ(why, "line " + std::to_string(c.line) + ": a quoted value is never closed (the file is cut short)")
          << c.text;
    }
  }
}

TEST(PPDQuotes, AgreesWithTheByteByByteRuleOnRandomTexts) {
  std::mt19937 random(26);
  const char alphabet[] = {'*', '%', '"', '\n', '\r', 'a', ' '};
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    std::string expected, got;
    ASSERT_EQ(PPDQuotesClosed(text, got), ReadByByte(text, expected)) << text;
    ASSERT_EQ(got, expected) << text;
  }
}

}  // namespace
