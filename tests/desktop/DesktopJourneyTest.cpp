// A person at the desktop window: clicks at the controls' places and typed keys, under a private
// X server. The places come from the model, built in this process by the same tour as the layout
// test; the window itself must appear exactly where the model puts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "Desktop.h"
#include "support/DialogTour.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using vqtest::Child;
using vqtest::ReadJSON;
using vqtest::Timeless;

// The tour runs once, at the first call, and the map then lives until the process ends. Tests can
// therefore hold references to its windows for as long as they like.
const std::map<std::string, WindowView>& Model() {
  static const auto windows = vqtest::TourWindows(vqtest::kWindowTour);
  return windows;
}

// An unknown key records a failure and gives an empty window instead of throwing. That window is
// static, so the returned reference stays valid in this case too.
const WindowView& ModelWindow(const std::string& key) {
  static const WindowView none;
  auto it = Model().find(key);
  EXPECT_NE(it, Model().end()) << "the model never showed " << key;
  return it == Model().end() ? none : it->second;
}

class DesktopJourneyTest : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test's body, so no test clicks at a server that
  // is not there.
  void SetUp() override { ASSERT_TRUE(server_.running()) << "Xvfb did not start"; }

  // The check is an EXPECT because googletest's ASSERT macros return without a value and cannot be
  // used in a function that returns a Child.
  Child StartDialog() {
    Child pdehost({std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--gui", "--store", (dir_.path() / "store").string(),
                   "--out", result().string()},
                  server_.DesktopEnvironment());
    EXPECT_TRUE(pdehost.started());
    return pdehost;
  }
  // Waits for the model's window to be shown where the model puts it, at the size it gives it.
  void ExpectShown(const WindowView& window) {
    EXPECT_TRUE(vqtest::WaitFor([&] { return server_.WindowAt(window.bounds).has_value(); }))
        << window.name << " was not shown at " << window.bounds.left << "," << window.bounds.top;
  }
  void ExpectGone(const WindowView& window) {
    EXPECT_TRUE(vqtest::WaitFor([&] { return !server_.WindowAt(window.bounds).has_value(); }))
        << window.name << " stayed on the screen";
  }
  // Every run in a test writes to this one path. Wait for pdehost to end before reading it, or the
  // file may be absent, half written or left by an earlier run.
  std::filesystem::path result() const { return dir_.path() / "result.json"; }
  // What a script gives, from stores of its own: a sample's name, or a script's path.
  json Scripted(const std::string& sample) {
    const auto scripted = dir_.path() / "scripted.json";
    // A slash in the argument decides how it is read: "secure-print" becomes
    // samples/secure-print.script.json in the source tree, while a full path is used as it stands.
    // The store differs from the window's, so nothing that run saved can colour the result
    // compared with it.
    EXPECT_EQ(vqtest::RunCommand({std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--store",
                                  (dir_.path() / "scripted-store").string(), "--script",
                                  sample.find('/') == std::string::npos
                                      ? std::string(VQPDE_SOURCE_DIR) + "/samples/" + sample + ".script.json"
                                      : sample,
                                  "--out", scripted.string()},
                                 server_.DesktopEnvironment()),
              0);
    return ReadJSON(scripted);
  }

  vqtest::TempDir dir_{"desktop"};
  // Declared before hands_, which is built from it: members are made in this order and destroyed
  // in the reverse one.
  vqtest::PrivateXServer server_;
  vqtest::Hands hands_{server_};
};

