// pdehost against damaged files and stores held by someone else: a clear refusal or a dialog that
// goes on without what it cannot have, never a hang or a silent wrong result.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PdehostRun.h"
#include "stores/StoreFiles.h"
#include "system/HostName.h"

namespace {

namespace fs = std::filesystem;

const std::string kSamplePPD = VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd";

// The PPD cut short in the two ways a broken download or copy leaves it.
TEST(TruncatedPPD, IsRefusedAsUnreadable) {
  ScratchDirectory work;
  const std::string ppd = ReadFileText(kSamplePPD);
  const std::string cutInQuote = work.path() + "/cut-in-quote.ppd";
  const std::size_t nick = ppd.find("*ShortNickName: \"");
  ASSERT_NE(nick, std::string::npos);
  WriteFileText(cutInQuote, ppd.substr(0, nick + 20));
  const std::string gzipped = work.path() + "/whole.ppd.gz";
  ASSERT_EQ(std::system(("gzip -c '" + kSamplePPD + "' > '" + gzipped + "'").c_str()), 0);
  const std::string compressed = ReadFileText(gzipped);
  const std::string cutGzip = work.path() + "/cut.ppd.gz";
  WriteFileText(cutGzip, compressed.substr(0, compressed.size() / 2));

  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {cutInQuote, "line 13: a quoted value is never closed (the file is cut short)"},
      {cutGzip, "the compressed file is cut short"},
  };
  for (const Case& c : cases) {
    const PdehostRun run =
        RunPdehost({"--store", work.path() + "/store", "--ppd", c.path, "--script", "-"}, R"([{"print": true}])");
    EXPECT_EQ(run.exitStatus, 2) << c.path;
    EXPECT_EQ(run.err, "pdehost: --ppd: " + c.path + ": " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
  // The whole compressed file still opens.
  const PdehostRun whole =
      RunPdehost({"--store", work.path() + "/store", "--ppd", gzipped, "--script", "-"}, R"([{"print": true}])");
  EXPECT_EQ(whole.exitStatus, 0) << whole.err;
}

// Every lock file of the stores held by another process (a stuck dialog, a backup tool): a dialog
// that cancels or prints ends after one bounded wait, and what was stored stays as it was.
TEST(StuckStores, ADialogEndsAfterABoundedWaitAndNothingStoredChanges) {
  ScratchDirectory work;
  const std::string store = work.path() + "/store";
  ::setenv("VQPDE_CREDENTIAL_BACKEND", "vault", 1);
  const PdehostRun first = RunPdehost(
      {"--store", store, "--script", "-"},
      R"([{"pick": "ssls/202", "item": 2}, {"type": "spui/204", "text": "alice"}, {"type": "sppi/206", "text": "1234"},
          {"print": true}])");
  ASSERT_EQ(first.exitStatus, 0) << first.err;

  std::vector<int> held;
  std::vector<std::pair<std::string, std::string>> before;
  for (const auto& entry : fs::recursive_directory_iterator(store)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    if (entry.path().extension() == ".lock") {
      const int fd = ::open(path.c_str(), O_RDWR);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::flock(fd, LOCK_EX), 0);
      held.push_back(fd);
    } else {
      before.emplace_back(path, ReadFileText(path));
    }
  }
  ASSERT_GE(held.size(), 2u) << "the preferences' and the vault's";

  for (const char* script : {R"([{"cancel": true}])", R"([{"type": "spui/204", "text": "x"}, {"print": true}])"}) {
    const auto started = std::chrono::steady_clock::now();
    const PdehostRun run = RunPdehost({"--store", store, "--script", "-"}, script);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == 1) << script << ": " << run.err;
    EXPECT_LT(took, std::chrono::seconds(20)) << script;
  }
  for (int fd : held) ::close(fd);
  ::unsetenv("VQPDE_CREDENTIAL_BACKEND");
  for (const auto& [path, text] : before) EXPECT_EQ(ReadFileText(path), text) << path;

  // With the locks free again, the remembered values are all there.
  const PdehostRun after = RunPdehost({"--store", store, "--script", "-"}, R"([{"print": true}])");
  EXPECT_EQ(after.exitStatus, 0) << after.err;
  EXPECT_NE(after.out.find("\"value\":\"alice\""), std::string::npos) << after.out;
}

