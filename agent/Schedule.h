// When the agent looks at the server next.
//
// Idle, once a second: a job held on a remote server (which sends no signals) is seen within that
// time. Where the server's job signals are heard, every two seconds: a signal brings a new job to
// the agent's notice at once, and the look is only the fallback for one that was missed. While a job of ours is on its
// way to the backend (pending or printing on a vqpde queue), a few seconds of quick looks catch the moment it is held.
// A server that does not answer is asked again after a wait that doubles up to a few seconds, so a
// restarted cupsd is found again soon and a server that stays down costs nothing. A job signal from
// the system bus asks for a look now, but never more often than a quick look would.
#pragma once

#include <chrono>
#include <map>
#include <vector>

class Schedule {
 public:
  using Clock = std::chrono::steady_clock;
  using Millis = std::chrono::milliseconds;

  static constexpr Millis kIdle{1000};
  static constexpr Millis kIdleWithSignals{2000};
  static constexpr Millis kQuick{50};
  // Longer than the server takes to answer a look, as a rule: what a poller that does not wait
  // for the answer gives it before it reads.
  static constexpr Millis kAnswerTime{25};
  static constexpr Millis kFirstRetry{1000};
  static constexpr Millis kLongestRetry{4000};
  // How long one job earns quick looks, so that a long print does not keep the agent busy.
  static constexpr Millis kSettleTime{3000};

  // After a look: settling are the jobs that may be held soon (ignored when the look failed);
  // signals says whether the server's job signals are heard. Returns the wait until the next look.
  Millis AfterLook(bool answered, const std::vector<int>& settling, Clock::time_point now, bool signals = false);
  // A signal came: the wait until a look it should cause (zero: now).
  Millis AfterSignal(Clock::time_point now) const;
  // Whether the last look failed.
  bool failing() const { return retry_.count() != 0; }

 private:
  Millis retry_{0};
  std::map<int, Clock::time_point> settlingSince_;
  Clock::time_point lastLook_{};
};