TEST_F(DesktopJourneyTest, ASecureJobTypedAtTheWindowPrintsWhatTheScriptPrints) {
  const WindowView& dialog = ModelWindow("Print / printtype");
  Child pdehost = StartDialog();
  ExpectShown(dialog);
  // The result is dropped on purpose: bells rung while the dialog opened must not count in the
  // check for exactly one below.
  server_.TakeBells();
  hands_.Pick(dialog, "ssls/202", 1, 2);
  hands_.Click(dialog, "spui/204");
  hands_.Type("alice");
  hands_.Click(dialog, "sppi/206");
  hands_.Type("12a3456");  // the password field takes digits only: "a" rings the bell
  hands_.Click(dialog, "dnui/210");
  hands_.Type("Budget Q3");
  hands_.Click(dialog, "prnt/1");
  // Waiting comes first because the result is read from a file that the process writes.
  ASSERT_EQ(pdehost.Wait(), 0);
  EXPECT_EQ(server_.TakeBells(), 1);

  const json person = ReadJSON(result());
  const json script = Scripted("secure-print");
  EXPECT_TRUE(person["printed"].get<bool>());
  // Only the tickets go through Timeless; the summaries must be equal as they are.
  EXPECT_EQ(Timeless(person["ticket"]), Timeless(script["ticket"]));
  EXPECT_EQ(person["summary"], script["summary"]);
  int beeps = 0;
  for (const json& event : person["events"])
    if (event["event"] == "beep") {
      // Ties the one bell heard at the X server to the field that refused the letter. The control
      // is read only for beep events, since reading a key that is absent from a const json object
      // is undefined.
      EXPECT_EQ(event["control"], "sppi/206");
      ++beeps;
    }
  EXPECT_EQ(beeps, 1);
}

TEST_F(DesktopJourneyTest, ARefusedPrintShowsTheMessageWindowUntilOK) {
  const WindowView& dialog = ModelWindow("Print / printtype");
  const WindowView& message = ModelWindow("About");
  Child pdehost = StartDialog();
  ExpectShown(dialog);
  hands_.Pick(dialog, "ssls/202", 1, 2);
  hands_.Click(dialog, "prnt/1");  // no user ID yet
  ExpectShown(message);
  // The model's "About" window gives the place of both the message and its OK button, so the click
  // lands only if the real window is where ExpectShown found it.
  hands_.Click(message, "ok  /1");
  ExpectGone(message);
  // Exited is asked without waiting: an empty answer means pdehost still runs. The Cancel click
  // that follows then ends it with status 1.
  EXPECT_FALSE(pdehost.Exited().has_value()) << "the dialog ended at OK";
  hands_.Click(dialog, "cncl/2");
  ASSERT_EQ(pdehost.Wait(), 1);
  const json person = ReadJSON(result());
  bool shown = false;
  // Once true, shown stays true, so later events cannot undo it. The name is looked at only after
  // the event proves to be a window event.
  for (const json& event : person["events"]) shown = shown || (event["event"] == "window" && event["name"] == "About");
  EXPECT_TRUE(shown);
}

TEST_F(DesktopJourneyTest, DetailsAskedForAtPrintTimeComeFromThePromptAndArePrinted) {
  const WindowView& dialog = ModelWindow("Print / printtype");
  // The same dialog with its other pane showing. Controls on that pane are clicked through this
  // view, while prnt/1 is still found through the first one.
  const WindowView& pane = ModelWindow("Print / jba");
  const WindowView& settings = ModelWindow("Authentication");
  const WindowView& prompt = ModelWindow("UserInput");
  Child pdehost = StartDialog();
  ExpectShown(dialog);
  hands_.Pick(dialog, "pane/1", 1, 2);
  hands_.Click(pane, "jibt/102");
  ExpectShown(settings);
  // With this choice the account details are not typed here but asked for when printing, which is
  // what brings up the UserInput window later.
  hands_.Click(settings, "jirb/402");
  hands_.Click(settings, "aiob/211");
  // The settings window must be gone before the next click, or it could take the click meant for
  // the Print button.
  ExpectGone(settings);
  // Print does not end the dialog yet: the prompt opens first, and only its aiob/601 button lets
  // pdehost finish with status 0.
  hands_.Click(dialog, "prnt/1");
  ExpectShown(prompt);
  hands_.Click(prompt, "uitt/504");
  hands_.Type("acct-4711");
  hands_.Click(prompt, "uptt/506");
  hands_.Type("s3cret");
  hands_.Click(prompt, "aiob/601");
  ASSERT_EQ(pdehost.Wait(), 0);

  const json person = ReadJSON(result());
  const json script = Scripted("account-at-print");
  EXPECT_TRUE(person["printed"].get<bool>());
  EXPECT_EQ(Timeless(person["ticket"]), Timeless(script["ticket"]));
  bool prompted = false;
  // A window event counts only if it also says shown is true, so one that reports the prompt as
  // hidden does not pass.
  for (const json& event : person["events"])
    prompted = prompted || (event["event"] == "window" && event["name"] == "UserInput" && event["shown"] == true);
  EXPECT_TRUE(prompted);
}

