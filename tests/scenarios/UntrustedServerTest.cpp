// pdehost --queue against a server that fails or lies (a fake IPP server of the test's own on
// loopback): every stall ends within the bound with exit status 3 and one line naming the request,
// and so does a server that keeps sending a little (vqpde-queue's too), while a slow but steady
// download or upload gets through;
// a job already created is cancelled, a PPD too large is refused with nothing left behind, and
// whatever the server says reaches standard error as one printable line.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "PdehostRun.h"
#include "support/FakeIppServer.h"

namespace {

using vqtest::FakeIppServer;
using vqtest::FakeReply;
using vqtest::FakeRequest;

// Used three ways that have to agree: the name pdehost is asked to print to, the printer-name the
// fake server reports, and the name in the expected error prefix.
constexpr const char* kQueue = "Office";
const std::string kSamplePPD = VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd";
// The expected lines "job 7 cancelled" and the job-uri in FakeQueue spell this number out, so a
// new value has to be put there too.
constexpr int kJobID = 7;
// Every run here ends well within this, or it is a fault.
constexpr auto kRunLimit = std::chrono::seconds(20);

// What the fake server does with one kind of request: answer; say nothing; send half the reply
// and stop; send all of it a byte every fifth of a second; send "100 Continue" without end; send
// the headers and then the body a byte every fifth of a second.
enum class Behaviour { Answer, Silent, HalfReply, Dribble, EndlessContinue, Trickle };

// A queue with the sample PPD that takes jobs, with each kind of request answered as the test
// says.
struct FakeQueue {
  // One setting per kind of request, so a test can spoil a single step through a pointer to member
  // and let the rest of the print go normally.
  Behaviour printer = Behaviour::Answer, ppd = Behaviour::Answer, create = Behaviour::Answer, send = Behaviour::Answer;
  std::string ppdText = ReadFileText(kSamplePPD);
  // Sent with every PPD from the standard answer, which replies 200 even to a conditional request;
  // a test that needs 304 brings its own handler in custom.
  std::string lastModified = "Sat, 02 Jan 2027 08:00:00 GMT";
  std::function<FakeReply(const FakeRequest&)> custom;  // tried first; empty bytes: not handled
  std::string policy = "vqpde";
  std::string device = "socket://127.0.0.1:9100";

  // Turns a behaviour into the fields of a FakeReply. Answer matches no branch and leaves the
  // defaults, so the bytes go out whole and at once.
  static FakeReply Shaped(Behaviour behaviour, std::string bytes) {
    FakeReply reply;
    if (behaviour == Behaviour::Silent) {
      reply.sent = 0;
    } else if (behaviour == Behaviour::HalfReply) {
      // Cuts by bytes of the whole HTTP message, headers included: a reply of 1000 bytes stops
      // after 500, while its Content-Length still promises the rest.
      reply.sent = bytes.size() / 2;
    } else if (behaviour == Behaviour::Dribble || behaviour == Behaviour::Trickle) {
      reply.pace = std::chrono::milliseconds(200);
      // Trickle paces only from the first byte after the blank line that ends the headers, hence
      // the 4 for its length. The client so gets past the headers at once and stalls in the body,
      // while Dribble slows the headers as well.
      reply.pacedFrom = behaviour == Behaviour::Trickle ? bytes.find("\r\n\r\n") + 4 : 0;
    } else if (behaviour == Behaviour::EndlessContinue) {
      reply.endlessContinue = true;
    }
    // Comes last because the branches above still read the size and the header end from bytes,
    // which the move leaves unspecified.
    reply.bytes = std::move(bytes);
    return reply;
  }

