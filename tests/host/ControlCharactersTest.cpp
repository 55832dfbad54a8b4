// A NUL, a tab or an escape that reaches a text field whole, by a paste or in a script's typed
// text, is refused with the field's own message in every text field of both panes and their
// windows; once the field holds a clean text, that text and no cut of the other one is printed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "stores/StoreRoot.h"
#include "support/Administrators.h"
#include "support/DialogTour.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

struct Field {
  const char* name;
  // The steps that bring the field up, with every other field it needs filled in.
  const char* before;
  const char* field;
  const char* message;
  // The steps that have the field's text checked (OK, Print) and carry the dialog to its print.
  const char* check;
  const char* clean;
  bool administrator;
};

const Field kFields[] = {
    {"printTypeUserID",
     R"({"show": "printtype"}, {"pick": "ssls/202", "item": 2}, {"paste": "sppi/206", "text": "1234"})", "spui/204",
     "Message43", R"({"print": true})", "abcd", false},
    {"printTypePassword",
     R"({"show": "printtype"}, {"pick": "ssls/202", "item": 2}, {"paste": "spui/204", "text": "alice"})", "sppi/206",
     "Message39", R"({"print": true})", "1234", false},
    {"documentName",
     R"({"show": "printtype"}, {"pick": "ssls/202", "item": 2}, {"paste": "spui/204", "text": "alice"}, {"paste": "sppi/206", "text": "1234"}, {"pick": "dnls/310", "item": 2})",
     "dnui/210", "Message41", R"({"print": true})", "abcd", false},
    {"userID",
     R"({"show": "jba"}, {"click": "jibt/102"}, {"pick": "uilc/301", "item": 2}, {"paste": "uptt/303", "text": "pw1234"})",
     "uitt/302", "Warning32", R"({"click": "aiob/211"}, {"print": true})", "abcd", false},
    {"userPassword",
     R"({"show": "jba"}, {"click": "jibt/102"}, {"pick": "uilc/301", "item": 2}, {"paste": "uitt/302", "text": "alice"})",
     "uptt/303", "Warning33", R"({"click": "aiob/211"}, {"print": true})", "pw1234", false},
    {"administratorUserID",
     R"({"show": "jba"}, {"pick": "jals/101", "item": 1}, {"click": "jibt/102"}, {"pick": "uilc/1301", "item": 2}, {"paste": "uptt/1303", "text": "pw1234"})",
     "uitt/1302", "Warning32", R"({"click": "aiob/1211"}, {"print": true})", "abcd", true},
    {"administratorPassword",
     R"({"show": "jba"}, {"pick": "jals/101", "item": 1}, {"click": "jibt/102"}, {"pick": "uilc/1301", "item": 2}, {"paste": "uitt/1302", "text": "alice"})",
     "uptt/1303", "Warning33", R"({"click": "aiob/1211"}, {"print": true})", "pw1234", true},
    {"promptUserID",
     R"({"show": "jba"}, {"click": "jibt/102"}, {"click": "jirb/402"}, {"click": "aiob/211"}, {"print": true}, {"paste": "uptt/506", "text": "pw1234"})",
     "uitt/504", "Warning32", R"({"click": "aiob/601"})", "abcd", false},
    {"promptPassword",
     R"({"show": "jba"}, {"click": "jibt/102"}, {"click": "jirb/402"}, {"click": "aiob/211"}, {"print": true}, {"paste": "uitt/504", "text": "alice"})",
     "uptt/506", "Warning33", R"({"click": "aiob/601"})", "pw1234", false},
};

struct Character {
  const char* name;
  const char* escaped;  // as a JSON script writes it
};

const Character kCharacters[] = {{"NUL", "\\u0000"}, {"TAB", "\\t"}, {"ESC", "\\u001b"}};

json RunDialog(const std::string& script, bool administrator) {
  vqtest::TempDir store("control-characters");
  StoresSetRootDirectory(store.path().string());
  vqtest::ScopedAdministrator role(administrator);
  json result;
  {
    vqtest::SampleDialog dialog(script);
    result = ResultToJSON(RunPrintDialog(dialog.options, dialog.session, dialog.steps));
  }
  StoresSetRootDirectory("");
  return result;
}

std::vector<std::string> Messages(const json& result) {
  std::vector<std::string> keys;
  for (const json& event : result["events"])
    if (event.value("event", "") == "message") keys.push_back(event.value("key", ""));
  return keys;
}

// The pane's entries; the client identification (time, addresses) differs from run to run.
std::string Ticket(const json& result) {
  json entries = json::array();
  for (const json& entry : result["ticket"]) {
    const std::string key = entry.value("key", "");
    if (key.find("HostName") == std::string::npos && key.find("IPAddress") == std::string::npos &&
        key.find("PrintDate") == std::string::npos && key.find("PrintTime") == std::string::npos)
      entries.push_back(entry);
  }
  return entries.dump();
}

TEST(ControlCharacters, AreRefusedWithTheFieldsMessageAndNeverCutTheText) {
  for (const Field& f : kFields) {
    const std::string start = std::string("[") + f.before + ", ";
    // The same dialog with the clean text from the start: what the fixed one must print.
    const json expected = RunDialog(
        start + R"({"paste": ")" + f.field + R"(", "text": ")" + f.clean + R"("}, )" + f.check + "]", f.administrator);
    ASSERT_TRUE(expected.value("printed", false)) << f.name << ": " << expected.dump();
    ASSERT_EQ(Messages(expected), std::vector<std::string>{}) << f.name;
    const std::string clean = f.clean;
    for (const Character& c : kCharacters) {
      const std::string dirty = clean.substr(0, 2) + c.escaped + clean.substr(2);
      for (const char* way : {"paste", "type"}) {
        SCOPED_TRACE(std::string(f.name) + ", " + c.name + " by " + way);
        const std::string script = start + "{\"" + way + "\": \"" + f.field + "\", \"text\": \"" + dirty + "\"}, " +
                                   f.check + R"(, {"paste": ")" + f.field + R"(", "text": ")" + f.clean + R"("}, )" +
                                   f.check + "]";
        const json result = RunDialog(script, f.administrator);
        EXPECT_EQ(Messages(result), std::vector<std::string>{f.message});
        EXPECT_TRUE(result.value("printed", false)) << result.dump();
        EXPECT_EQ(Ticket(result), Ticket(expected));
      }
    }
  }
}

}  // namespace
