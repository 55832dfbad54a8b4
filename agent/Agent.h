// The agent's day: look at the server when the schedule or a job signal says so, open a prompt for
// every job that waits, close the prompts of jobs that no longer wait, until it is told to stop.
// Everything runs on one thread's GLib main loop; a look at the server is bounded in time.
#pragma once

#include <glib.h>

#include <memory>
#include <set>
#include <string>

#include "HeldJobs.h"
#include "JobSignals.h"
#include "Prompts.h"
#include "Schedule.h"

// Prompts as processes of the dialog program: `DIALOG --gui --job ID` on this session's display,
// with the agent's own environment.
class DialogLauncher : public Launcher {
 public:
  using EndedCallback = void (*)(pid_t, void*);
  DialogLauncher(std::string program, EndedCallback ended, void* context)
      : program_(std::move(program)), ended_(ended), context_(context) {}
  pid_t Open(int jobID) override;
  void Close(pid_t prompt) override;
  // Ends every prompt at once, as the agent stops.
  void EndAll();

 private:
  // A prompt whose job was answered in it is about to end by itself; it gets this long first.
  static constexpr unsigned kCloseGraceMillis = 500;
  std::string program_;
  EndedCallback ended_;
  void* context_;
  std::set<pid_t> running_;  // not yet reaped, so their IDs are still theirs
};

class Agent {
 public:
  // dialog: the program to start for a prompt.
  explicit Agent(const std::string& dialog);
  ~Agent();
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  // Runs until SIGTERM, SIGINT or SIGHUP, and ends every prompt then. Returns the exit status.
  int Run();

 private:
  // What a timer does when it is due: a look with its own round trip, a look at the answer to a
  // question asked before (HeldJobs::LookAhead), or the question of such a look.
  enum class Step { Look, LookAhead, Ask };
  void LookNow(Step step = Step::Look);
  void LookIn(Schedule::Millis wait, Step step = Step::Look);
  void Next(Schedule::Millis wait);
  void Signalled();

  GMainLoop* loop_;
  HeldJobs jobs_;
  Schedule schedule_;
  DialogLauncher launcher_;
  Prompts prompts_;
  std::unique_ptr<JobSignals> signals_;
  unsigned timer_ = 0;
  Step timerStep_ = Step::Look;
  Schedule::Clock::time_point timerDue_{};
  bool wasFailing_ = false;
};
