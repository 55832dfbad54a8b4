// A program gives up with one line whatever the message was built from, and the line says
// exactly what a printable message said.
#include <gtest/gtest.h>

#include "Connection.h"
#include "ExitError.h"
#include "ServerText.h"

namespace {

TEST(ExitError, TheMessageIsOneLineAndPrintableTextIsKept) {
  const struct Case {
    const char* name;
    std::string message, line;
  } cases[] = {
      {"plain", "--ppd: no file given", "--ppd: no file given"},
      {"line break in a file name", "document: cannot read /tmp/a\npdehost: printed",
       "document: cannot read /tmp/a\\npdehost: printed"},
      {"escape sequence and bell", "queue \x1B]0;x\x07", "queue \\e]0;x\\x07"},
      {"carriage return, tab, DEL", "a\rb\tc\x7F", "a\\rb\\tc\\x7F"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
      {"C1 control",
       "a\xC2\x9B"
       "31m",
       "a\\x9B31m"},
      // Already printable: a backslash of an escape is not escaped again, UTF-8 stays.
      {"server text", PrintableLine("busy\r\n\xC3\xBC"), "busy\\r\\n\xC3\xBC"},
      {"backslash", "--queue: \"a\\b\" is not a valid queue name", "--queue: \"a\\b\" is not a valid queue name"},
      {"long", std::string(1000, 'x'), std::string(1000, 'x')},
  };
  for (const Case& c : cases) {
    const ExitError error(7, c.message);
    EXPECT_EQ(error.what(), c.line) << c.name;
    EXPECT_EQ(error.status(), 7) << c.name;
  }
}

TEST(ExitError, AServerFailureThatReachesMainEndsWithTheServerStatus) {
  const CupsFailure failure(CupsFailure::Kind::NoAnswer, "Get-Jobs: no answer\r\n");
  const ExitError& e = failure;
  EXPECT_EQ(e.status(), 3);
  EXPECT_STREQ(e.what(), "Get-Jobs: no answer\\r\\n");
}

}  // namespace