  // Answers one request: custom has the first word, then a GET is taken as the PPD download, and
  // what remains is told apart by its IPP operation.
  FakeReply operator()(const FakeRequest& r) const {
    if (custom) {
      FakeReply reply = custom(r);
      // A reply counts as handled once one of these four fields differs from its default, so a
      // custom handler can also choose silence without giving bytes. Setting stallAfter or a pace
      // alone does not count, and the request then falls through to the standard answer.
      if (!reply.bytes.empty() || reply.sent != std::string::npos || !reply.endlessChunk.empty() ||
          reply.endlessContinue)
        return reply;
    }
    if (r.method == "GET")
      return Shaped(ppd,
                    FakeIppServer::Http("200 OK", "text/plain", ppdText, "Last-Modified: " + lastModified + "\r\n"));
    // Only IPP requests should get here; the GET has no IPP operation to switch on.
    switch (r.operation) {
      case IPP_OP_GET_PRINTER_ATTRIBUTES:
        return Shaped(printer, FakeIppServer::IppAnswer(r, IPP_STATUS_OK, [this](ipp_t* ipp) {
                        ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, kQueue);
                        ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_MIMETYPE, "document-format-supported", nullptr,
                                     "text/plain");
                        // The policy and the device are read from the members when the request
                        // comes, so each test can set them before it hands the queue to a server.
                        ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-op-policy", nullptr, policy.c_str());
                        ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
                      }));
      case IPP_OP_CREATE_JOB:
        return Shaped(create, FakeIppServer::IppAnswer(r, IPP_STATUS_OK, [](ipp_t* ipp) {
                        // This number is what lets pdehost cancel later: a client that never reads
                        // this reply in full has no job to name in a Cancel-Job.
                        ippAddInteger(ipp, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", kJobID);
                        ippAddString(ipp, IPP_TAG_JOB, IPP_TAG_URI, "job-uri", nullptr, "ipp://localhost/jobs/7");
                      }));
      case IPP_OP_SEND_DOCUMENT: return Shaped(send, FakeIppServer::IppAnswer(r, IPP_STATUS_OK));
      // Cancel-Job ends up here and succeeds, which is why the expected lines can say that the job
      // was cancelled.
      default: return Shaped(Behaviour::Answer, FakeIppServer::IppAnswer(r, IPP_STATUS_OK));
    }
  }
};

// Runs the real programs against a FakeIppServer and keeps everything they write in one scratch
// directory. GoogleTest builds a new fixture for each test, so each starts with an empty cache,
// but the cases looped over inside one test share stores, cache and temporary folder. Print and
// Tool only build a command line; Run starts it with the redirected environment and records the
// time in took_, which the tests read straight after the run.
class UntrustedServer : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileText(document_, "hello from the untrusted-server test\n");
    // TMPDIR has to exist before the program starts. The cache folder is not made here: the tests
    // expect pdehost to create it, with the folders CacheFolders lists.
    std::filesystem::create_directories(temp_);
  }

  // pdehost --queue Office --timeout 1 FILE, printing at once, as a client of the fake server.
  // during runs while pdehost does, with its process ID.
  PdehostRun Print(const FakeIppServer& server, std::vector<std::string> args = {},
                   const std::function<void(pid_t)>& during = {}) {
    // The caller's args follow the default --timeout 1, and the later one counts: with
    // {"--timeout", "2"} the tests expect "in 2 s" in the message.
    std::vector<std::string> argv = {
        PdehostPath(), "--store", work_.path() + "/store", "--queue", kQueue, "--script", "-", "--timeout", "1"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The document comes after "--", so nothing the caller adds can be placed behind it and its
    // path is not read as an option.
    argv.insert(argv.end(), {"--", document_});
    // "--script -" makes pdehost read this from standard input; its one step prints without a
    // user.
    return Run(server, argv, R"([{"print": true}])", during);
  }

  // vqpde-queue ARGS as a client of the fake server.
  PdehostRun Tool(const FakeIppServer& server, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VQPDE_BINARY_DIR "/sbin/vqpde-queue"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(server, argv);
  }

  PdehostRun Run(const FakeIppServer& server, const std::vector<std::string>& argv, const std::string& input = "",
                 const std::function<void(pid_t)>& during = {}) {
    // Besides pointing libcups at the fake server, this keeps the machine's own settings out:
    // CUPS_SERVERROOT and HOME lead to folders without a client.conf, and cache and temporary
    // files land where Left can list them.
    const std::vector<std::pair<std::string, std::string>> env = {{"CUPS_SERVER", server.server()},
                                                                  {"CUPS_SERVERROOT", work_.path() + "/client"},
                                                                  {"HOME", work_.path() + "/home"},
                                                                  {"XDG_CACHE_HOME", cache_},
                                                                  {"TMPDIR", temp_}};
    // Taken before the program is started, so took_ includes its launch and whatever during does;
    // limits on took_ have to leave room for both.
    const auto start = std::chrono::steady_clock::now();
    vqtest::RunningProgram program(argv, input, env);
    // Runs on this thread before Wait, so the limit of Wait starts only when during returns. A
    // callback that loops needs an end of its own.
    if (during) during(program.pid());
    PdehostRun run = program.Wait(kRunLimit);
    took_ = std::chrono::steady_clock::now() - start;
    return run;
  }

  // For a queue Office this gives "pdehost: queue Office on SERVER: ", with the server written
  // exactly as CUPS_SERVER was set.
  std::string Prefix(const FakeIppServer& server) const {
    return "pdehost: queue " + std::string(kQueue) + " on " + server.server() + ": ";
  }

  // The cache's own folders, and nothing in them.
  std::vector<std::string> CacheFolders() const { return {cache_ + "/vqpde", cache_ + "/vqpde/ppd"}; }

  // Everything in a folder, in order.
  static std::vector<std::string> Left(const std::string& folder) {
    std::vector<std::string> left;
    // With the error code a missing folder gives an empty list instead of an exception. An empty
    // result therefore does not prove that the folder exists, whereas a match with CacheFolders
    // does.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
      left.push_back(entry.path().string());
    // Directory order is unspecified. Sorted, a folder comes before what it holds, which is the
    // order CacheFolders uses.
    std::sort(left.begin(), left.end());
    return left;
  }

  // Has to stay the first member: the paths below are initialised from it, and members are
  // initialised in the order of their declaration.
  ScratchDirectory work_;
  std::string document_ = work_.path() + "/doc.txt";
  std::string temp_ = work_.path() + "/tmp";
  std::string cache_ = work_.path() + "/cache";
  // How long the latest Run took; the next one overwrites it.
  std::chrono::steady_clock::duration took_{};
};

