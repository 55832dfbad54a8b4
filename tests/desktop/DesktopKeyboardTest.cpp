// A person with the keyboard alone, on a desktop whose window manager hands out the focus: not one
// pointer event, and the ticket is the one the same journey gives as a script.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Desktop.h"
#include "support/PrivateCupsd.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using vqtest::Child;
using vqtest::ReadJSON;
using vqtest::Timeless;

class DesktopKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.running()) << "Xvfb with openbox did not start"; }

  // A window the keys are for must have been given the focus, not only be shown.
  void ExpectWindow(const std::string& title, bool shown = true) {
    EXPECT_TRUE(vqtest::WaitFor([&] {
      if (!shown) return !server_.ShowsWindowNamed(title);
      return vqtest::RunProgram({"/usr/bin/xdotool", "getactivewindow", "getwindowname"}, "",
                                {{"DISPLAY", server_.name()}})
                 .out == title + "\n";
    })) << title
        << (shown ? " did not get the focus" : " stayed on the screen");
  }
  // Keys with a pause between them, so that each reaches the window the one before it opened.
  void Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"key", "--delay", "80"});
    hands_.Xdotool(keys);
  }

  vqtest::TempDir dir_{"desktop-keyboard"};
  vqtest::PrivateXServer server_{true};
  vqtest::Hands hands_{server_};
};

TEST_F(DesktopKeyboardTest, ASecureJobAndTheAccountModeChosenByKeysPrintWhatTheScriptPrints) {
  const auto result = dir_.path() / "result.json";
  Child pdehost({std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--gui", "--store", (dir_.path() / "store").string(),
                 "--out", result.string()},
                server_.DesktopEnvironment());
  ASSERT_TRUE(pdehost.started());
  ExpectWindow("Print");
  // The pane chooser, then the job type: Secure Print.
  Keys({"Tab", "Tab", "Down", "Tab"});
  hands_.Type("alice");
  Keys({"Tab"});
  hands_.Type("123456");
  Keys({"Tab", "Tab"});  // past the document-name popup ("Enter Name") into the name
  hands_.Type("Budget Q3");
  // Back to the chooser, to the job-accounting pane, and its settings button (the account mode
  // is the administrators' to change, so Tab passes over it).
  Keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "Down", "Tab", "space"});
  ExpectWindow("Detailed User Settings");
  // The user ID is typed rather than the login name; OK is the default button.
  Keys({"Tab", "Tab", "Down", "Tab"});
  hands_.Type("acct-4711");
  Keys({"Tab"});
  hands_.Type("s3cret");
  Keys({"Return"});
  ExpectWindow("Detailed User Settings", false);
  ExpectWindow("Print");
  Keys({"Return"});
  ASSERT_EQ(pdehost.Wait(), 0);

  const auto script = dir_.path() / "journey.script.json";
  std::ofstream(script) << R"([{"pick": "ssls/202", "item": 2}, {"type": "spui/204", "text": "alice"},
    {"type": "sppi/206", "text": "123456"}, {"type": "dnui/210", "text": "Budget Q3"}, {"show": "jba"},
    {"click": "jibt/102"}, {"pick": "uilc/301", "item": 2}, {"type": "uitt/302", "text": "acct-4711"},
    {"type": "uptt/303", "text": "s3cret"}, {"click": "aiob/211"}, {"print": true}])";
  const auto scripted = dir_.path() / "scripted.json";
  ASSERT_EQ(vqtest::RunCommand(
                {std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--store", (dir_.path() / "scripted-store").string(),
                 "--script", script.string(), "--out", scripted.string()},
                server_.DesktopEnvironment()),
            0);
  const json person = ReadJSON(result), expected = ReadJSON(scripted);
  EXPECT_TRUE(person["printed"].get<bool>());
  EXPECT_EQ(Timeless(person["ticket"]), Timeless(expected["ticket"]));
  EXPECT_EQ(person["summary"], expected["summary"]);
}

// The desktop entry's command with two queues: the chooser and then the dialog, by keys alone.
TEST_F(DesktopKeyboardTest, InTheChooserReturnPrints) {
  if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  vqtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.failure().empty()) << cupsd.failure();
  const std::string ppd = std::string(VQPDE_SOURCE_DIR) + "/samples/VQZOffice.ppd";
  for (const char* queue : {"First", "Second"}) ASSERT_EQ(cupsd.AddQueue(queue, ppd), "");
  const auto document = dir_.path() / "memo.txt", result = dir_.path() / "result.json";
  std::ofstream(document) << "A memo.\n";
  std::map<std::string, std::string> env;
  for (const auto& [name, value] : cupsd.ClientEnvironment()) env[name] = value;
  Child pdehost({std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--gui", "--store", (dir_.path() / "store").string(),
                 "--out", result.string(), "--queue", "", document.string()},
                server_.DesktopEnvironment(env));
  ASSERT_TRUE(pdehost.started());
  ExpectWindow("Print “memo.txt”");
  Keys({"Down", "Return"});
  ExpectWindow("Print “memo.txt” on Second");
  Keys({"Return"});
  ASSERT_EQ(pdehost.Wait(), 0);
  const json printed = ReadJSON(result);
  EXPECT_EQ(printed["job"]["queue"], "Second");
}

}  // namespace
