// The one-window-per-job bookkeeping, over a launcher that only records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Prompts.h"

namespace {

class RecordingLauncher : public Launcher {
 public:
  pid_t Open(int jobID) override {
    log.push_back("open " + std::to_string(jobID));
    return failOpen ? -1 : nextPID++;
  }
  void Close(pid_t prompt) override { log.push_back("close pid " + std::to_string(prompt)); }

  std::vector<std::string> log;
  pid_t nextPID = 100;
  bool failOpen = false;
};

struct Step {
  enum { kLook, kEnded } kind;
  std::vector<int> waiting;  // kLook
  pid_t ended = 0;           // kEnded
};

struct Journey {
  const char* what;
  std::vector<Step> steps;
  std::vector<std::string> log;
  std::vector<int> openAtEnd;
};

TEST(PromptsTest, OneWindowPerWaitingJobForAsLongAsItWaits) {
  const Journey journeys[] = {
      {"each waiting job gets one window, however often it is seen",
       {{Step::kLook, {3, 5}}, {Step::kLook, {3, 5}}, {Step::kLook, {3, 5, 8}}},
       {"open 3", "open 5", "open 8"},
       {3, 5, 8}},
      {"a job answered or cancelled elsewhere loses its window",
       {{Step::kLook, {3, 5}}, {Step::kLook, {5}}},
       {"open 3", "open 5", "close pid 100"},
       {5}},
      {"a window the person closed is not opened again while its job waits",
       {{Step::kLook, {3}}, {Step::kEnded, {}, 100}, {Step::kLook, {3}}, {Step::kLook, {3}}},
       {"open 3"},
       {}},
      {"a job that waits again after it stopped waiting gets a new window",
       {{Step::kLook, {3}}, {Step::kEnded, {}, 100}, {Step::kLook, {}}, {Step::kLook, {3}}},
       {"open 3", "open 3"},
       {3}},
      {"the end of a window already closed changes nothing",
       {{Step::kLook, {3}}, {Step::kLook, {}}, {Step::kEnded, {}, 100}, {Step::kLook, {3}}},
       {"open 3", "close pid 100", "open 3"},
       {3}},
      {"an unknown process ending changes nothing",
       {{Step::kLook, {3}}, {Step::kEnded, {}, 999}, {Step::kLook, {3}}},
       {"open 3"},
       {3}},
  };
  for (const Journey& journey : journeys) {
    RecordingLauncher launcher;
    Prompts prompts(launcher);
    for (const Step& step : journey.steps)
      if (step.kind == Step::kLook)
        prompts.Update(step.waiting);
      else
        prompts.Ended(step.ended);
    EXPECT_EQ(launcher.log, journey.log) << journey.what;
    std::vector<int> open;
    for (int job : {3, 5, 8})
      if (prompts.IsOpen(job)) open.push_back(job);
    EXPECT_EQ(open, journey.openAtEnd) << journey.what;
  }
}

// A dialog program that cannot be started is tried once per waiting job, not at every look.
TEST(PromptsTest, APromptThatCannotStartIsNotRetriedAtEveryLook) {
  RecordingLauncher launcher;
  launcher.failOpen = true;
  Prompts prompts(launcher);
  for (int look = 0; look < 3; ++look) prompts.Update({4});
  EXPECT_EQ(launcher.log, std::vector<std::string>{"open 4"});
  EXPECT_EQ(prompts.openCount(), 0u);
}

}  // namespace