// Pairs a good print with one where only Send-Document is refused. By then the job exists, so the
// second run has to report failure, write no result and cancel the job once.
TEST_F(UntrustedServer, AServerThatAnswersWellGetsTheJobAndOnlyItsAnswerToSendDocumentMakesItPrinted) {
  FakeIppServer server(FakeQueue{});
  const PdehostRun run = Print(server);
  ASSERT_EQ(run.exitStatus, 0) << run.err << run.failure;
  EXPECT_EQ(run.err, "");
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["printed"], true);
  EXPECT_EQ(result["job"]["id"], kJobID);
  EXPECT_EQ(server.Count(IPP_OP_CANCEL_JOB), 0);

  // A refusal of the document is no success.
  FakeQueue refusing;
  // For all other requests the reply stays at its defaults, so FakeQueue goes on to its standard
  // answers and the print gets as far as the document.
  refusing.custom = [](const FakeRequest& r) {
    FakeReply reply;
    if (r.operation == IPP_OP_SEND_DOCUMENT)
      reply.bytes = FakeIppServer::IppAnswer(r, IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR, [](ipp_t* ipp) {
        // The server's own explanation; the expected line below repeats it after "Send-Document
        // failed: ".
        ippAddString(ipp, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, "unreadable document");
      });
    return reply;
  };
  FakeIppServer refuser(refusing);
  const PdehostRun refused = Print(refuser);
  EXPECT_EQ(refused.exitStatus, 3) << refused.err << refused.failure;
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, Prefix(refuser) + "Send-Document failed: unreadable document; job " + std::to_string(kJobID) +
                             " cancelled\n");
  EXPECT_EQ(refuser.Count(IPP_OP_CANCEL_JOB), 1);
}

