// pdehost --gui with a queue of a private CUPS server: the desktop entry's command (--queue ""
// FILE), where the person picks the queue in a window, and a named queue that refuses the job or
// whose PPD has no panes.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Desktop.h"
#include "support/DialogTour.h"
#include "support/FakeIppServer.h"
#include "support/PrivateCupsd.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// Gives each test its own CUPS server, X server and memo to print. A test adds its queues, starts
// pdehost with Start, finds windows by title with Shown or by the model's place with Dialog, and
// drives them with KeysInto or clicks. It reads Result only after waiting for pdehost to end.
class DesktopQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here, before emplace, means that no server is started on a machine that cannot run
    // one, and googletest then leaves out the test's body.
    if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    cupsd_.emplace();
    ASSERT_TRUE(cupsd_->failure().empty()) << cupsd_->failure();
    ASSERT_TRUE(server_.running());
    std::ofstream(document()) << "A memo.\n";
  }

  std::filesystem::path document() const { return dir_.path() / "memo.txt"; }
  std::filesystem::path result() const { return dir_.path() / "result.json"; }
  // An empty queue name is passed on as an empty argument, which makes pdehost offer the chooser.
  // The client environment points it at the private server, so the machine's own queues stay out
  // of the test.
  vqtest::Child Start(const std::string& queue) {
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : cupsd_->ClientEnvironment()) env[name] = value;
    vqtest::Child pdehost(
        {std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--gui", "--store", (dir_.path() / "store").string(), "--out",
         result().string(), "--queue", queue, document().string()},
        server_.DesktopEnvironment(env));
    EXPECT_TRUE(pdehost.started());
    return pdehost;
  }
  // The shown window with this title that is not at `except`.
  std::optional<vqtest::TopWindow> Shown(const std::string& title, const Rect& except = {}) {
    // Stays empty if the time runs out. That is recorded as a failure but does not stop the test,
    // so callers assert on the result before using it. Of several matches in one look, the last is
    // kept.
    std::optional<vqtest::TopWindow> found;
    EXPECT_TRUE(vqtest::WaitFor([&] {
      for (const vqtest::TopWindow& w : server_.Windows())
        if (w.name == title && !(w.bounds.left == except.left && w.bounds.top == except.top)) found = w;
      return found.has_value();
    })) << "no window \""
        << title << "\"";
    return found;
  }
  // Keys go to the window under the pointer, as no window manager hands out the focus.
  void KeysInto(const vqtest::TopWindow& window, const std::vector<std::string>& keys) {
    hands_.Xdotool({"mousemove", std::to_string((window.bounds.left + window.bounds.right) / 2),
                    std::to_string((window.bounds.top + window.bounds.bottom) / 2)});
    // The 100 ms between keys gives the window time to act on one before the next: Return must
    // find the selection that Down has moved.
    std::vector<std::string> args = {"key", "--delay", "100"};
    args.insert(args.end(), keys.begin(), keys.end());
    hands_.Xdotool(args);
  }
  json Result() const {
    std::ifstream in(result());
    // With exceptions turned off, a missing or broken file gives a discarded value instead of a
    // throw.
    return json::parse(in, nullptr, false);
  }
  // The static is shared by all tests of the class, so the tour is made once and the reference
  // stays valid.
  const WindowView& Dialog() {
    static const auto windows = vqtest::TourWindows(vqtest::kWindowTour);
    return windows.at("Print / printtype");
  }

  // Optional so that it can be built in SetUp, after the check that a private server can run at
  // all.
  std::optional<vqtest::PrivateCupsd> cupsd_;
  vqtest::PrivateXServer server_;
  vqtest::Hands hands_{server_};
  vqtest::TempDir dir_{"desktop-queue"};
  const std::string ppd_ = std::string(VQPDE_SOURCE_DIR) + "/samples/VQZOffice.ppd";
};

