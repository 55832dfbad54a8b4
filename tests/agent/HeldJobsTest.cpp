// Which jobs the agent takes for waiting ones, on a real cupsd: only the caller's own, held by the
// backend on a vqpde queue and still without entries.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "HeldJobs.h"
#include "support/FakeIppServer.h"
#include "support/HoldingServer.h"

namespace {

using vqtest::HoldingServer;

class HeldJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(server_.failure(), "");
    cupsSetServer(server_.cupsd().server().c_str());
    cupsSetUser("root");
  }
  void TearDown() override {
    cupsSetServer(nullptr);
    cupsSetUser(nullptr);
  }

  // Looks until the job is among the waiting ones, up to the agent's one second.
  bool SeenWaiting(HeldJobs& jobs, int jobID) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do {
      const auto look = jobs.Look();
      if (look && std::count(look->waiting.begin(), look->waiting.end(), jobID)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  HoldingServer server_;
};

TEST_F(HeldJobsTest, AJobFromLpWaitsWithinASecondAndNoLongerOnceAnswered) {
  HeldJobs jobs;
  const int job = server_.Print("Office");
  ASSERT_GT(job, 0);
  EXPECT_TRUE(SeenWaiting(jobs, job));
  ASSERT_TRUE(server_.Answer(job));
  const auto look = jobs.Look();
  ASSERT_TRUE(look);
  EXPECT_TRUE(look->waiting.empty());
  EXPECT_NE(server_.cupsd().WaitForJob(job), nullptr);
  EXPECT_NE(server_.cupsd().Recorded(job, "options").find("PrintTypeTicketKey=1"), std::string::npos);
}

TEST_F(HeldJobsTest, HeldJobsThatAreNotOursToAskForAreLeftAlone) {
  struct Case {
    const char* what;
    const char* queue;
    const char* user;
    const char* holdUntil;
    const char* entry;
  };
  const Case cases[] = {
      {"held by its owner on purpose", "Office", "root", "indefinite", ""},
      {"held on purpose, with entries", "Office", "root", "indefinite", "com.corvane.mrt.printsettings.X"},
      {"on a queue that is no vqpde queue", "Plain", "root", "indefinite", ""},
      {"another user's", "Office", "somebody", "", ""},
  };
  HeldJobs jobs;
  std::vector<int> printed;
  for (const Case& c : cases) {
    printed.push_back(server_.Print(c.queue, c.user, c.holdUntil, c.entry));
    ASSERT_GT(printed.back(), 0) << c.what;
    ASSERT_TRUE(server_.WaitForState(printed.back(), IPP_JSTATE_HELD)) << c.what;
  }
  // The backend held the other user's job; the look comes after it.
  const auto look = jobs.Look();
  ASSERT_TRUE(look) << jobs.failure();
  EXPECT_TRUE(look->waiting.empty());
}

TEST_F(HeldJobsTest, AHeldJobGivenEntriesButNotReleasedNoLongerWaits) {
  HeldJobs jobs;
  const int job = server_.Print("Office");
  ASSERT_TRUE(SeenWaiting(jobs, job));
  ASSERT_TRUE(server_.Answer(job, /*release=*/false));
  ASSERT_EQ(server_.JobState(job), IPP_JSTATE_HELD);
  const auto look = jobs.Look();
  ASSERT_TRUE(look);
  EXPECT_TRUE(look->waiting.empty());
}

// A look in two halves sees the server as it was when asked; a plain look, or one with nothing
// asked before, sees it as it is.
TEST_F(HeldJobsTest, AnAnswerLeftOnTheConnectionIsTheServerAsItWasWhenAsked) {
  HeldJobs jobs;
  ASSERT_TRUE(jobs.Ask()) << jobs.failure();
  const int job = server_.Print("Office");
  ASSERT_GT(job, 0);
  ASSERT_TRUE(server_.WaitForState(job, IPP_JSTATE_HELD));
  auto look = jobs.LookAhead();
  ASSERT_TRUE(look) << jobs.failure();
  EXPECT_TRUE(look->waiting.empty());
  look = jobs.LookAhead();
  ASSERT_TRUE(look) << jobs.failure();
  EXPECT_EQ(look->waiting, std::vector<int>{job});

  ASSERT_TRUE(server_.Answer(job));
  ASSERT_TRUE(server_.WaitForState(job, IPP_JSTATE_COMPLETED));
  const int next = server_.Print("Office");
  ASSERT_TRUE(server_.WaitForState(next, IPP_JSTATE_HELD));
  ASSERT_TRUE(jobs.Ask());
  ASSERT_TRUE(server_.Answer(next));
  look = jobs.Look();
  ASSERT_TRUE(look) << jobs.failure();
  EXPECT_TRUE(look->waiting.empty());
  // The question left was dropped, not read as the next one's answer.
  look = jobs.LookAhead();
  ASSERT_TRUE(look) << jobs.failure();
  EXPECT_TRUE(look->waiting.empty());
}

// Whether the question of a look was left on the connection when cupsd restarted (and closed it)
// or not, the agent finds the server again and the jobs printed since.
TEST_F(HeldJobsTest, ARestartedServerIsAskedAgain) {
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "answer left on the connection" : "a round trip each");
    HeldJobs jobs;
    ASSERT_TRUE(jobs.Look());
    if (ahead) {
      ASSERT_TRUE(jobs.Ask());
    }
    // cupsd restarts itself on SIGHUP, as after a change of its configuration.
    ASSERT_EQ(kill(server_.cupsd().cupsdPID(), SIGHUP), 0);
    const int job = [&] {
      for (int attempt = 0; attempt < 100; ++attempt, std::this_thread::sleep_for(std::chrono::milliseconds(50)))
        if (const int id = server_.Print("Office")) return id;
      return 0;
    }();
    ASSERT_GT(job, 0);
    bool seen = false;
    for (int attempt = 0; attempt < 50 && !seen;
         ++attempt, std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
      const auto look = ahead ? jobs.LookAhead() : jobs.Look();
      seen = look && look->waiting == std::vector<int>{job};
      if (ahead) jobs.Ask();
    }
    EXPECT_TRUE(seen);
    ASSERT_TRUE(server_.Cancel(job));
  }
}

}  // namespace