// Each row spoils one request of an otherwise good print. Cancelling is expected only in the
// Send-Document rows: with a silent or halved Create-Job reply the client never learned a job
// number, so there is nothing it could cancel.
TEST_F(UntrustedServer, AStallAtAnyRequestEndsWithinTheBoundNamingTheRequest) {
  const struct Case {
    const char* name;
    Behaviour FakeQueue::*request;
    Behaviour behaviour;
    std::string line;  // after the prefix
    int cancels;
  } cases[] = {
      {"silent Get-Printer-Attributes", &FakeQueue::printer, Behaviour::Silent,
       "Get-Printer-Attributes: no answer from the server in 1 s", 0},
      {"half a Get-Printer-Attributes", &FakeQueue::printer, Behaviour::HalfReply,
       "Get-Printer-Attributes: no answer from the server in 1 s", 0},
      {"silent PPD download", &FakeQueue::ppd, Behaviour::Silent, "the PPD download: no answer from the server in 1 s",
       0},
      {"half a PPD", &FakeQueue::ppd, Behaviour::HalfReply, "the PPD download: no answer from the server in 1 s", 0},
      {"silent Create-Job", &FakeQueue::create, Behaviour::Silent, "Create-Job: no answer from the server in 1 s", 0},
      {"half a Create-Job", &FakeQueue::create, Behaviour::HalfReply, "Create-Job: no answer from the server in 1 s",
       0},
      {"unanswered Send-Document", &FakeQueue::send, Behaviour::Silent,
       "Send-Document: no answer from the server in 1 s; job 7 cancelled", 1},
      {"half an answer to Send-Document", &FakeQueue::send, Behaviour::HalfReply,
       "Send-Document: no answer from the server in 1 s; job 7 cancelled", 1},
  };
  for (const Case& c : cases) {
    FakeQueue queue;
    // For the first row this is queue.printer = Behaviour::Silent; the other three settings stay
    // at Answer.
    queue.*c.request = c.behaviour;
    // A new server for each case starts its request counts at zero, so the number of cancels below
    // belongs to this case alone.
    FakeIppServer server(queue);
    const PdehostRun run = Print(server);
    EXPECT_EQ(run.exitStatus, 3) << c.name << ": " << run.err << run.failure;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, Prefix(server) + c.line + "\n") << c.name;
    EXPECT_EQ(server.Count(IPP_OP_CANCEL_JOB), c.cancels) << c.name;
    // The bound, the time a check of the wait takes, and pdehost's own start.
    EXPECT_LT(took_, std::chrono::seconds(6)) << c.name;
  }
}

// A wait that starts anew with each byte would never run out here, as one arrives every 200 ms:
// 300 bytes alone take 60 s. The rows cover slow headers, a slow body and interim replies without
// end, for pdehost and for vqpde-queue.
TEST_F(UntrustedServer, AServerThatKeepsSendingALittleEndsWithinTheBoundToo) {
  // Each reply would take a minute or more, or never end: only the answer's own deadline (or the
  // PPD's rate) ends the wait, and within the bound of 2 s plus the time the program takes.
  const struct Case {
    const char* name;
    Behaviour FakeQueue::*request;
    Behaviour behaviour;
    bool tool;         // vqpde-queue status Office, else pdehost --queue Office
    std::string line;  // after the program's prefix
    int cancels;
  } cases[] = {
      {"Get-Printer-Attributes dribbled", &FakeQueue::printer, Behaviour::Dribble, false,
       "Get-Printer-Attributes: no answer from the server in 2 s", 0},
      {"Get-Printer-Attributes after endless 100 Continue", &FakeQueue::printer, Behaviour::EndlessContinue, false,
       "Get-Printer-Attributes: no answer from the server in 2 s", 0},
      {"Get-Printer-Attributes trickled", &FakeQueue::printer, Behaviour::Trickle, false,
       "Get-Printer-Attributes: no answer from the server in 2 s", 0},
      {"PPD dribbled", &FakeQueue::ppd, Behaviour::Dribble, false, "the PPD download: no answer from the server in 2 s",
       0},
      {"PPD after endless 100 Continue", &FakeQueue::ppd, Behaviour::EndlessContinue, false,
       "the PPD download: no answer from the server in 2 s", 0},
      {"PPD trickled", &FakeQueue::ppd, Behaviour::Trickle, false, "the PPD download: no answer from the server in 2 s",
       0},
      {"Create-Job dribbled", &FakeQueue::create, Behaviour::Dribble, false,
       "Create-Job: no answer from the server in 2 s", 0},
      {"Send-Document answer dribbled", &FakeQueue::send, Behaviour::Dribble, false,
       "Send-Document: no answer from the server in 2 s; job 7 cancelled", 1},
      {"Send-Document answer after endless 100 Continue", &FakeQueue::send, Behaviour::EndlessContinue, false,
       "Send-Document: no answer from the server in 2 s; job 7 cancelled", 1},
      {"Send-Document answer trickled", &FakeQueue::send, Behaviour::Trickle, false,
       "Send-Document: no answer from the server in 2 s; job 7 cancelled", 1},
      {"vqpde-queue, dribbled", &FakeQueue::printer, Behaviour::Dribble, true,
       "Get-Printer-Attributes: no answer from the server in 2 s", 0},
      {"vqpde-queue, endless 100 Continue", &FakeQueue::printer, Behaviour::EndlessContinue, true,
       "Get-Printer-Attributes: no answer from the server in 2 s", 0},
      {"vqpde-queue, trickled", &FakeQueue::printer, Behaviour::Trickle, true,
       "Get-Printer-Attributes: no answer from the server in 2 s", 0},
  };
  for (const Case& c : cases) {
    FakeQueue queue;
    queue.*c.request = c.behaviour;
    FakeIppServer server(queue);
    // Both programs get a bound of 2 s; for pdehost it overrides the 1 s that Print puts first.
    const PdehostRun run =
        c.tool ? Tool(server, {"--timeout", "2", "status", kQueue}) : Print(server, {"--timeout", "2"});
    // vqpde-queue names only the server in its prefix, while pdehost names the queue as well.
    const std::string prefix = c.tool ? "vqpde-queue: the CUPS server on " + server.server() + ": " : Prefix(server);
    EXPECT_EQ(run.exitStatus, 3) << c.name << ": " << run.err << run.failure;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, prefix + c.line + "\n") << c.name;
    EXPECT_EQ(server.Count(IPP_OP_CANCEL_JOB), c.cancels) << c.name;
    // Leaves 3 s over the bound for start and cancelling, still far below the minute that the
    // whole reply would need.
    EXPECT_LT(took_, std::chrono::seconds(5)) << c.name;
  }
}