TEST_F(DesktopQueueTest, OfSeveralQueuesWithThePanesThePersonPicksOneAndReturnPrints) {
  for (const char* queue : {"First", "Second"}) ASSERT_EQ(cupsd_->AddQueue(queue, ppd_), "");
  ASSERT_EQ(cupsd_->AddQueue("Raw"), "");  // no PPD: not offered
  struct Case {
    std::vector<std::string> keys;
    int exitStatus;
    const char* printer;  // null: nothing printed
  };
  // Down and Return choose Second, the queue after First, and the dialog follows. Escape ends
  // pdehost at the chooser with status 1, so no dialog is waited for.
  for (const Case& c : {Case{{"Down", "Return"}, 0, "Second"}, Case{{"Escape"}, 1, nullptr}}) {
    SCOPED_TRACE(c.keys.back());
    vqtest::Child pdehost = Start("");
    const auto chooser = Shown("Print “memo.txt”");
    ASSERT_TRUE(chooser);
    KeysInto(*chooser, c.keys);
    if (c.printer) {
      ASSERT_TRUE(vqtest::WaitFor([&] { return server_.WindowAt(Dialog().bounds).has_value(); })) << "no dialog";
      hands_.Click(Dialog(), "prnt/1");
    }
    ASSERT_EQ(pdehost.Wait(), c.exitStatus);
    // The cancelled round must not read the result: the file there may still be the one the
    // printed round wrote.
    if (!c.printer) continue;
    const json printed = Result();
    EXPECT_EQ(printed["printer"], c.printer);
    EXPECT_EQ(printed["job"]["queue"], c.printer);
  }
}

TEST_F(DesktopQueueTest, AJobTheServerRefusesIsSaidInAWindowAndTheDialogStaysOpen) {
  ASSERT_EQ(cupsd_->AddQueue("Refuser", ppd_), "");
  // The queue stays known to the server and only stops taking jobs, so the dialog opens as usual
  // and the refusal comes at Print.
  ASSERT_EQ(cupsd_->Administrator({"/usr/sbin/cupsreject", "-r", "Toner being replaced", "Refuser"}).exitStatus, 0);
  vqtest::Child pdehost = Start("Refuser");
  const std::string title = "Print “memo.txt” on Refuser";
  ASSERT_TRUE(vqtest::WaitFor([&] { return server_.WindowAt(Dialog().bounds).has_value(); })) << "no dialog";
  hands_.Click(Dialog(), "prnt/1");
  // The message has the same title as the dialog, so the dialog's bounds are passed as the place
  // to leave out.
  const auto message = Shown(title, Dialog().bounds);
  ASSERT_TRUE(message);
  EXPECT_LE(message->bounds.right - message->bounds.left, 480);
  KeysInto(*message, {"Return"});
  // The message has to go before Cancel is clicked, as it may lie over the dialog's buttons.
  ASSERT_TRUE(vqtest::WaitFor([&] { return !server_.WindowAt(message->bounds).has_value(); })) << "the message stayed";
  EXPECT_FALSE(pdehost.Exited().has_value()) << "the dialog ended with the refusal";
  EXPECT_TRUE(server_.WindowAt(Dialog().bounds).has_value());
  hands_.Click(Dialog(), "cncl/2");
  ASSERT_EQ(pdehost.Wait(), 1);

  const json person = Result();
  EXPECT_FALSE(person["printed"].get<bool>());
  // Passes whether the job is left out of the result or written as null.
  EXPECT_FALSE(person.contains("job") && !person["job"].is_null());
  std::string said;
  for (const json& event : person["events"])
    if (event["event"] == "message") said = event.value("text", "");
  EXPECT_NE(said.find("The job was not printed"), std::string::npos) << said;
  EXPECT_NE(said.find("Refuser"), std::string::npos) << said;
  EXPECT_NE(said.find("not accepting"), std::string::npos) << said;
}

TEST_F(DesktopQueueTest, APrinterWithoutPanesPrintsAPlainJob) {
  ASSERT_EQ(cupsd_->AddQueue("Plain", std::string(VQPDE_TEST_DATA) + "/ppd/panes/NoResourceSet.ppd"), "");
  vqtest::Child pdehost = Start("Plain");
  // Found by title, not by the model's bounds, which belong to the dialog with panes.
  const auto dialog = Shown("Print “memo.txt” on Plain");
  ASSERT_TRUE(dialog);
  KeysInto(*dialog, {"Return"});
  ASSERT_EQ(pdehost.Wait(), 0);
  const json printed = Result();
  EXPECT_TRUE(printed["printed"].get<bool>());
  EXPECT_TRUE(printed["ticket"].empty());
  // Asserted, as the id read next means something only if a job was made. That id is then looked
  // up on the server itself, so pdehost's word alone is not enough.
  ASSERT_EQ(printed["job"]["queue"], "Plain");
  EXPECT_TRUE(cupsd_->WaitForJob(printed["job"]["id"].get<int>()));
}

