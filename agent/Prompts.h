// One prompt window per waiting job: which jobs have one, which to open and which to close after a
// look at the server. The windows themselves are someone else's (a Launcher): this is only the
// bookkeeping, so that it can be tested without a desktop.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <vector>

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the prompt for the job; its process, or -1 when it could not be started.
  virtual pid_t Open(int jobID) = 0;
  // Ends a prompt whose job no longer waits; its end is not reported back.
  virtual void Close(pid_t prompt) = 0;
};

class Prompts {
 public:
  explicit Prompts(Launcher& launcher) : launcher_(launcher) {}

  // After a look that succeeded: waiting holds every job that waits now. Jobs answered or
  // cancelled elsewhere lose their window; new ones get one.
  void Update(const std::vector<int>& waiting);
  // A prompt's process ended by itself: answered, cancelled, closed by the person or failed. Its
  // job, if it still waits, gets no second window from this agent: a person who closed it meant
  // it, and a prompt that fails would fail again.
  void Ended(pid_t prompt);
  bool IsOpen(int jobID) const { return open_.count(jobID) != 0; }
  std::size_t openCount() const { return open_.size(); }

 private:
  Launcher& launcher_;
  std::map<int, pid_t> open_;  // by job ID
  std::set<int> ended_;        // jobs whose prompt ended while they still waited
};