// The counterpart of the dribbling cases: a transfer that lasts longer than the timeout but moves
// at a fair rate must succeed. It guards against a deadline on the whole transfer, which would
// also pass the tests above.
TEST_F(UntrustedServer, ASlowButSteadyPPDOrDocumentGetsThroughThoughItTakesLongerThanTheBound) {
  // Padded with PPD comment lines, which begin with "*%", so the file grows without a change in
  // its meaning.
  std::string largePPD = ReadFileText(kSamplePPD);
  while (largePPD.size() < 150000) largePPD += "*% a vendor's comment, to make the PPD as large as theirs are\n";
  const struct Case {
    const char* name;
    std::size_t documentBytes;
    vqtest::FakePace reading;
    std::function<FakeReply(const FakeRequest&)> ppd;
  } cases[] = {
      // 40 KiB/s, over 3.5 s.
      {"a PPD at 40 KiB/s",
       100,
       {},
       [&](const FakeRequest& r) {
         // Only the download is slowed; the default reply leaves every IPP request to FakeQueue.
         FakeReply reply;
         if (r.method != "GET") return reply;
         reply.bytes =
             FakeIppServer::Http("200 OK", "text/plain", largePPD, "Last-Modified: Sat, 02 Jan 2027 08:00:00 GMT\r\n");
         // The headers go at once and only the body is paced, in pieces of 4096 bytes every 100
         // ms: 150000 bytes at 40960 a second take about 3.7 s.
         reply.pacedFrom = reply.bytes.find("\r\n\r\n") + 4;
         reply.piece = 4096;
         reply.pace = std::chrono::milliseconds(100);
         return reply;
       }},
      // 1.6 MB/s: more than what the buffers between the two hold goes at that pace.
      {"a document taken at 1.6 MB/s", 10u << 20, {64u << 10, std::chrono::milliseconds(40)}, {}},
  };
  for (const Case& c : cases) {
    // Replaces the short text from SetUp. At 64 KiB every 40 ms the server takes 1638400 bytes a
    // second, so the 10 MiB of the second case need about 6.4 s, well over the 2 s bound.
    WriteFileText(document_, std::string(c.documentBytes, 'x'));
    FakeQueue queue;
    // Empty in the second case; FakeQueue tests for that before the call and serves the PPD in its
    // usual way.
    queue.custom = c.ppd;
    FakeIppServer server(queue, c.reading);
    const PdehostRun run = Print(server, {"--timeout", "2"});
    EXPECT_EQ(run.exitStatus, 0) << c.name << ": " << run.err << run.failure;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_GT(took_, std::chrono::seconds(2)) << c.name << ": not slower than the bound, so it shows nothing";
    // Kept in a variable so that the iterator found below and the end it is compared with belong
    // to the same vector.
    const std::vector<FakeRequest> requests = server.requests();
    const auto sent = std::find_if(requests.begin(), requests.end(),
                                   [](const FakeRequest& r) { return r.operation == IPP_OP_SEND_DOCUMENT; });
    ASSERT_NE(sent, requests.end()) << c.name;
    EXPECT_TRUE(sent->complete) << c.name;
    // An exit status of 0 alone could hide a document cut short, so the bytes that reached the
    // server are counted as well.
    EXPECT_EQ(sent->documentBytes, c.documentBytes) << c.name;
  }
}