// What ends pdehost before the dialog opens is said in a window too, for someone who started it
// from the desktop; the exit status stays the documented one.
TEST_F(DesktopQueueTest, AQueueTheServerDoesNotKnowIsSaidInAWindow) {
  // SetUp adds no queues, so any name is unknown to this server.
  vqtest::Child pdehost = Start("Nowhere");
  const auto message = Shown("Print");
  ASSERT_TRUE(message);
  KeysInto(*message, {"Return"});
  // Status 3 sets this apart from a dialog the person cancelled, which gives 1. No result file is
  // written either, as no dialog ever ran.
  ASSERT_EQ(pdehost.Wait(), 3);
  EXPECT_FALSE(std::filesystem::exists(result()));
}

// A server that names as its only and default queue something no queue can be called: pdehost
// refuses it as it refuses such a --queue, in one printable line and in a message window, before
// the dialog opens.
TEST(DesktopDefaultQueueTest, ADefaultQueueWithABadNameIsRefused) {
  vqtest::PrivateXServer server;
  ASSERT_TRUE(server.running());
  vqtest::Hands hands(server);
  vqtest::TempDir dir("desktop-bad-default");
  const auto document = dir.path() / "memo.txt";
  std::ofstream(document) << "A memo.\n";
  // Each message shows the bad bytes as printable text: the escape byte 1B comes out as the four
  // characters \x1B. The last name ends in E9, which in UTF-8 must be followed by two more bytes,
  // so it fails as an encoding before its characters are judged.
  const struct Case {
    const char* name;
    std::string queue, message;
  } cases[] = {
      {"escape sequence", "\x1B[31mred",
       "\"\\x1B[31mred\" is not a valid queue name (no blanks, control characters, / \\ ? ' \" #)"},
      {"path", "../../etc", "\"../../etc\" is not a valid queue name (no blanks, control characters, / \\ ? ' \" #)"},
      {"invalid UTF-8", "caf\xE9", "\"caf\\xE9\" is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    // The same single printer is the answer to whatever is asked, so it is both the only queue and
    // the default one. The handler holds c by reference and must not outlive this round.
    vqtest::FakeIppServer cups([&](const vqtest::FakeRequest& r) {
      vqtest::FakeReply reply;
      reply.bytes = vqtest::FakeIppServer::IppAnswer(r, IPP_STATUS_OK, [&](ipp_t* ipp) {
        ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, c.queue.c_str());
        ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr, "ipp://localhost/printers/x");
        ippAddInteger(ipp, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
      });
      return reply;
    });
    const auto err = dir.path() / "err.txt";
    // Besides the server, the client's configuration, home and cache directories are moved into
    // the test's own, so no default queue set by the user running the test can take the place of
    // the bad one.
    vqtest::Child pdehost({std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--gui", "--store",
                           (dir.path() / "store").string(), "--queue", "", document.string()},
                          server.DesktopEnvironment({{"CUPS_SERVER", cups.server()},
                                                     {"CUPS_SERVERROOT", (dir.path() / "client").string()},
                                                     {"HOME", (dir.path() / "home").string()},
                                                     {"XDG_CACHE_HOME", (dir.path() / "cache").string()}}),
                          "", err.string());
    std::optional<vqtest::TopWindow> message;
    ASSERT_TRUE(vqtest::WaitFor([&] {
      for (const vqtest::TopWindow& w : server.Windows())
        if (w.name == "Print") message = w;
      return message.has_value();
    })) << c.name
        << ": no message window";
    // Keys go to the window under the pointer.
    hands.Xdotool({"mousemove", std::to_string((message->bounds.left + message->bounds.right) / 2),
                   std::to_string((message->bounds.top + message->bounds.bottom) / 2)});
    hands.Xdotool({"key", "Return"});
    // Waiting first means that stderr is complete when it is read.
    EXPECT_EQ(pdehost.Wait(), 3) << c.name;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    // The whole of stderr is compared, not searched, so a second line or a raw control byte would
    // fail the test.
    EXPECT_EQ(text.str(),
              "pdehost: the CUPS server on " + cups.server() + " names as its default queue: " + c.message + "\n")
        << c.name;
  }
}

}  // namespace
