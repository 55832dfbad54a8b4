// Jobs printed from any program to a vqpde queue of a real cupsd of the test's own: the backend
// holds a job that lacks the panes' entries, pdehost --job gives them and lets it go on, or
// cancels it; other accounts can neither answer a job nor read its private entries; vqpde-queue
// makes a queue ask, and undoes that without a trace.
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PdehostRun.h"
#include "support/CupsdSuite.h"
#include "support/LocalAccount.h"
#include "support/PrivateCupsd.h"
#include "support/StagedInstall.h"

namespace {

using nlohmann::json;
using vqtest::IppMessage;
using vqtest::JobState;
using vqtest::JobString;
using vqtest::PrivateCupsd;

const std::string kSamples = VQPDE_SOURCE_DIR "/samples";
const std::string kQueueTool = VQPDE_BINARY_DIR "/sbin/vqpde-queue";
const std::string kBackend = VQPDE_BINARY_DIR "/lib/cups/backend/vqpde";
constexpr const char* kQueue = "Office";
const std::string kEntryPrefix = "com.corvane.mrt.printsettings.";

// The pane entries among a job's attributes, by name.
std::set<std::string> EntriesOf(ipp_t* job) {
  // A set, because callers ask which entries a job carries and not in what order. An empty one
  // means that the job still lacks the details.
  std::set<std::string> names;
  // CUPS puts nameless separators between attribute groups, so the name is tested for null before
  // a string is made of it.
  for (ipp_attribute_t* a = ippFirstAttribute(job); a; a = ippNextAttribute(job))
    if (ippGetName(a) && std::string(ippGetName(a)).starts_with(kEntryPrefix)) names.insert(ippGetName(a));
  return names;
}

// Adds to the base's server a scratch directory, a document and the calls that print, wait and
// answer. Tests that change a queue do so on queues they add themselves (Floor, Raw, ToFile);
// Office stays as Prepare left it.
class HeldJobs : public vqtest::CupsdSuite<HeldJobs> {
 public:
  // Returns an empty string on success and otherwise the first failure. The order counts: the
  // tool's setup needs the queue to exist, and a server without the backend refuses the new
  // device, as the last part of the queue tool's error test shows.
  static std::string Prepare(PrivateCupsd& server) {
    // CUPS runs a backend as root when its file gives group and others no rights, so the mode 0700
    // decides under which account it runs.
    std::string failure = server.InstallBackend(kBackend, "vqpde", 0700);
    if (failure.empty()) failure = server.AddQueue(kQueue, kSamples + "/VQZOffice.ppd");
    if (!failure.empty()) return failure;
    const vqtest::ProgramRun setup = server.Administrator({kQueueTool, "setup", kQueue});
    return setup.exitStatus == 0 ? "" : "vqpde-queue setup: " + setup.err + setup.failure;
  }