// Covers the two ways a size becomes known: announced in Content-Length, or only by counting what
// arrives. In both the message must name the limit and not a timeout.
TEST_F(UntrustedServer, APPDLargerThanTheLimitIsRefusedBeforeItIsWrittenAndLeavesNothingBehind) {
  const struct Case {
    const char* name;
    std::function<FakeReply(const FakeRequest&)> ppd;
  } cases[] = {
      {"announced as 300 MiB",
       [](const FakeRequest& r) {
         FakeReply reply;
         // 314572800 is 300 * 1024 * 1024, yet only ten bytes of body follow. The refusal
         // therefore has to come from the header, since waiting for the data would end in "no
         // answer from the server" instead.
         if (r.method == "GET")
           reply.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 314572800\r\n\r\n*PPD-Adobe";
         reply.stallAfter = r.method == "GET";
         return reply;
       }},
      {"endless chunks",
       [](const FakeRequest& r) {
         FakeReply reply;
         if (r.method == "GET") {
           reply.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
           // A chunk holds 3 + 65000 + 1 = 65004 bytes, so the 1033rd passes 64 MiB (67108864
           // bytes). Without a Content-Length only a running count can notice it.
           reply.endlessChunk = "*% " + std::string(65000, 'x') + "\n";
         }
         return reply;
       }},
  };
  for (const Case& c : cases) {
    FakeQueue queue;
    queue.custom = c.ppd;
    FakeIppServer server(queue);
    const PdehostRun run = Print(server);
    EXPECT_EQ(run.exitStatus, 3) << c.name << ": " << run.err << run.failure;
    EXPECT_EQ(run.err, Prefix(server) + "the queue's PPD is larger than 64 MiB\n") << c.name;
    EXPECT_EQ(Left(temp_), std::vector<std::string>()) << c.name;
    // The folders themselves may stay; a partial PPD or a temporary file beside them would make
    // the lists differ.
    EXPECT_EQ(Left(cache_), CacheFolders()) << c.name;
  }
}

