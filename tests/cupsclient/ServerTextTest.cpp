// What a server says reaches the terminal as one printable line, however hostile it is.
#include <gtest/gtest.h>

#include "ServerText.h"

namespace {

// A control character is shown by its code point: the bytes C2 9B are the one character U+009B and
// become \x9B. Bytes that are not valid UTF-8 become one U+FFFD each, so the encoded surrogate ED
// A0 80 gives three.
TEST(ServerText, HostileTextsBecomeOnePrintableLine) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\xBC"
  // followed directly by "b" would be read as one number.
  const struct Case {
    const char* name;
    std::string text, line;
  } cases[] = {
      {"plain", "The printer or class does not exist.", "The printer or class does not exist."},
      {"UTF-8 kept",
       "Drucker \xC3\xBC"
       "berlastet",
       "Drucker \xC3\xBC"
       "berlastet"},
      {"escape sequence", "\x1B[2J\x1B]0;owned\x07", "\\e[2J\\e]0;owned\\x07"},
      {"forged line", "busy\r\npdehost: printed", "busy\\r\\npdehost: printed"},
      {"backslash cannot forge an escape", "a\\nb", "a\\\\nb"},
      {"C1 control",
       "a\xC2\x9B"
       "31m",
       "a\\x9B31m"},
      {"DEL and NUL",
       std::string("a\x7F"
                   "b\0c",
                   5),
       "a\\x7Fb\\x00c"},
      {"invalid UTF-8", "caf\xE9 \xC0\xAF \xED\xA0\x80",
       "caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD "
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut UTF-8 at the end", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableLine(c.text), c.line) << c.name;
}

// The ellipsis counts towards the 200. In the last case 198 letters leave two places, which \e
// would fill with none left for the ellipsis, so the whole escape is dropped and 199 characters
// remain.
TEST(ServerText, ALongTextIsCutToTwoHundredCharactersWithAnEllipsis) {
  const std::string ellipsis = "\xE2\x80\xA6";
  EXPECT_EQ(PrintableLine(std::string(200, 'x')), std::string(200, 'x'));
  EXPECT_EQ(PrintableLine(std::string(5000, 'x')), std::string(199, 'x') + ellipsis);
  // Characters are counted, not bytes.
  std::string umlauts;
  // 300 characters in 600 bytes: a cut by bytes would keep only about a third of them.
  for (int i = 0; i < 300; ++i) umlauts += "\xC3\xBC";
  std::string expected;
  for (int i = 0; i < 199; ++i) expected += "\xC3\xBC";
  EXPECT_EQ(PrintableLine(umlauts), expected + ellipsis);
  // An escape is never cut in half: each shown character counts.
  EXPECT_EQ(PrintableLine(std::string(198, 'x') + "\x1B"
                                                  "abc"),
            std::string(198, 'x') + ellipsis);
}

}  // namespace
