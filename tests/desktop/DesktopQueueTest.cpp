// The desktop entry's command, pdehost --gui --queue "" FILE, on a private CUPS server with two
// queues whose PPD has the panes: the person picks the queue in a window, then prints to it.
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

TEST(DesktopQueueTest, OfSeveralQueuesWithThePanesThePersonPicksOne) {
  if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  vqtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.failure().empty()) << cupsd.failure();
  const std::string ppd = std::string(VQPDE_SOURCE_DIR) + "/samples/VQZOffice.ppd";
  for (const char* queue : {"First", "Second"}) ASSERT_EQ(cupsd.AddQueue(queue, ppd), "");
  ASSERT_EQ(cupsd.AddQueue("Raw"), "");  // no PPD: not offered

  vqtest::PrivateXServer server;
  ASSERT_TRUE(server.running());
  vqtest::Hands hands(server);
  vqtest::TempDir dir("desktop-queue");
  const auto document = dir.path() / "memo.txt";
  std::ofstream(document) << "A memo.\n";
  std::map<std::string, std::string> env;
  for (const auto& [name, value] : cupsd.ClientEnvironment()) env[name] = value;
  vqtest::Child pdehost(
      {std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--gui", "--store", (dir.path() / "store").string(), "--out",
       (dir.path() / "result.json").string(), "--queue", "", document.string()},
      server.DesktopEnvironment(env));

  std::optional<vqtest::TopWindow> chooser;
  ASSERT_TRUE(vqtest::WaitFor([&] {
    for (const vqtest::TopWindow& w : server.Windows())
      if (w.name == "Print with vqpde") chooser = w;
    return chooser.has_value();
  })) << "no queue chooser";
  hands.Xdotool({"mousemove", std::to_string((chooser->bounds.left + chooser->bounds.right) / 2),
                 std::to_string((chooser->bounds.top + chooser->bounds.bottom) / 2)});
  hands.Xdotool({"key", "--delay", "100", "Down", "alt+p"});  // the second queue, then Print

  const auto windows = vqtest::TourWindows(vqtest::kWindowTour);
  const WindowView& dialog = windows.at("Print / printtype");
  ASSERT_TRUE(vqtest::WaitFor([&] { return server.WindowAt(dialog.bounds).has_value(); })) << "no dialog";
  hands.Click(dialog, "prnt/1");
  ASSERT_EQ(pdehost.Wait(), 0);
  std::ifstream in(dir.path() / "result.json");
  const json result = json::parse(in, nullptr, false);
  EXPECT_EQ(result["printer"], "Second");
  EXPECT_EQ(result["job"]["queue"], "Second");
}

// A server that names as its only and default queue something no queue can be called: pdehost
// refuses it as it refuses such a --queue, in one printable line, before any window opens.
TEST(DesktopQueueTest, ADefaultQueueWithABadNameIsRefusedBeforeTheDialog) {
  vqtest::PrivateXServer server;
  ASSERT_TRUE(server.running());
  vqtest::TempDir dir("desktop-bad-default");
  const auto document = dir.path() / "memo.txt";
  std::ofstream(document) << "A memo.\n";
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
    vqtest::Child pdehost({std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--gui", "--store",
                           (dir.path() / "store").string(), "--queue", "", document.string()},
                          server.DesktopEnvironment({{"CUPS_SERVER", cups.server()},
                                                     {"CUPS_SERVERROOT", (dir.path() / "client").string()},
                                                     {"HOME", (dir.path() / "home").string()},
                                                     {"XDG_CACHE_HOME", (dir.path() / "cache").string()}}),
                          "", err.string());
    EXPECT_EQ(pdehost.Wait(), 3) << c.name;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "pdehost: the CUPS server on " + cups.server() + " names as its default queue: " + c.message + "\n")
        << c.name;
  }
}

}  // namespace