TEST_F(UntrustedServer, CtrlCDuringTheDownloadOfThePPDLeavesNothingOfIt) {
  // Also while the PPD trickles in, when no wait ever goes long enough without a byte for libcups
  // to ask about signals.
  for (const Behaviour behaviour : {Behaviour::HalfReply, Behaviour::Trickle}) {
    SCOPED_TRACE(behaviour == Behaviour::Trickle ? "trickled" : "half a PPD");
    FakeQueue queue;
    queue.ppd = behaviour;
    FakeIppServer server(queue);
    // A timeout of 20 s keeps the bound out of play, so that the signal is what ends the download.
    const PdehostRun run = Print(server, {"--timeout", "20"}, [&](pid_t pid) {
      const auto end = std::chrono::steady_clock::now() + kRunLimit;
      // The GET has no IPP operation and is counted under 0. Waiting for it makes sure the signal
      // falls into the download and not into an earlier request; the time limit keeps the loop
      // from hanging if no GET comes.
      while (server.Count(0) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // Part of the PPD has come by now.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      kill(pid, SIGINT);
    });
    // 130 is 128 + 2, the shell's convention for a program ended by SIGINT, and differs from the 3
    // of a server failure.
    EXPECT_EQ(run.exitStatus, 130) << run.err << run.failure;
    EXPECT_EQ(run.err, Prefix(server) + "the PPD download: interrupted\n");
    // Half of the 20 s timeout, so a run that ignored the signal until its bound would fail here.
    EXPECT_LT(took_, std::chrono::seconds(10));
    EXPECT_EQ(Left(temp_), std::vector<std::string>());
    EXPECT_EQ(Left(cache_), CacheFolders());
  }
}

TEST_F(UntrustedServer, WhatTheServerSaysReachesStandardErrorAsOnePrintableLine) {
  // Holds a sequence that clears the terminal, one that sets the window title, a line break
  // followed by a forged pdehost message, two bytes that are not UTF-8, and far more text than one
  // line should carry.
  const std::string hostile = "\x1B[2J\x1B]0;owned\x07 busy\r\npdehost: printed\n\xFF\xFE" + std::string(5000, 'A');
  FakeQueue queue;
  queue.custom = [&](const FakeRequest& r) {
    FakeReply reply;
    if (r.operation == IPP_OP_GET_PRINTER_ATTRIBUTES)
      reply.bytes = FakeIppServer::IppAnswer(r, IPP_STATUS_ERROR_NOT_FOUND, [&](ipp_t* ipp) {
        ippAddString(ipp, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, hostile.c_str());
      });
    return reply;
  };
  FakeIppServer server(queue);
  const PdehostRun run = Print(server);
  EXPECT_EQ(run.exitStatus, 3) << run.err << run.failure;
  ASSERT_FALSE(run.err.empty());
  // The first newline being the last character shows that the output is exactly one line, so the
  // forged message did not get a line of its own.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  // Read as unsigned char because the replacement characters are UTF-8 bytes above 0x7F, which
  // would be negative in a signed char and fail the comparison.
  for (unsigned char c : run.err.substr(0, run.err.size() - 1)) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << run.err;
  EXPECT_EQ(run.err.find("\n"), run.err.rfind("\n"));
  // Control characters have to appear as visible escapes, ESC as \e and BEL as \x07, and each of
  // the two invalid bytes as one U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_NE(run.err.find("\\e[2J\\e]0;owned\\x07 busy\\r\\npdehost: printed\\n\xEF\xBF\xBD\xEF\xBF\xBD"),
            std::string::npos)
      << run.err;
  // Allows 601 bytes beyond the prefix, so the 5000 letters at the end cannot have been passed on
  // in full.
  EXPECT_LT(run.err.size(), Prefix(server).size() + 3 * 200 + 1);
}