TEST_F(DesktopJourneyTest, CtrlVPastesTheClipboardIntoTheFieldAsAScriptedPasteDoes) {
  const WindowView& dialog = ModelWindow("Print / printtype");
  Child pdehost = StartDialog();
  ExpectShown(dialog);
  // The lambda returns nothing, so ASSERT may be used in it, but a failure leaves only the lambda
  // and the test goes on to its next step.
  const auto paste = [&](const std::string& field, const std::string& text) {
    const auto file = dir_.path() / "clipboard";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before xclip reads it.
    std::ofstream(file) << text;
    // xclip keeps the clipboard on the server until the server goes.
    ASSERT_EQ(
        vqtest::RunCommand({"xclip", "-selection", "clipboard", "-i", file.string()}, server_.DesktopEnvironment()), 0);
    // The copy in the background takes the clipboard a moment after the command returns.
    ASSERT_TRUE(vqtest::WaitFor([&] {
      // The comparison is exact. On the second call it also makes sure that "1234" has replaced
      // "bob" before the keys are sent.
      return vqtest::RunProgram({"/usr/bin/xclip", "-selection", "clipboard", "-o"}, "", {{"DISPLAY", server_.name()}})
                 .out == text;
    })) << "the clipboard never held "
        << text;
    hands_.Click(dialog, field);
    hands_.Key("ctrl+v");
  };
  hands_.Pick(dialog, "ssls/202", 1, 2);
  paste("spui/204", "bob");
  paste("sppi/206", "1234");
  hands_.Click(dialog, "dnui/210");
  hands_.Type("Budget Q3");
  hands_.Click(dialog, "prnt/1");
  ASSERT_EQ(pdehost.Wait(), 0);

  const auto script = dir_.path() / "paste.script.json";
  // The same journey as above, step for step: item 2 of ssls/202, two pastes, the typed name and
  // print. A step changed in one must be changed in the other, or the tickets differ.
  std::ofstream(script) << R"([{"pick": "ssls/202", "item": 2}, {"paste": "spui/204", "text": "bob"},
    {"paste": "sppi/206", "text": "1234"}, {"type": "dnui/210", "text": "Budget Q3"}, {"print": true}])";
  EXPECT_EQ(Timeless(ReadJSON(result())["ticket"]), Timeless(Scripted(script.string())["ticket"]));
}

