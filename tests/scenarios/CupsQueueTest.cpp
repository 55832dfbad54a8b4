// pdehost --queue against a real cupsd of the test's own: the job cupsd stores and what its
// backend receives carry every ticket entry as the text pdehost printed, in the ticket's order;
// nothing is submitted when the dialog does not print; a job the server does not take is reported.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "PdehostRun.h"
#include "support/CupsdSuite.h"
#include "support/PrivateCupsd.h"

namespace {

using vqtest::IppMessage;
using vqtest::JobState;
using vqtest::JobString;
using vqtest::PrivateCupsd;

// Prints through pdehost to queues on a private cupsd and compares three accounts of a job: the
// JSON pdehost prints, the attributes the server stores, and the arguments and data its backend
// recorded. Prepare makes the queues on the server; each test then gets its own scratch directory,
// runs Print, and waits for the job to end before reading what the backend recorded. Counting the
// server's jobs before and after shows whether anything was submitted. The last test stands apart
// from the fixture and checks how the private server itself is taken down.
const std::string kSamples = VQPDE_SOURCE_DIR "/samples";
constexpr const char* kQueue = "VQZ_Office";

// libcups returns null for an absent value, which must not reach a std::string. Passing a marker
// as missing keeps an absent value apart from an empty one.
std::string Text(const char* text, const char* missing = "") { return text ? text : missing; }

// How many jobs the server keeps, ended ones included.
int JobCount(const PrivateCupsd& server) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  // The server's root instead of a single printer, so jobs on every queue are counted.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               ("ipp://127.0.0.1:" + std::to_string(server.port()) + "/").c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
  // Without this, Get-Jobs lists only jobs that have not completed, and a job that ended quickly
  // would be missed.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-id");
  IppMessage response = server.Request(request);
  int count = 0;
  // The attributes that separate one job from the next have no name, hence the null check. Each
  // job contributes one job-id, so counting those counts the jobs.
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get()))
    count += ippGetName(a) && std::string(ippGetName(a)) == "job-id";
  // -1 marks a request without a response, which must not look like an empty server.
  return response ? count : -1;
}

class CupsQueue : public vqtest::CupsdSuite<CupsQueue> {
 public:
  // Returns an empty string once every queue is ready, or the text of the first failure. NoDisk
  // uses the same PPD as the main queue with one option changed, Raw has no PPD, and Closed is an
  // ordinary queue until the step after the loop.
  static std::string Prepare(PrivateCupsd& server) {
    // Each queue the tests need is made once.
    for (const auto& [name, ppd, options] :
         {std::tuple<std::string, std::string, std::vector<std::string>>{kQueue, kSamples + "/VQZOffice.ppd", {}},
          {"NoDisk", kSamples + "/VQZOffice.ppd", {"-o", "VQHardDisk=False"}},
          {"Raw", "", {}},
          {"Closed", kSamples + "/VQZOffice.ppd", {}}})
      if (std::string failure = server.AddQueue(name, ppd, options); !failure.empty()) return failure;
    // The queue has to exist before it can be told to reject jobs.
    const PdehostRun reject = server.Administrator({"/usr/sbin/cupsreject", "Closed"});
    return reject.exitStatus == 0 ? "" : "cupsreject: " + reject.err;
  }

 protected:
  void SetUp() override {
    CupsdSuite::SetUp();
    // A skip or failure in the base's SetUp returns only from that function, so this one has to
    // look for itself before going on.
    if (!Ready()) return;
    WriteFileText(document_, "hello from the queue test\n");
  }