// A server that is not there, or takes the connection and never answers, costs a bounded wait and
// a one-line reason.
TEST(HeldJobsServerTest, AServerThatIsDownOrSilentFailsTheLookInBoundedTime) {
  const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int silentPort = ntohs(address.sin_port);
  // A port nothing listens on: the silent one's neighbour is very likely free, and checked.
  const int downPort = silentPort == 65535 ? silentPort - 1 : silentPort + 1;

  for (const int port : {downPort, silentPort}) {
    cupsSetServer(("127.0.0.1:" + std::to_string(port)).c_str());
    for (const bool ahead : {false, true}) {
      SCOPED_TRACE(ahead ? "asked, and read at the next turn" : "a round trip");
      HeldJobs jobs;
      const auto start = std::chrono::steady_clock::now();
      if (ahead) {
        EXPECT_EQ(jobs.Ask(), port == silentPort) << port;
      }
      EXPECT_FALSE(ahead ? jobs.LookAhead() : jobs.Look()) << port;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << port;
      EXPECT_NE(jobs.failure().find("127.0.0.1"), std::string::npos) << jobs.failure();
      EXPECT_EQ(jobs.failure().find('\n'), std::string::npos);
    }
  }
  cupsSetServer(nullptr);
  close(silent);
}

// A server that keeps sending a little (a byte every fifth of a second, "100 Continue" without end,
// the body at a trickle) holds a look no longer than the agent's bound of 3 s either: the agent's
// one loop would freeze every prompt.
TEST(HeldJobsServerTest, AServerThatKeepsSendingALittleFailsTheLookInBoundedTime) {
  enum class Shape { Dribble, EndlessContinue, Trickle };
  for (const Shape shape : {Shape::Dribble, Shape::EndlessContinue, Shape::Trickle}) {
    vqtest::FakeIppServer server([shape](const vqtest::FakeRequest& r) {
      vqtest::FakeReply reply;
      reply.bytes = vqtest::FakeIppServer::IppAnswer(r, IPP_STATUS_OK);
      reply.endlessContinue = shape == Shape::EndlessContinue;
      reply.pace = std::chrono::milliseconds(200);
      reply.pacedFrom = shape == Shape::Trickle ? reply.bytes.find("\r\n\r\n") + 4 : 0;
      return reply;
    });
    cupsSetServer(server.server().c_str());
    for (const bool ahead : {false, true}) {
      SCOPED_TRACE(std::string(ahead ? "asked, and read at the next turn" : "a round trip") + ", shape " +
                   std::to_string(static_cast<int>(shape)));
      HeldJobs jobs;
      if (ahead) {
        ASSERT_TRUE(jobs.Ask());
      }
      const auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(ahead ? jobs.LookAhead() : jobs.Look());
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
      EXPECT_NE(jobs.failure().find("Get-Jobs: no answer from the server in 3 s"), std::string::npos) << jobs.failure();
    }
  }
  cupsSetServer(nullptr);
}

// The answer to a question asked at one turn waits on the connection until the next, however long
// after: that wait is no step, and no deadline cuts it.
TEST(HeldJobsServerTest, AnAnswerLeftForTheNextTurnLongerThanTheBoundIsStillRead) {
  vqtest::FakeIppServer server([](const vqtest::FakeRequest& r) {
    vqtest::FakeReply reply;
    reply.bytes = vqtest::FakeIppServer::IppAnswer(r, IPP_STATUS_OK);
    return reply;
  });
  cupsSetServer(server.server().c_str());
  HeldJobs jobs;
  ASSERT_TRUE(jobs.Ask());
  std::this_thread::sleep_for(std::chrono::seconds(4));
  EXPECT_TRUE(jobs.LookAhead()) << jobs.failure();
  EXPECT_EQ(server.Count(IPP_OP_GET_JOBS), 1) << "the question was asked again";
  cupsSetServer(nullptr);
}