TEST_F(DesktopJourneyTest, CancelPrintsNothing) {
  const WindowView& dialog = ModelWindow("Print / printtype");
  struct Case {
    const char* how;
    std::function<void()> cancel;
  };
  // The ways out share one store and one result file, and each is tried after a user ID was typed,
  // so there is something to throw away.
  const Case cases[] = {
      {"the Cancel button", [&] { hands_.Click(dialog, "cncl/2"); }},
      {"Escape",
       [&] {
         // No window manager hands out the focus on this server, so the pointer must be in the
         // dialog for Escape to reach it.
         hands_.PointInto(dialog);
         hands_.Key("Escape");
       }},
      {"the close box", [&] { server_.PressCloseBox(dialog.bounds); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Child pdehost = StartDialog();
    ExpectShown(dialog);
    hands_.Pick(dialog, "ssls/202", 1, 2);
    hands_.Click(dialog, "spui/204");
    hands_.Type("alice");
    c.cancel();
    // Also keeps the rounds apart: without the wait, the file read next could be the one the round
    // before wrote.
    ASSERT_EQ(pdehost.Wait(), 1);
    const json person = ReadJSON(result());
    EXPECT_FALSE(person["printed"].get<bool>());
    EXPECT_TRUE(person["ticket"].empty());
    // The next round's dialog opens at the same place, so ExpectShown would be met by this one if
    // it were still on the screen.
    ExpectGone(dialog);
  }
}

TEST_F(DesktopJourneyTest, HelpOpensItsPageWithTheDesktopsViewer) {
  const WindowView& dialog = ModelWindow("Print / printtype");
  // A viewer of the test's own, first on the path: it notes what it was asked to show.
  const auto bin = dir_.path() / "bin", asked = dir_.path() / "asked", errors = dir_.path() / "stderr";
  std::filesystem::create_directories(bin);
  struct Case {
    const char* viewer;
    int exitStatus;
    bool said;  // whether pdehost tells the user that nothing showed the page
  };
  for (const Case& c : {Case{"shows the page", 0, false}, Case{"has no program for it", 3, true}}) {
    SCOPED_TRACE(c.viewer);
    // The marker from the round before would satisfy the wait below at once, before this round's
    // viewer had run.
    std::filesystem::remove(asked);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << asked.string() << ".tmp'\nmv '"
                                    << asked.string() << ".tmp' '" << asked.string() << "'\nexit " << c.exitStatus
                                    << "\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms(0755));
    // Started here and not by StartDialog, because this run needs its own PATH, with bin in front,
    // and its stderr in a file.
    Child pdehost({std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--gui", "--store", (dir_.path() / "store").string(),
                   "--out", result().string()},
                  server_.DesktopEnvironment({{"PATH", bin.string() + ":" + std::getenv("PATH")}}), "",
                  errors.string());
    ASSERT_TRUE(pdehost.started());
    ExpectShown(dialog);
    hands_.Click(dialog, "hpbn/301");
    ASSERT_TRUE(vqtest::WaitFor([&] { return std::filesystem::exists(asked); })) << "the viewer was not started";
    std::ifstream noted(asked);
    std::string count, page;
    std::getline(noted, count);
    std::getline(noted, page);
    EXPECT_EQ(count, "1");  // the page's path as one argument, whatever it holds
    EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
    EXPECT_EQ(std::filesystem::path(page).extension(), ".htm");
    const std::string line = "no program on this desktop showed the help page " + page;
    // Opens and reads the file from its start on each call, as pdehost may still be adding to it
    // while the test polls.
    auto said = [&] {
      std::ifstream err(errors);
      return std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    };
    // A failed viewer is said, on stderr and in a message window over the dialog, which stays
    // open; one that showed the page says nothing.
    if (c.said) {
      EXPECT_TRUE(vqtest::WaitFor([&] { return said().find(line) != std::string::npos; })) << said();
      std::optional<vqtest::TopWindow> message;
      ASSERT_TRUE(vqtest::WaitFor([&] {
        // The message window bears the dialog's title, so the two are told apart by their top left
        // corners: a window is passed over only if both left and top match the dialog's.
        for (const vqtest::TopWindow& w : server_.Windows())
          if (w.name == dialog.title && !(w.bounds.left == dialog.bounds.left && w.bounds.top == dialog.bounds.top))
            message = w;
        return message.has_value();
      })) << "no message window";
      hands_.Xdotool({"mousemove", std::to_string((message->bounds.left + message->bounds.right) / 2),
                      std::to_string((message->bounds.top + message->bounds.bottom) / 2)});
      // A key that comes before the pointer's window has the focus is lost: pressed again until
      // the window goes.
      ASSERT_TRUE(vqtest::WaitFor([&] {
        hands_.Key("Return");
        return vqtest::WaitFor([&] { return !server_.WindowAt(message->bounds).has_value(); },
                               std::chrono::milliseconds(500));
      })) << "OK by Return did not close the message window";
    }
    hands_.Click(dialog, "cncl/2");
    ASSERT_EQ(pdehost.Wait(), 1);
    // Silence can be checked only after pdehost has ended, when no more can be written to stderr.
    if (!c.said) {
      EXPECT_EQ(said().find(line), std::string::npos) << said();
    }
    bool recorded = false, told = false;
    const json person = ReadJSON(result());
    for (const json& event : person["events"]) {
      // The help event is expected in both rounds, whether or not the viewer succeeded; only the
      // message event depends on its exit status. An event without a text counts as an empty one.
      recorded |= event["event"] == "help";
      told |= event["event"] == "message" &&
              event.value("text", "").find("No program on this desktop can show the help page") != std::string::npos;
    }
    EXPECT_TRUE(recorded);
    EXPECT_EQ(told, c.said);
  }
}

}  // namespace