// A bundle whose Info.plist holds a text with a NUL, or nests deeper than any real one: pdehost
// names the file and stops, instead of aborting inside the property-list library.
TEST(HostileBundle, InfoPlistIsNamedAndRefused) {
  ScratchDirectory work;
  std::string deep;
  for (int i = 0; i < 50000; ++i) deep += "<array>";
  for (int i = 0; i < 50000; ++i) deep += "</array>";
  struct Case {
    const char* name;
    std::string body;
    const char* why;
  } cases[] = {
      {"nul", std::string("<dict><key>CFBundleIdentifier</key><string>a\0b</string></dict>", 62),
       "property list holds a text with a NUL character"},
      {"deep", deep, "property list nested deeper than 512 levels"},
  };
  for (const Case& c : cases) {
    const fs::path bundle = fs::path(work.path()) / (std::string(c.name) + ".bundle");
    fs::create_directories(bundle / "Contents");
    const std::string info = (bundle / "Contents/Info.plist").string();
    WriteFileText(info, "<?xml version=\"1.0\"?><plist version=\"1.0\">" + c.body + "</plist>");
    const PdehostRun run = RunPdehost({"--store", work.path() + "/store", "--bundle", bundle.string()});
    EXPECT_EQ(run.exitStatus, 2) << c.name << ": " << run.failure;
    EXPECT_EQ(run.err, "pdehost: --bundle: cannot load " + bundle.string() + ": " + info + ": " + c.why + "\n");
  }
  // An Info.plist that is an endless device is not read at all.
  const fs::path endless = fs::path(work.path()) / "endless.bundle";
  fs::create_directories(endless / "Contents");
  fs::create_symlink("/dev/zero", endless / "Contents/Info.plist");
  const PdehostRun run = RunPdehost({"--store", work.path() + "/store", "--bundle", endless.string()});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err, "pdehost: --bundle: cannot load " + endless.string() + ": " +
                         (endless / "Contents/Info.plist").string() + ": not a regular file\n");
}

// Remembered values from an older file or a hand edit that their controls would not take: each
// takes its control's default instead of reaching the ticket, also where the field is disabled.
TEST(RememberedValues, ThoseTheirControlRefusesTakeTheDefault) {
  std::string host;
  ASSERT_TRUE(SystemGetHostName(host));
  struct Case {
    const char* reference;  // the preference key after the printer's ID
    const char* stored;
    const char* ticketKey;
    const char* ticketValue;  // what the ticket holds: the control's default
  } cases[] = {
      {"PrintTypeReference", "99", "PrintTypeTicketKey", "1"},
      {"PrintTypeReference", "0", "PrintTypeTicketKey", "1"},
      {"DocumentNameTypeReference", "2x", "DocumentNameTypeTicketKey", "2"},
      {"PrintTypeUserNameReference", "abcdefghijklmnopqrstuvwxyz", "PrintTypeUserNameTicketKey", ""},
      {"DocumentNameReference", "a&#9;b&#10;c", "DocumentNameTicketKey", ""},
      // Passwords kept in the preferences by an older version, with nothing in the vault.
      {"PrintTypePasswordReference", "1234567890123", "PrintTypePasswordTicketKey", ""},
      {"PrintTypePasswordReference", "12ab", "PrintTypePasswordTicketKey", ""},
      // What the controls do take still comes back.
      {"PrintTypeUserNameReference", "bob", "PrintTypeUserNameTicketKey", "bob"},
      {"DocumentNameTypeReference", "1", "DocumentNameTypeTicketKey", "1"},
  };
  ::setenv("VQPDE_CREDENTIAL_BACKEND", "vault", 1);
  for (const Case& c : cases) {
    ScratchDirectory work;
    const std::string store = work.path() + "/store";
    const fs::path file = fs::path(store) / "current-user/preferences/ByHost" /
                          (".GlobalPreferences." + StoreFileNameComponent(host) + ".plist");
    fs::create_directories(file.parent_path());
    WriteFileText(file.string(), std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>") +
                                     "<key>VQZ_Officecom.corvane.mrt.printsettings." + c.reference + "</key><string>" +
                                     c.stored + "</string></dict></plist>");
    const PdehostRun run = RunPdehost({"--store", store, "--script", "-"}, R"([{"print": true}])");
    ASSERT_EQ(run.exitStatus, 0) << c.reference << " = " << c.stored << ": " << run.err;
    EXPECT_NE(run.out.find(std::string("{\"key\":\"com.corvane.mrt.printsettings.") + c.ticketKey + "\",\"value\":\"" +
                           c.ticketValue + "\"}"),
              std::string::npos)
        << c.reference << " = " << c.stored << "\n"
        << run.out;
  }
  ::unsetenv("VQPDE_CREDENTIAL_BACKEND");
}

