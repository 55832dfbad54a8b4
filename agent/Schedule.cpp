/*
 * Turns the outcome of each look into the wait before the next, remembering failures and when each
 * settling job was first seen.
 */
#include "Schedule.h"

#include <algorithm>

Schedule::Millis Schedule::AfterLook(bool answered, const std::vector<int>& settling, Clock::time_point now,
                                     bool signals) {
  lastLook_ = now;
  if (!answered) {
    // Failures in a row give 1000, 2000, 4000, 4000 ms.
    retry_ = retry_.count() == 0 ? kFirstRetry : std::min(retry_ * 2, kLongestRetry);
    return retry_;
  }
  retry_ = Millis(0);
  std::map<int, Clock::time_point> since;
  bool quick = false;
  for (int job : settling) {
    const auto known = settlingSince_.find(job);
    const Clock::time_point first = known == settlingSince_.end() ? now : known->second;
    since[job] = first;
    quick = quick || now - first < kSettleTime;
  }
  settlingSince_ = std::move(since);
  return quick ? kQuick : signals ? kIdleWithSignals : kIdle;
}

Schedule::Millis Schedule::AfterSignal(Clock::time_point now) const {
  const auto next = lastLook_ + kQuick;
  // Rounded up so the look never comes early: 20.4 ms after the last one, 29.6 ms remain and 30 is
  // returned.
  return next <= now ? Millis(0) : std::chrono::ceil<Millis>(next - now);
}