  // pdehost --queue QUEUE [args] FILE with empty stores of its own, as a client of this server.
  PdehostRun Print(const std::string& script, std::vector<std::string> args = {}, const std::string& file = "",
                   const std::string& queue = kQueue, const std::string& server = "") {
    // The script argument "-" goes with the script text handed to RunPdehost below, so no script
    // file is needed.
    std::vector<std::string> argv = {"--store", store_, "--queue", queue, "--script", "-"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The "--" ends the options, so the file name after it is not read as one.
    argv.insert(argv.end(), {"--", file.empty() ? document_ : file});
    auto env = server_->ClientEnvironment();
    // Replaces the value of the environment's first entry, which therefore has to remain the one
    // that names the server.
    if (!server.empty()) env[0].second = server;
    // Where libcups puts the copy of the queue's PPD it hands out.
    std::filesystem::create_directories(temp_);
    env.emplace_back("TMPDIR", temp_);
    return RunPdehost(argv, script, {}, env);
  }

  // The job pdehost reports, waited for until it has ended.
  IppMessage EndedJob(const nlohmann::json& result) {
    // A result without a job gives an empty message, so the caller's ASSERT_TRUE reports it
    // instead of the JSON access below going wrong.
    if (!result.contains("job")) return IppMessage(nullptr, ippDelete);
    return server_->WaitForJob(result["job"]["id"].get<int>());
  }

  // Declared before the three paths because their initialisers call work_.path(), and members are
  // initialised in the order of declaration.
  ScratchDirectory work_;
  std::string document_ = work_.path() + "/doc.txt";
  std::string store_ = work_.path() + "/store";
  std::string temp_ = work_.path() + "/tmp";
};

// Follows one job all the way: the warning on stderr, the JSON result, the job's stored
// attributes, and the backend's argv and data. The ticket in the JSON is the reference that the
// stored attributes and the option string are compared with.
TEST_F(CupsQueue, TheSecurePrintSampleReachesCupsdAndTheBackendEntryByEntryInTicketOrder) {
  const auto started = std::chrono::steady_clock::now();
  const PdehostRun run = Print(SampleScript("secure-print.script.json"));
  ASSERT_EQ(run.exitStatus, 0) << run.failure << run.err;
  // The server's default operation policy lets every user read the job's entries.
  EXPECT_EQ(run.err, "pdehost: warning: queue " + std::string(kQueue) + " on " + server_->server() +
                         " is not protected: other users of the server can read this job's entries (vqpde-queue "
                         "setup " +
                         kQueue + " protects them)\n");
  const nlohmann::json result = nlohmann::json::parse(run.out);
  ASSERT_TRUE(result.contains("job")) << run.out;
  const int id = result["job"]["id"].get<int>();
  EXPECT_GT(id, 0);
  EXPECT_EQ(result["job"]["queue"], kQueue);
  EXPECT_EQ(result["job"]["uri"], "ipp://localhost:" + std::to_string(server_->port()) + "/jobs/" + std::to_string(id));
  EXPECT_EQ(result["printer"], kQueue);
  EXPECT_TRUE(std::filesystem::is_empty(temp_)) << "the copy of the queue's PPD is removed again";

  // The backend's records are read only after the job has ended; earlier they could be missing or
  // incomplete.
  IppMessage job = EndedJob(result);
  ASSERT_TRUE(job) << "job " << id << " did not end";
  EXPECT_EQ(JobState(job.get()), IPP_JSTATE_COMPLETED) << JobString(job.get(), "job-printer-state-message");
  EXPECT_EQ(JobString(job.get(), "job-name"), "doc.txt");
  EXPECT_EQ(JobString(job.get(), "document-format-supplied"), "text/plain");

  const std::string options = server_->Recorded(id, "options");
  ASSERT_NE(options, "") << "the backend did not run";
  EXPECT_EQ(server_->Recorded(id, "data"), ReadFileText(document_));
  const std::string argv = server_->Recorded(id, "argv");
  // A CUPS backend gets the job ID, user, title, copies and options as argv[1] to argv[5]. The
  // line breaks around the text make sure both values match as a whole.
  EXPECT_NE(argv.find("\nargv[2]=root\nargv[3]=doc.txt\n"), std::string::npos) << "user and title: " << argv;
  cups_option_t* parsed = nullptr;
  const int parsedCount = cupsParseOptions(options.c_str(), 0, &parsed);

  const auto& ticket = result["ticket"];
  ASSERT_GE(ticket.size(), 10u) << "the print-type entries and the job-accounting pane's client entries";
  std::size_t previous = 0;
  for (const auto& entry : ticket) {
    // Converted to std::string here because c_str() is needed by both lookups below.
    const std::string key = entry["key"], value = entry["value"];
    // Stored by cupsd as one name value, unchanged.
    ipp_attribute_t* stored = ippFindAttribute(job.get(), key.c_str(), IPP_TAG_ZERO);
    ASSERT_NE(stored, nullptr) << key << " is not stored";
    EXPECT_EQ(ippGetGroupTag(stored), IPP_TAG_JOB) << key;
    // The name tag shows that the value was kept as text and not turned into a boolean, a
    // collection or another type.
    EXPECT_EQ(ippGetValueTag(stored), IPP_TAG_NAME) << key;
    EXPECT_EQ(ippGetCount(stored), 1) << key;
    EXPECT_EQ(Text(ippGetString(stored, 0, nullptr)), value) << key;
    // In argv[5], with the same text and after the entry before it.
    const char* received = cupsGetOption(key.c_str(), parsedCount, parsed);
    EXPECT_EQ(Text(received, "(missing)"), value) << key << " in " << options;
    // The blank put in front of the options lets the very first one match, and the blank before
    // the key keeps it from matching the tail of a longer name.
    const std::size_t at = (" " + options).find(" " + key + "=");
    ASSERT_NE(at, std::string::npos) << key << " in " << options;
    EXPECT_GE(at, previous) << key << " comes too early in " << options;
    // Each entry has to start no earlier than the one before it, which is what proves the ticket's
    // order.
    previous = at;
  }
  cupsFreeOptions(parsedCount, parsed);
  // Timing is the bench's business; this only catches a hang that would stall the suite.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// The queue's own PPD is the one the panes read: configured without the hard disk, it withdraws
// secure print, whatever the PPD the queue was made from said.
TEST_F(CupsQueue, ThePanesReadTheQueuesOwnPPD) {
  const PdehostRun run = Print(SampleScript("secure-print.script.json"), {}, "", "NoDisk");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["printer"], "NoDisk");
  ASSERT_FALSE(result["ticket"].empty());
  // The script picks secure print, yet the first entry says 1, Normal Print. Only the queue's
  // changed hard-disk option accounts for that, since the main queue is made from the same PPD
  // file.
  EXPECT_EQ(result["ticket"][0]["key"], "com.corvane.mrt.printsettings.PrintTypeTicketKey");
  EXPECT_EQ(result["ticket"][0]["value"], "1") << "Normal Print";
  IppMessage job = EndedJob(result);
  ASSERT_TRUE(job);
  EXPECT_EQ(JobState(job.get()), IPP_JSTATE_COMPLETED);
}

TEST_F(CupsQueue, FormatCupsStillWritesTheOptionStringForLpAndTheJobIsSubmitted) {
  const int before = JobCount(*server_);
  const PdehostRun run = Print(SampleScript("secure-print.script.json"), {"--format", "cups"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The first line break is also the last character, so the output is a single line.
  ASSERT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(run.out.c_str(), 0, &parsed);
  // cupsGetOption returns null for a missing key, and EXPECT_STREQ reports that as a mismatch
  // instead of crashing.
  EXPECT_STREQ(cupsGetOption("com.corvane.mrt.printsettings.PrintTypeUserNameTicketKey", count, parsed), "alice");
  EXPECT_STREQ(cupsGetOption("com.corvane.mrt.printsettings.DocumentNameTicketKey", count, parsed), "Budget Q3");
  cupsFreeOptions(count, parsed);
  // The output format changes only what is printed; exactly one job must still have been added.
  EXPECT_EQ(JobCount(*server_), before + 1);
}

// Values that libcups' option strings would turn into a boolean, a collection or a list stay the
// texts the panes wrote.
TEST_F(CupsQueue, ValuesThatLookLikeBooleansCollectionsOrListsStayTexts) {
  // Between them the two cases cover a boolean word in two spellings, a value in braces and a
  // value with a comma.
  struct Case {
    std::string userID, documentName;
  } cases[] = {{"True", "{memo}"}, {"FALSE", "a,b"}};
  for (const Case& c : cases) {
    // Fresh stores: the panes would bring back what the case before typed.
    store_ = work_.path() + "/store-" + c.userID;
    // Item 2 in the first pop-up is secure print, which needs the user ID and password typed after
    // it; the document name is typed only once its own pop-up is on item 2.
    const nlohmann::json script = {{{"show", "printtype"}},
                                   {{"pick", "ssls/202"}, {"item", 2}},
                                   {{"type", "spui/204"}, {"text", c.userID}},
                                   {{"type", "sppi/206"}, {"text", "1234"}},
                                   {{"pick", "dnls/310"}, {"item", 2}},
                                   {{"type", "dnui/210"}, {"text", c.documentName}},
                                   {{"print", true}}};
    const PdehostRun run = Print(script.dump());
    ASSERT_EQ(run.exitStatus, 0) << c.userID << ": " << run.err;
    const nlohmann::json result = nlohmann::json::parse(run.out);
    IppMessage job = EndedJob(result);
    ASSERT_TRUE(job) << c.userID;
    const int id = result["job"]["id"].get<int>();
    const std::string options = server_->Recorded(id, "options");
    cups_option_t* parsed = nullptr;
    const int parsedCount = cupsParseOptions(options.c_str(), 0, &parsed);
    std::map<std::string, std::string> ticket;
    for (const auto& entry : result["ticket"]) ticket[entry["key"]] = entry["value"];
    // These two keys carry the texts typed by the script; the other entries are left to the tests
    // above.
    const std::string userKey = "com.corvane.mrt.printsettings.PrintTypeUserNameTicketKey";
    const std::string nameKey = "com.corvane.mrt.printsettings.DocumentNameTicketKey";
    EXPECT_EQ(ticket[userKey], c.userID);
    for (const std::string& key : {userKey, nameKey}) {
      const char* received = cupsGetOption(key.c_str(), parsedCount, parsed);
      // The ticket's own text is the reference for both the backend's options and the stored
      // attribute, so a change on either path shows up.
      EXPECT_EQ(Text(received, "(missing)"), ticket[key]) << key << " in " << options;
      EXPECT_EQ(Text(ippGetString(ippFindAttribute(job.get(), key.c_str(), IPP_TAG_NAME), 0, nullptr), "(missing)"),
                ticket[key]);
    }
    // The blank after the value shows that it is written bare, without quotes, and that another
    // option follows.
    EXPECT_NE(options.find(userKey + "=" + c.userID + " "), std::string::npos) << options;
    cupsFreeOptions(parsedCount, parsed);
  }
}

// Each case fixes the job's name and the format it is sent in. By default the name is the file's
// last path component, and a title argument replaces it. The file called report has no extension,
// so its format can only come from its content, while the forced case shows an explicit format
// winning over both.
TEST_F(CupsQueue, TheJobIsNamedAfterTheFileAndSentInTheFormatTheServerTakesForIt) {
  struct Case {
    const char* file;
    std::string content;
    std::vector<std::string> args;
    const char* jobName;
    const char* format;
  } cases[] = {
      {"notes.txt", "plain text\n", {}, "notes.txt", "text/plain"},
      {"report", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n", {}, "report", "application/pdf"},
      {"page.ps",
       "%!PS-Adobe-3.0\nshowpage\n",
       {"--title", "Q3 {draft}, final"},
       "Q3 {draft}, final",
       "application/postscript"},
      {"caf\xE9.txt", "Latin-1 name\n", {}, "caf\xC3\xA9.txt", "text/plain"},
      {"forced.txt",
       "text sent as PostScript\n",
       {"--document-format", "application/postscript"},
       "forced.txt",
       "application/postscript"},
  };
  for (const Case& c : cases) {
    const std::string path = work_.path() + "/" + c.file;
    WriteFileText(path, c.content);
    const PdehostRun run = Print(SampleScript("print.script.json"), c.args, path);
    ASSERT_EQ(run.exitStatus, 0) << c.file << ": " << run.err;
    const nlohmann::json result = nlohmann::json::parse(run.out);
    IppMessage job = EndedJob(result);
    ASSERT_TRUE(job) << c.file;
    EXPECT_EQ(JobState(job.get()), IPP_JSTATE_COMPLETED) << c.file;
    EXPECT_EQ(JobString(job.get(), "job-name"), c.jobName) << c.file;
    EXPECT_EQ(JobString(job.get(), "document-format-supplied"), c.format) << c.file;
    // Bytes must arrive unchanged, including the non-ASCII ones in the PDF case.
    EXPECT_EQ(server_->Recorded(result["job"]["id"].get<int>(), "data"), c.content) << c.file;
  }
}

// Covers both ways a dialog ends without printing: cancelled, or left open because a pane refused.
// Each gives exit status 1 and still prints a JSON result, unlike a failed submission, which gives
// 3 and prints nothing.
TEST_F(CupsQueue, NothingIsSubmittedWhenTheDialogDoesNotPrint) {
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"Cancel", SampleScript("cancel.script.json")},
      // Print refused for the missing user ID, and the script ends with the dialog open.
      {"a pane that refuses", R"([{"show": "printtype"}, {"pick": "ssls/202", "item": 2}, {"print": true}])"},
  };
  for (const Case& c : cases) {
    const int before = JobCount(*server_);
    // JobCount gives -1 on failure; without this check two failed counts would pass as an
    // unchanged one.
    ASSERT_GE(before, 0);
    const PdehostRun run = Print(c.script);
    EXPECT_EQ(run.exitStatus, 1) << c.name << ": " << run.err;
    const nlohmann::json result = nlohmann::json::parse(run.out);
    EXPECT_EQ(result["printed"], false) << c.name;
    EXPECT_FALSE(result.contains("job")) << c.name;
    EXPECT_EQ(JobCount(*server_), before) << c.name;
  }
}

// The table covers failures at different stages: reaching the server, finding the queue, reading
// its PPD, checking the format and creating the job. The case after the loop fails later, when a
// job already exists and has to be cancelled.
TEST_F(CupsQueue, AJobTheServerDoesNotTakeIsReportedInOneLineWithExitStatus3) {
  const std::string here = server_->server();
  // A port no server listens on: what a stopped cupsd leaves.
  PrivateCupsd stopped;
  ASSERT_TRUE(stopped.running()) << stopped.failure();
  // Taken while the server is still running, as its address is needed after it has stopped.
  const std::string gone = stopped.server();
  ASSERT_TRUE(stopped.Stop());
  const std::string large = work_.path() + "/large.txt";
  // Twice the request body the server accepts, so the job is created but sending its document
  // fails.
  WriteFileText(large, std::string(PrivateCupsd::kLimitRequestBody * 2, 'x'));

  struct Case {
    const char* name;
    std::string queue, server, file;
    std::vector<std::string> args;
    std::string message;  // after "pdehost: "
  } cases[] = {
      {"stopped server",
       kQueue,
       gone,
       "",
       {},
       "queue VQZ_Office on " + gone + ": cannot reach the CUPS server (Connection refused)"},
      {"unknown queue", "Nope", "", "", {}, "queue Nope on " + here + ": The printer or class does not exist."},
      {"queue without PPD", "Raw", "", "", {}, "queue Raw on " + here + ": the queue has no PPD"},
      {"format the queue does not take",
       kQueue,
       "",
       "",
       {"--document-format", "image/x-none"},
       "queue VQZ_Office on " + here + ": the queue does not take image/x-none documents"},
      {"refused Create-Job",
       "Closed",
       "",
       "",
       {},
       "queue Closed on " + here + ": Create-Job refused: Destination \"Closed\" is not accepting jobs."},
  };
  for (const Case& c : cases) {
    const PdehostRun run = Print(SampleScript("print.script.json"), c.args, c.file, c.queue, c.server);
    // The whole of stderr is compared, so an extra warning or a second line fails as well.
    EXPECT_EQ(run.exitStatus, 3) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "pdehost: " + c.message + "\n") << c.name;
    EXPECT_EQ(run.out, "") << c.name;
  }

  // A document the server stops taking halfway: the job it created is cancelled, not left.
  const PdehostRun run = Print(SampleScript("print.script.json"), {}, large);
  EXPECT_EQ(run.exitStatus, 3) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string prefix = "pdehost: queue VQZ_Office on " + here + ": Send-Document failed: ";
  ASSERT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
  // Searched from the end because the server's own error text comes in between and is not fixed.
  const std::size_t at = run.err.rfind("; job ");
  ASSERT_NE(at, std::string::npos) << run.err;
  // The number starts 6 characters on, the length of "; job ". If the text there were not a
  // number, atoi would give 0 and the comparison below would fail.
  const int id = std::atoi(run.err.c_str() + at + 6);
  EXPECT_EQ(run.err.substr(at), "; job " + std::to_string(id) + " cancelled\n");
  // Cancelling may still be under way when pdehost returns, so the state is read once the job has
  // ended.
  IppMessage job = server_->WaitForJob(id);
  ASSERT_TRUE(job);
  EXPECT_EQ(JobState(job.get()), IPP_JSTATE_CANCELED);
  EXPECT_EQ(server_->Recorded(id, "options"), "") << "the backend never ran";
}

// The server goes away with its directory when the test lets go of it, and also when the test
// process dies without a word.
TEST(PrivateCupsdServer, LeavesNoProcessOrFileBehindEvenWhenTheTestDies) {
  // Not part of the fixture, so it has to ask for itself whether a private server can run here.
  if (const std::string why = PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  {
    PrivateCupsd server;
    ASSERT_TRUE(server.running()) << server.failure();
    // It runs as root: through its port, which every local user reaches, no one makes a queue.
    cupsSetPasswordCB2([](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; },
                       nullptr);
    ipp_t* add = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(add, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 ("ipp://127.0.0.1:" + std::to_string(server.port()) + "/printers/Intruder").c_str());
    ippAddString(add, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
    ippAddString(add, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "recorder:/tmp");
    // The response is dropped at once; the outcome is read from libcups' last error.
    server.Request(add, "/admin/");
    // IPP error codes start at 0x0400, bad request, and successful ones lie below it, so any kind
    // of refusal passes.
    EXPECT_GE(cupsLastError(), IPP_STATUS_ERROR_BAD_REQUEST) << cupsLastErrorString();
    // The process ID and the directory are copied now because both are checked after Stop.
    const pid_t cupsd = server.cupsdPID();
    const std::filesystem::path dir = server.dir();
    EXPECT_TRUE(PrivateCupsd::Alive(cupsd));
    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(PrivateCupsd::Alive(cupsd));
    EXPECT_FALSE(std::filesystem::exists(dir));
  }

  // The child reports its server's process ID and directory through this pipe, since nothing else
  // of it outlives the kill.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    close(report[0]);
    PrivateCupsd server;
    // 0 tells the parent that the server did not start; its ASSERT_GT then fails with a clear
    // message.
    const pid_t cupsd = server.running() ? server.cupsdPID() : 0;
    char dir[256] = {};
    std::snprintf(dir, sizeof dir, "%s", server.dir().c_str());
    // Both writes have a fixed size, the whole buffer for the path, so the parent can read them
    // back without a length or a separator.
    if (write(report[1], &cupsd, sizeof cupsd) < 0 || write(report[1], dir, sizeof dir) < 0) _exit(2);
    // SIGKILL cannot be caught and no destructor runs, so the clean-up has to be done by something
    // outside this process.
    raise(SIGKILL);
  }
  // With the parent's write end closed, a child that dies before reporting gives end of file;
  // otherwise the reads below would wait for ever.
  close(report[1]);
  pid_t cupsd = 0;
  char dir[256] = {};
  ASSERT_EQ(read(report[0], &cupsd, sizeof cupsd), static_cast<ssize_t>(sizeof cupsd));
  ASSERT_EQ(read(report[0], dir, sizeof dir), static_cast<ssize_t>(sizeof dir));
  close(report[0]);
  // Reaps the child and makes sure it is dead before the wait for its server begins.
  waitpid(test, nullptr, 0);
  ASSERT_GT(cupsd, 0) << "the server did not start in the child";
  // Nothing announces the clean-up, so the parent looks every 10 ms for up to 10 seconds and then
  // checks both conditions once more.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((PrivateCupsd::Alive(cupsd) || std::filesystem::exists(dir)) && std::chrono::steady_clock::now() < end)
    usleep(10000);
  EXPECT_FALSE(PrivateCupsd::Alive(cupsd));
  EXPECT_FALSE(std::filesystem::exists(dir)) << dir;
}

}  // namespace