// A print-type definition that holds no controls: the pane cannot be seen or used, so it stays out
// of the dialog with its reason, and its Print hook does not keep the other pane from printing.
TEST(EmptyDefinition, LeavesThePaneOutAndPrintsWithTheOther) {
  ScratchDirectory work;
  const fs::path bundle = fs::path(work.path()) / "VQPDE.plugin";
  fs::copy(VQPDE_BUNDLE_DIR, bundle, fs::copy_options::recursive);
  WriteFileText((bundle / "Contents/Resources/VQPrintType_Printer00.nib").string(),
                "<nib><window name=\"Window\" title=\"Print Type\" width=\"480\" height=\"270\"/></nib>\n");
  const PdehostRun run = RunPdehost({"--store", work.path() + "/store", "--bundle", bundle.string(), "--script", "-"},
                                    R"([{"print": true}])");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("{\"event\":\"unavailable\",\"pane\":\"printtype\",\"why\":\"Initialize failed (-9530): "
                         "the bundle has no usable resource set \\\"Printer00-Standard\\\""),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("\"message\""), std::string::npos) << "no message about a pane the user cannot see";
}

// A child process with its standard output on a pipe; the first line it writes is kept.
struct Child {
  pid_t pid = -1;
  std::string firstLine;
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

void Start(Child& child, const std::vector<std::string>& argv, bool readLine) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  child.pid = ::fork();
  ASSERT_GE(child.pid, 0);
  if (child.pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (readLine) {
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') child.firstLine += c;
  }
  ::close(out[0]);
}

// A Secret Service that answers the probe but not the real calls (a keyring waiting on its unlock
// prompt): the dialog pays one bounded wait, not a D-Bus timeout per call, and still prints.
TEST(StuckSecretService, EveryCallIsBounded) {
  ScratchDirectory work;
  Child bus;
  Start(bus, {"dbus-daemon", "--session", "--nofork", "--print-address=1"}, true);
  ASSERT_FALSE(bus.firstLine.empty()) << "dbus-daemon gave no address";
  const std::string ready = work.path() + "/ready";
  const char* outer = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string sessionBus = outer ? outer : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.firstLine.c_str(), 1);
  Child service;
  Start(service, {VQPDE_SILENT_SECRET_SERVICE, ready}, false);
  for (int i = 0; i < 100 && !fs::exists(ready); ++i) ::usleep(50000);
  ASSERT_TRUE(fs::exists(ready)) << "the silent service did not come up";

  // Chosen outright or found by the automatic choice, the service stays the store: nothing moves
  // to the vault halfway through a dialog.
  for (const char* backend : {"secret-service", "automatic"}) {
    ::setenv("VQPDE_CREDENTIAL_BACKEND", backend, 1);
    const std::string store = work.path() + "/" + backend;
    const auto started = std::chrono::steady_clock::now();
    const PdehostRun run = RunPdehost(
        {"--store", store, "--script", "-"},
        R"([{"pick": "ssls/202", "item": 2}, {"type": "spui/204", "text": "alice"}, {"type": "sppi/206", "text": "1234"},
            {"print": true}])");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.exitStatus, 0) << backend << ": " << run.err;
    EXPECT_LT(took, std::chrono::seconds(12)) << backend << ": two D-Bus timeouts would take 50 s";
    EXPECT_FALSE(fs::exists(store + "/current-user/credentials")) << backend;
  }
  ::unsetenv("VQPDE_CREDENTIAL_BACKEND");
  if (outer)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