 protected:
  void SetUp() override {
    CupsdSuite::SetUp();
    // Leaves early when the base has no server to offer, so nothing is prepared for a test that
    // will not run.
    if (!Ready()) return;
    // Opened to all because some tests run lp and pdehost as other accounts, which have to get
    // through this directory to the document.
    std::filesystem::permissions(work_.path(), std::filesystem::perms::all);
    WriteFileText(document_, "a letter printed with lp\n");
    // Set after the text is written. The result is mode 0404: the owner and accounts outside the
    // file's group can read it, and that is enough for the accounts the tests create.
    std::filesystem::permissions(document_, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
  }

  // The environment of a client of the test server: through its TCP port (as a server elsewhere
  // is reached) or its socket.
  std::vector<std::pair<std::string, std::string>> Client(bool socket = false) const {
    auto env = socket ? server_->AdministratorEnvironment() : server_->ClientEnvironment();
    // Temporary files go to the scratch directory, which any account may write to, and disappear
    // with it.
    env.emplace_back("TMPDIR", work_.path());
    return env;
  }

  // lp -d QUEUE FILE; the job's ID, or 0.
  int Lp(const std::vector<std::string>& extra = {}, const std::function<bool()>& as = {}, bool socket = false) {
    // Extra options go between the queue and the file name. An empty function for as leaves the
    // account as it is; a given one is handed on to RunProgram to change it.
    std::vector<std::string> argv = {"/usr/bin/lp", "-d", kQueue};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(document_);
    const vqtest::ProgramRun run = vqtest::RunProgram(argv, "", Client(socket), as);
    std::smatch id;
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Takes the number from the request ID lp prints, so "Office-12" gives 12. Without a match the
    // result is 0, which is no job's ID; callers either check for it or then wait in vain for a
    // state.
    if (!std::regex_search(run.out, id, std::regex(std::string(kQueue) + "-([0-9]+)"))) return 0;
    return std::stoi(id[1]);
  }

  // Waits for the job to reach the state; its attributes then, or null.
  IppMessage WaitForState(int id, int state) {
    // Asks every 20 ms for up to ten seconds, on the steady clock so that a change of the system
    // time neither shortens nor stretches the wait. The state has to match exactly: a job that has
    // moved past it is not accepted and runs into the time limit.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      IppMessage job = server_->JobAttributes(id);
      // Hands back the very answer in which the state was seen, so a caller reading other
      // attributes from it does not mix two moments.
      if (JobState(job.get()) == state) return job;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return IppMessage(nullptr, ippDelete);
  }

  // Another account (as) runs the installed pdehost, which it can reach wherever the build tree is.
  PdehostRun Answer(int id, const std::string& script, const std::function<bool()>& as = {}, bool socket = false,
                    const std::string& store = "") {
    // Without another account the pdehost of the build tree is used. An empty store stands for the
    // fixture's own; a test with other accounts passes a store that the account owns, since
    // pdehost saves values there.
    return vqtest::RunProgram({as ? Installed().Program("pdehost") : PdehostPath(), "--store",
                               store.empty() ? store_ : store, "--job", std::to_string(id), "--script", "-"},
                              script, Client(socket), as);
  }

  // What other accounts run: the build as installed, where any account may read it (the checkout
  // may sit in a directory only its owner can enter). Made once, by the first test that asks.
  static const vqtest::StagedInstall& Installed() {
    // A static of the function is built on the first call and lives until the process ends. The
    // check of failure() is repeated at each call, so every test that relies on a failed
    // installation reports it.
    static const vqtest::StagedInstall installed;
    EXPECT_EQ(installed.failure(), "");
    return installed;
  }

  // Has to stay the first of the three: members are initialised in the order they are declared,
  // and the two paths below are made from this one.
  ScratchDirectory work_;
  std::string document_ = work_.path() + "/letter.txt";
  // GoogleTest makes a new fixture for each test, so values remembered in one test do not turn up
  // in the prompts of another.
  std::string store_ = work_.path() + "/store";
};

// The same journey for a server on this computer (its socket) and one reached over the network.
TEST_F(HeldJobs, AJobFromLpWaitsAndGoesOnWithTheEntriesInTicketOrderAndTheWholeDocument) {
  for (const bool socket : {true, false}) {
    SCOPED_TRACE(socket ? "local socket" : "over TCP, as a server elsewhere");
    const int id = Lp({}, {}, socket);
    ASSERT_GT(id, 0);
    IppMessage held = WaitForState(id, IPP_JSTATE_HELD);
    ASSERT_TRUE(held) << "job " << id << " was not held";
    // The message shown with the held job has to name the exact command that answers it, since a
    // user who printed with lp has seen no dialog.
    EXPECT_NE(JobString(held.get(), "job-printer-state-message").find("pdehost --job " + std::to_string(id)),
              std::string::npos)
        << JobString(held.get(), "job-printer-state-message");
    EXPECT_EQ(server_->Recorded(id, "options"), "") << "the real backend ran for a job without the details";

    const PdehostRun run = Answer(id, SampleScript("secure-print.script.json"), {}, socket);
    ASSERT_EQ(run.exitStatus, 0) << run.failure << run.err;
    const json result = json::parse(run.out);
    EXPECT_EQ(result["printer"], kQueue);
    EXPECT_EQ(result["job"]["id"], id);

    IppMessage job = server_->WaitForJob(id);
    ASSERT_TRUE(job) << "job " << id << " did not end";
    EXPECT_EQ(JobState(job.get()), IPP_JSTATE_COMPLETED) << JobString(job.get(), "job-printer-state-message");
    // The whole document must come out after the wait, byte for byte, and not just the entries.
    EXPECT_EQ(server_->Recorded(id, "data"), ReadFileText(document_));
    const std::string options = server_->Recorded(id, "options");
    std::size_t previous = 0;
    // Keeps the loop below from passing on an empty or nearly empty ticket.
    ASSERT_GE(result["ticket"].size(), 10u);
    for (const auto& entry : result["ticket"]) {
      const std::string key = entry["key"], value = entry["value"];
      // A blank in front of both texts makes the key match as a whole word, the first one
      // included. With the options "a=1 b=2" the search for " b=" in " a=1 b=2" gives 4, and " a="
      // gives 0.
      const std::size_t at = (" " + options).find(" " + key + "=");
      ASSERT_NE(at, std::string::npos) << key << " in " << options;
      // Positions may not go back from one ticket entry to the next, which is how the order is
      // checked. Equality is allowed because the first key may stand at 0, where previous starts.
      EXPECT_GE(at, previous) << key << " comes too early in " << options;
      previous = at;
    }
  }
}

// A prompt for a held job remembers its values as any dialog for the queue does.
TEST_F(HeldJobs, TheNextJobsPromptOffersWhatTheLastOneWasGiven) {
  // Gives the store its values through an ordinary print from the dialog, with the same store that
  // the later prompt for a held job uses.
  const PdehostRun printed = RunPdehost({"--store", store_, "--queue", kQueue, "--script", "-", "--", document_},
                                        SampleScript("secure-print.script.json"), {}, Client());
  ASSERT_EQ(printed.exitStatus, 0) << printed.err;
  const int id = Lp();
  ASSERT_TRUE(WaitForState(id, IPP_JSTATE_HELD));
  // Print on what the dialog shows.
  ASSERT_EQ(Answer(id, SampleScript("print.script.json")).exitStatus, 0);
  ASSERT_TRUE(server_->WaitForJob(id));
  const std::string options = server_->Recorded(id, "options");
  // The second script only presses Print, so these values can have come from nowhere but the
  // store.
  EXPECT_NE(options.find(kEntryPrefix + "PrintTypeUserNameTicketKey=alice"), std::string::npos) << options;
  EXPECT_NE(options.find(kEntryPrefix + "PrintTypeTicketKey=2"), std::string::npos) << options;
}

TEST_F(HeldJobs, APdehostQueueJobDoesNotWaitCancelCancelsAndClosingLeavesTheJobHeld) {
  // Printed through the dialog, the job carries the entries and goes straight through.
  const PdehostRun printed = RunPdehost({"--store", store_, "--queue", kQueue, "--script", "-", "--", document_},
                                        SampleScript("secure-print.script.json"), {}, Client());
  ASSERT_EQ(printed.exitStatus, 0) << printed.err;
  const int direct = json::parse(printed.out)["job"]["id"].get<int>();
  IppMessage done = server_->WaitForJob(direct);
  ASSERT_TRUE(done);
  EXPECT_EQ(JobState(done.get()), IPP_JSTATE_COMPLETED) << JobString(done.get(), "job-printer-state-message");
  // The recorder behind the backend has noted options, which shows that the job reached the real
  // device.
  EXPECT_NE(server_->Recorded(direct, "options"), "");

  const int cancelled = Lp();
  ASSERT_TRUE(WaitForState(cancelled, IPP_JSTATE_HELD));
  const PdehostRun cancel = Answer(cancelled, SampleScript("cancel.script.json"));
  // Cancelling and closing both end with status 1; the difference lies in what becomes of the job,
  // which the following checks look at.
  EXPECT_EQ(cancel.exitStatus, 1) << cancel.err;
  EXPECT_TRUE(WaitForState(cancelled, IPP_JSTATE_CANCELED)) << "Cancel leaves the job cancelled";
  EXPECT_EQ(server_->Recorded(cancelled, "options"), "");

  // Closed, the prompt leaves the job to a later answer.
  const int waiting = Lp();
  ASSERT_TRUE(WaitForState(waiting, IPP_JSTATE_HELD));
  const PdehostRun closed = Answer(waiting, R"([{"close": true}])");
  EXPECT_EQ(closed.exitStatus, 1) << closed.err;
  // Read at once and not waited for, because the job is not supposed to move at all.
  IppMessage still = server_->JobAttributes(waiting);
  EXPECT_EQ(JobState(still.get()), IPP_JSTATE_HELD);
  EXPECT_TRUE(EntriesOf(still.get()).empty());
  // The same job is answered after the closed prompt, so closing must have left it fit for that.
  ASSERT_EQ(Answer(waiting, SampleScript("secure-print.script.json")).exitStatus, 0);
  IppMessage answered = server_->WaitForJob(waiting);
  ASSERT_TRUE(answered);
  EXPECT_EQ(JobState(answered.get()), IPP_JSTATE_COMPLETED);
}

TEST_F(HeldJobs, AJobThatWaitsForNothingIsRefusedInOneLineAndLeftAsItWas) {
  // Held by lp's own -H hold and already carrying one entry. It looks like a waiting job by its
  // state alone, so this tells whether pdehost also looks at the entries.
  const int held = Lp({"-H", "hold", "-o", kEntryPrefix + "PrintTypeTicketKey=1"});
  ASSERT_TRUE(WaitForState(held, IPP_JSTATE_HELD));
  // One entry is enough for the backend not to hold the job, so it runs to its end without an
  // answer.
  const int ended = Lp({"-o", kEntryPrefix + "JBAManageTypeListTicketKey=2"});
  ASSERT_TRUE(server_->WaitForJob(ended));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {"a job that carries the details", {"--job", std::to_string(held)}, "already carries"},
      {"a job that ended", {"--job", std::to_string(ended)}, "is not held"},
      {"no such job", {"--job", "99999"}, "no such job"},
      {"not a job ID", {"--job", "0"}, "positive"},
      {"with a queue as well", {"--job", std::to_string(held), "--queue", kQueue, document_}, "not with --queue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {"--store", store_, "--script", "-"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const PdehostRun run = RunPdehost(argv, SampleScript("secure-print.script.json"), {}, Client());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // Counting the newlines makes sure that the refusal is one line, which a search for the
    // expected words alone would not show.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
  IppMessage job = server_->JobAttributes(held);
  EXPECT_EQ(JobState(job.get()), IPP_JSTATE_HELD);
  // Exactly the entry given to lp, so none of the refused runs added anything from the secure
  // print script.
  EXPECT_EQ(EntriesOf(job.get()), std::set<std::string>{kEntryPrefix + "PrintTypeTicketKey"});
}

// What the server says of a queue that a change could touch: its device, its policy and its
// options, none of the times and counters that move by themselves.
std::map<std::string, std::string> QueueSnapshot(const PrivateCupsd& server, const std::string& queue) {
  // Turns the answer to a Get-Printer-Attributes request into text by name, so that two moments
  // can be compared with ==. A server that gives no attributes yields an empty map, which the test
  // of undo uses as a sign to ask again.
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               ("ipp://127.0.0.1:" + std::to_string(server.port()) + "/printers/" + queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  IppMessage response = server.Request(request);
  std::map<std::string, std::string> snapshot;
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
    if (!ippGetName(a)) continue;
    const std::string name = ippGetName(a);
    // Works on parts of names, so any attribute with "time" or "count" in it is left out. A new
    // attribute that changes by itself needs adding here, or the comparisons become unsteady.
    if (name.find("time") != std::string::npos || name.find("count") != std::string::npos ||
        name == "printer-state-message")
      continue;
    char value[4096];
    // Values longer than the buffer are cut, so the comparison covers their first 4095 bytes.
    ippAttributeString(a, value, sizeof value);
    snapshot[name] = value;
  }
  return snapshot;
}

TEST_F(HeldJobs, SetupTwiceChangesNothingMoreAndUndoLeavesTheQueueAsItWas) {
  // The queue gets a location, an error policy and a media default that differ from the usual
  // ones, so that a setup or undo that loses options shows up in the snapshots.
  ASSERT_EQ(server_->AddQueue(
                "Floor", kSamples + "/VQZOffice.ppd",
                {"-L", "Floor 2", "-o", "printer-error-policy=abort-job", "-o", "media-default=iso_a4_210x297mm"}),
            "");
  const std::filesystem::path conf = server_->dir() / "etc/cupsd.conf";
  const auto before = QueueSnapshot(*server_, "Floor");
  const std::string confBefore = vqtest::Slurp(conf);
  // Makes sure of the starting point: if the policy were already another one, the change by setup
  // and its return by undo would prove little.
  ASSERT_EQ(before.at("printer-op-policy"), "default");

  const vqtest::ProgramRun setup = server_->Administrator({kQueueTool, "setup", "Floor"});
  ASSERT_EQ(setup.exitStatus, 0) << setup.err;
  const auto set = QueueSnapshot(*server_, "Floor");
  // The old device stays inside the new one, behind "vqpde:". An original of "x:/y" becomes
  // "vqpde:x:/y", which still holds what undo needs to put back.
  EXPECT_EQ(set.at("device-uri"), "vqpde:" + before.at("device-uri"));
  EXPECT_EQ(set.at("printer-op-policy"), "vqpde");
  // Kept so that the second setup can be compared with the first, both in the file and in the
  // queue's attributes.
  const std::string confSet = vqtest::Slurp(conf);
  const vqtest::ProgramRun again = server_->Administrator({kQueueTool, "setup", "Floor"});
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_NE(again.out.find("already"), std::string::npos) << again.out;
  EXPECT_EQ(QueueSnapshot(*server_, "Floor"), set);
  EXPECT_EQ(vqtest::Slurp(conf), confSet);

  // Any user may ask.
  const vqtest::ProgramRun status =
      vqtest::RunProgram({Installed().AdministratorProgram("vqpde-queue"), "status"}, "", Client(),
                         [] { return setgid(65534) == 0 && setuid(65534) == 0; });
  EXPECT_EQ(status.exitStatus, 0) << status.err;
  EXPECT_NE(status.out.find("Floor: asks yes, protected yes, panes printtype, jba\n"), std::string::npos) << status.out;

  const vqtest::ProgramRun undo = server_->Administrator({kQueueTool, "undo", "Floor"});
  ASSERT_EQ(undo.exitStatus, 0) << undo.err;
  // The server may still be taking its configuration up again.
  std::map<std::string, std::string> after;
  // Up to 100 tries, 50 ms apart, so about five seconds. The assignment sits in the condition so
  // that the snapshot that ends the loop is the one compared below.
  for (int i = 0; i < 100 && (after = QueueSnapshot(*server_, "Floor")).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(after, before);
  // The configuration file has to be the same to the byte, so a leftover policy block or blank
  // line fails the test.
  EXPECT_EQ(vqtest::Slurp(conf), confBefore);
  const vqtest::ProgramRun undone = vqtest::RunProgram({kQueueTool, "status", "Floor"}, "", Client());
  EXPECT_EQ(undone.out, "Floor: asks no, protected no, panes printtype, jba\n");
  // Undo on a queue that no longer asks counts as success and changes nothing, just as a second
  // setup does.
  const vqtest::ProgramRun twice = server_->Administrator({kQueueTool, "undo", "Floor"});
  EXPECT_EQ(twice.exitStatus, 0) << twice.err;
  EXPECT_EQ(vqtest::Slurp(conf), confBefore);
}

TEST_F(HeldJobs, TheQueueToolsErrorsAreOneLineWithStatus2ForBadUseAnd3ForTheServer) {
  // Added without a PPD, so there is nothing that could enable a pane.
  ASSERT_EQ(server_->AddQueue("Raw"), "");
  ASSERT_EQ(server_->AddQueue("ToFile", kSamples + "/VQZOffice.ppd", {"-v", "file:/dev/null"}), "");
  // The group is changed first, because after setuid the process no longer has the right to change
  // it.
  const auto nobody = [] { return setgid(65534) == 0 && setuid(65534) == 0; };
  auto unreachable = server_->AdministratorEnvironment();
  // Relies on the server's address being the first entry of the environment. Nothing is expected
  // to listen on port 1, so the connection is refused, and the message has to name this address.
  unreachable[0].second = "127.0.0.1:1";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<bool()> as;
    std::vector<std::pair<std::string, std::string>> env;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"no command", {}, {}, server_->AdministratorEnvironment(), 2, "subcommand"},
      {"not root", {"setup", kQueue}, nobody, server_->ClientEnvironment(), 2, "needs root"},
      {"unknown queue", {"setup", "Nowhere"}, {}, server_->AdministratorEnvironment(), 2, "no queue Nowhere"},
      {"a queue without the panes", {"setup", "Raw"}, {}, server_->AdministratorEnvironment(), 2, "enables no pane"},
      {"a file: device", {"setup", "ToFile"}, {}, server_->AdministratorEnvironment(), 2, "prints to a file: device"},
      {"status of an unknown queue", {"status", "Nowhere"}, {}, server_->ClientEnvironment(), 2, "no queue Nowhere"},
      {"the server is down", {"setup", kQueue}, {}, unreachable, 3, "127.0.0.1:1"},
      {"the server is down for status", {"status"}, {}, unreachable, 3, "127.0.0.1:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The account nobody may be unable to enter the build tree, so a case that changes the account
    // takes the installed copy.
    std::vector<std::string> argv = {c.as ? Installed().AdministratorProgram("vqpde-queue") : kQueueTool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const vqtest::ProgramRun run = vqtest::RunProgram(argv, "", c.env, c.as);
    EXPECT_EQ(run.exitStatus, c.status) << run.err << run.failure;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // The refused setups must not have altered the two queues on the way to their errors.
  EXPECT_EQ(QueueSnapshot(*server_, "Raw").at("printer-op-policy"), "default");
  EXPECT_EQ(QueueSnapshot(*server_, "ToFile").at("device-uri"), "file:/dev/null");

  // A server without the backend refuses the device, and is left as it was.
  PrivateCupsd bare;
  // A second server of its own, without InstallBackend, because the suite's server already has the
  // backend.
  ASSERT_TRUE(bare.running()) << bare.failure();
  ASSERT_EQ(bare.AddQueue(kQueue, kSamples + "/VQZOffice.ppd"), "");
  const auto before = QueueSnapshot(bare, kQueue);
  const std::string conf = vqtest::Slurp(bare.dir() / "etc/cupsd.conf");
  const vqtest::ProgramRun refused = bare.Administrator({kQueueTool, "setup", kQueue});
  EXPECT_EQ(refused.exitStatus, 3) << refused.err;
  EXPECT_NE(refused.err.find("is the vqpde backend installed"), std::string::npos) << refused.err;
  // The original device URI starts with "recorder:", so its absence here shows that the message
  // leaves the URI out.
  EXPECT_EQ(refused.err.find("recorder:"), std::string::npos) << "the device URI may hold credentials";
  EXPECT_EQ(QueueSnapshot(bare, kQueue), before);
  EXPECT_EQ(vqtest::Slurp(bare.dir() / "etc/cupsd.conf"), conf);
}

// Get-Job-Attributes as the account asks it: its own name, from a process that is that account.
std::string SeenBy(const vqtest::LocalAccount& account, const PrivateCupsd& server, int id) {
  // Works in a forked child because a process that takes on another account cannot simply go back;
  // the parent keeps its rights and gets the text through a pipe. If the account change fails the
  // text stays empty, so callers must not take an empty answer for a proof that nothing is shown.
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe[0]);
    std::string seen;
    if (account.Become("/usr/bin/lp")) {
      ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
      const std::string uri = "ipp://127.0.0.1:" + std::to_string(server.port()) + "/jobs/" + std::to_string(id);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, account.name().c_str());
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
      IppMessage response = server.Request(request);
      for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        if (!ippGetName(a)) continue;
        char value[4096];
        ippAttributeString(a, value, sizeof value);
        seen += std::string(ippGetName(a)) + "=" + value + "\n";
      }
    }
    if (write(pipe[1], seen.data(), seen.size()) < 0) _exit(1);
    // Leaves without running exit handlers or the destructors of static objects, which in the
    // child are copies of the parent's and would clean up things that the parent still uses.
    _exit(0);
  }
  // The parent has to give up its own writing end, or read would never see the end of the data and
  // the loop below would hang.
  close(pipe[1]);
  std::string seen;
  char buffer[4096];
  // Reads to the end before waiting for the child. The other way round, an answer larger than the
  // pipe holds would block the child in write and the parent in waitpid.
  for (ssize_t got; (got = read(pipe[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, std::size_t(got));
  close(pipe[0]);
  waitpid(child, nullptr, 0);
  return seen;
}

TEST_F(HeldJobs, OtherAccountsCanNeitherAnswerAJobNorReadItsPrivateEntries) {
  if (vqtest::QuietShell("command -v useradd") != 0) GTEST_SKIP() << "no useradd on this system";
  // The process ID in the names keeps test runs at the same time from creating the same accounts.
  const std::string tag = std::to_string(getpid());
  vqtest::LocalAccount owner("vqpde-own-" + tag, ""), other("vqpde-oth-" + tag, "");
  ASSERT_TRUE(owner.made() && other.made());
  const std::string pdehost = Installed().Program("pdehost");
  // Makes the function that RunProgram uses to change account. It keeps references to the account
  // and the path, so both have to outlive it, as they do in this test.
  const auto as = [&pdehost](const vqtest::LocalAccount& account) {
    return [&account, &pdehost] { return account.Become(pdehost); };
  };
  auto storeOf = [&](const vqtest::LocalAccount& account) {
    const std::string store = work_.path() + "/store-" + account.name();
    std::filesystem::create_directories(store);
    // The directory was made by the superuser, so without the change of owner the account could
    // not save its values there.
    EXPECT_EQ(chown(store.c_str(), account.uid(), account.gid()), 0);
    return store;
  };
  const std::string ownerStore = storeOf(owner), otherStore = storeOf(other);
  const std::string secure = SampleScript("secure-print.script.json");
  // The entries the server was told to keep private.
  std::set<std::string> privateNames;
  const std::string conf = vqtest::Slurp(server_->dir() / "etc/cupsd.conf");
  const std::size_t block = conf.find("<Policy vqpde>");
  ASSERT_NE(block, std::string::npos);
  // Looks for the directive from the start of the vqpde policy on, since other policies in the
  // file may have a JobPrivateValues line of their own.
  const std::size_t line = conf.find("JobPrivateValues", block);
  std::istringstream names(conf.substr(line, conf.find('\n', line) - line));
  // Splits the line at blanks. The prefix drops the directive's own name and the standard
  // attributes listed with it, leaving the pane entries.
  for (std::string name; names >> name;)
    if (name.starts_with(kEntryPrefix)) privateNames.insert(name);
  // The checks at the end skip entries that are not in this set, so a set that came out empty
  // would let them pass without testing anything.
  EXPECT_GE(privateNames.size(), 3u);

  const int id = Lp({}, as(owner));
  ASSERT_TRUE(WaitForState(id, IPP_JSTATE_HELD));
  const PdehostRun refused = Answer(id, secure, as(other), false, otherStore);
  EXPECT_EQ(refused.exitStatus, 2) << refused.err << refused.failure;
  EXPECT_NE(refused.err.find("is not yours"), std::string::npos) << refused.err;
  // Tries the two ways around pdehost with plain lp: adding an entry to the job, and letting it go
  // on without one.
  for (const std::vector<std::string>& lp :
       {std::vector<std::string>{"-o", kEntryPrefix + "PrintTypeTicketKey=1"}, {"-H", "resume"}}) {
    std::vector<std::string> argv = {"/usr/bin/lp", "-i", std::to_string(id)};
    argv.insert(argv.end(), lp.begin(), lp.end());
    const vqtest::ProgramRun run = vqtest::RunProgram(argv, "", Client(), as(other));
    EXPECT_NE(run.exitStatus, 0) << lp.back() << " was let through: " << run.out;
  }
  IppMessage untouched = server_->JobAttributes(id);
  EXPECT_EQ(JobState(untouched.get()), IPP_JSTATE_HELD);
  // Checked after all the attempts, so neither the refused prompt nor lp may have left an entry
  // behind.
  EXPECT_TRUE(EntriesOf(untouched.get()).empty());

  const PdehostRun answered = Answer(id, secure, as(owner), false, ownerStore);
  ASSERT_EQ(answered.exitStatus, 0) << answered.err;
  const PdehostRun queued =
      vqtest::RunProgram({pdehost, "--store", ownerStore, "--queue", kQueue, "--script", "-", "--", document_}, secure,
                         Client(), as(owner));
  ASSERT_EQ(queued.exitStatus, 0) << queued.err;
  const int direct = json::parse(queued.out)["job"]["id"].get<int>();

  // Covers both ways to an entry: added to a held job by an answer, and sent along with a job
  // printed through the dialog.
  for (const auto& [job, run] : {std::pair{id, &answered}, std::pair{direct, &queued}}) {
    SCOPED_TRACE("job " + std::to_string(job));
    ASSERT_TRUE(server_->WaitForJob(job));
    const json ticket = json::parse(run->out)["ticket"];
    const std::string mine = SeenBy(owner, *server_, job), theirs = SeenBy(other, *server_, job);
    const vqtest::ProgramRun lpstat =
        vqtest::RunProgram({"/usr/bin/lpstat", "-l", "-W", "all", "-o", kQueue}, "", Client(), as(other));
    // Guards the searches below, which expect to find nothing and would all succeed on an empty
    // text.
    ASSERT_NE(theirs, "");
    for (const auto& entry : ticket) {
      const std::string key = entry["key"], value = entry["value"];
      EXPECT_NE(mine.find(key + "="), std::string::npos) << "the owner reads " << key;
      // An empty value is found in any text, at position 0, so it could not pass the searches
      // below. Entries not declared private may be shown to others.
      if (!privateNames.contains(key) || value.empty()) continue;
      EXPECT_EQ(theirs.find(key), std::string::npos) << key << " is shown to another account";
      // Looks for the value by itself too, in case it appears under another attribute's name.
      EXPECT_EQ(theirs.find(value), std::string::npos) << value << " is shown to another account";
      // The login-name entry holds the owner's account name, which lpstat lists as the job's owner.
      if (value != owner.name()) {
        EXPECT_EQ(lpstat.out.find(value), std::string::npos) << value << " in lpstat -l: " << lpstat.out;
      }
    }
  }
}

}  // namespace