// Follows one cache through several prints and counts the full downloads. The steps build on each
// other: each expected number is the total so far, so a step added or moved shifts the later ones.
TEST_F(UntrustedServer, AnUnchangedPPDIsNotDownloadedAgainAndAChangedOrDamagedCopyIs) {
  // Guards the text, the date and the counter, which the server's handler uses while this thread
  // changes or reads them.
  std::mutex mutex;
  std::string ppdText = ReadFileText(kSamplePPD), lastModified = "Sat, 02 Jan 2027 08:00:00 GMT";
  int downloads = 0;
  FakeQueue queue;
  queue.custom = [&](const FakeRequest& r) {
    FakeReply reply;
    if (r.method != "GET") return reply;
    std::lock_guard<std::mutex> lock(mutex);
    const auto since = r.headers.find("if-modified-since");
    // Compares the dates as text: only a client that sends back exactly the Last-Modified it was
    // given gets the 304. That reply is not counted as a download.
    if (since != r.headers.end() && since->second == lastModified) {
      reply.bytes = "HTTP/1.1 304 Not Modified\r\nContent-Length: 0\r\n\r\n";
    } else {
      ++downloads;
      reply.bytes = FakeIppServer::Http("200 OK", "text/plain", ppdText, "Last-Modified: " + lastModified + "\r\n");
    }
    return reply;
  };
  FakeIppServer server(queue);
  // Prints once and returns the total number of downloads, not those of this print; what only
  // labels a failure.
  const auto printed = [&](const char* what) {
    const PdehostRun run = Print(server);
    EXPECT_EQ(run.exitStatus, 0) << what << ": " << run.err << run.failure;
    std::lock_guard<std::mutex> lock(mutex);
    return downloads;
  };
  EXPECT_EQ(printed("first print"), 1);
  EXPECT_EQ(printed("unchanged"), 1);
  std::vector<std::string> cached;
  for (const std::string& entry : Left(cache_))
    if (entry.ends_with(".ppd")) cached.push_back(entry);
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(ReadFileText(cached[0]), ppdText);
  // Access for the owner only, mode 0700. The mask drops the set-ID and sticky bits, which
  // perms::all does not include.
  EXPECT_EQ(std::filesystem::status(cache_ + "/vqpde/ppd").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  {
    std::lock_guard<std::mutex> lock(mutex);
    // Text and date have to change together: the handler decides by the date alone and would
    // answer 304 for a new text under the old date.
    ppdText += "*% changed on the server\n";
    lastModified = "Sat, 02 Jan 2027 09:00:00 GMT";
  }
  EXPECT_EQ(printed("changed on the server"), 2);
  // The same path as before, so the new PPD has to replace the old copy and not be stored beside
  // it.
  EXPECT_EQ(ReadFileText(cached[0]), ppdText);

  // A copy cut short, or replaced by a link to another file, is not the server's.
  const std::string cut = ppdText.substr(0, ppdText.size() / 2);
  // The server's date has not changed, so asking with the date of the damaged copy would bring a
  // 304 and keep it. The third download shows that the damage was noticed before the request.
  WriteFileText(cached[0], cut);
  EXPECT_EQ(printed("cut short"), 3);
  const std::string elsewhere = work_.path() + "/elsewhere.ppd";
  // The link's target has the very content the server would send, so the download expected next
  // can only be due to the entry being a link.
  WriteFileText(elsewhere, ppdText);
  std::filesystem::remove(cached[0]);
  std::filesystem::create_symlink(elsewhere, cached[0]);
  EXPECT_EQ(printed("a link"), 4);
  EXPECT_FALSE(std::filesystem::is_symlink(cached[0]));
  // No further download: the copy fetched in place of the link is a valid one again.
  EXPECT_EQ(printed("fetched again"), 4);
}

// An address of this machine beside its usual ones (on the loopback interface, where root may add
// one), removed again with the holder; "" when it could not be added.
class ExtraAddress {
 public:
  ExtraAddress() {
    const unsigned pid = static_cast<unsigned>(getpid());
    // Derived from the process ID so that test processes running side by side get different
    // addresses: 12345 gives 10.165.61.1. The octets stay within 20 to 219 and 0 to 249, and the
    // pattern repeats only after 50000 IDs.
    const std::string address = "10." + std::to_string(20 + pid % 200) + "." + std::to_string(pid / 200 % 250) + ".1";
    // Remembered only when the command succeeded, so the destructor never removes an address that
    // this object did not add.
    if (vqtest::RunProgram({"/usr/sbin/ip", "addr", "add", address + "/32", "dev", "lo"}).exitStatus == 0)
      address_ = address;
  }
  ~ExtraAddress() {
    if (!address_.empty()) vqtest::RunProgram({"/usr/sbin/ip", "addr", "del", address_ + "/32", "dev", "lo"});
  }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
};

// The ticket's form of an IPv4 address: I and two hexadecimal digits per octet.
std::string TicketAddress(const std::string& dotted) {
  in_addr address{};
  inet_pton(AF_INET, dotted.c_str(), &address);
  char text[16];
  std::snprintf(text, sizeof text, "I%08X", ntohl(address.s_addr));
  return text;
}

TEST_F(UntrustedServer, TheTicketCarriesTheAddressThisComputerUsesToReachTheDevice) {
  const ExtraAddress extra;
  if (extra.address().empty()) GTEST_SKIP() << "cannot add an address to this machine (needs root and ip)";
  const struct Case {
    std::string device, address;
  } cases[] = {
      {"socket://" + extra.address() + ":9100", extra.address()},
      {"ipp://" + extra.address() + "/ipp/print", extra.address()},
      // The device is this computer itself.
      {"socket://127.0.0.1:9100", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    FakeQueue queue;
    // Reaches pdehost as the device-uri attribute in the reply to Get-Printer-Attributes.
    queue.device = c.device;
    FakeIppServer server(queue);
    const PdehostRun run = Print(server);
    ASSERT_EQ(run.exitStatus, 0) << c.device << ": " << run.err << run.failure;
    // Stays empty when the ticket has no such entry, and the comparison below then fails instead
    // of passing unnoticed.
    std::string entry;
    const nlohmann::json result = nlohmann::json::parse(run.out);
    for (const auto& e : result.at("ticket"))
      if (e.at("key").get<std::string>().ends_with("JBAIPAddressStringTicket")) entry = e.at("value");
    EXPECT_EQ(entry, TicketAddress(c.address)) << c.device;
  }
}

}  // namespace
