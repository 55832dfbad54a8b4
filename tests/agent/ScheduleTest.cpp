// When the agent looks again: once a second idle (every two seconds where signals are heard), quickly while a job is on
// its way to being held, with growing waits while the server is down, and at once (but not in a burst) after a signal.
#include <gtest/gtest.h>

#include "Schedule.h"

namespace {

using Millis = Schedule::Millis;
using Clock = Schedule::Clock;

TEST(ScheduleTest, IdleQuickAndRetryWaits) {
  struct Look {
    bool answered;
    std::vector<int> settling;
    Millis at;  // since the start
    Millis wait;
    bool signals = false;
  };
  struct Case {
    const char* what;
    std::vector<Look> looks;
  };
  const Case cases[] = {
      {"idle", {{true, {}, Millis(0), Schedule::kIdle}, {true, {}, Millis(1000), Schedule::kIdle}}},
      {"idle where signals are heard", {{true, {}, Millis(0), Schedule::kIdleWithSignals, true}}},
      {"a settling job earns quick looks where signals are heard too",
       {{true, {7}, Millis(0), Schedule::kQuick, true}}},
      {"a settling job earns quick looks for a while, then no more",
       {{true, {7}, Millis(0), Schedule::kQuick},
        {true, {7}, Millis(2900), Schedule::kQuick},
        {true, {7}, Millis(3000), Schedule::kIdle},
        {true, {7, 8}, Millis(4000), Schedule::kQuick}}},
      {"a job that settles again later is new again",
       {{true, {7}, Millis(0), Schedule::kQuick},
        {true, {}, Millis(100), Schedule::kIdle},
        {true, {7}, Millis(5000), Schedule::kQuick}}},
      {"a server that is down is asked again less and less often, up to a limit",
       {{false, {}, Millis(0), Millis(1000)},
        {false, {}, Millis(1000), Millis(2000)},
        {false, {}, Millis(3000), Millis(4000)},
        {false, {}, Millis(7000), Millis(4000)},
        {true, {}, Millis(11000), Schedule::kIdle},
        {false, {}, Millis(12000), Millis(1000)}}},
      {"a failed look forgets nothing it knew of settling jobs",
       {{true, {7}, Millis(0), Schedule::kQuick},
        {false, {}, Millis(100), Millis(1000)},
        {true, {7}, Millis(3500), Schedule::kIdle}}},
  };
  for (const Case& c : cases) {
    Schedule schedule;
    const Clock::time_point start{};
    for (const Look& look : c.looks)
      EXPECT_EQ(schedule.AfterLook(look.answered, look.settling, start + look.at, look.signals).count(),
                look.wait.count())
          << c.what << " at " << look.at.count();
  }
}

TEST(ScheduleTest, ASignalCausesALookNowButNoBurst) {
  Schedule schedule;
  const Clock::time_point start{};
  schedule.AfterLook(true, {}, start);
  EXPECT_EQ(schedule.AfterSignal(start + Millis(500)), Millis(0));
  EXPECT_EQ(schedule.AfterSignal(start + Millis(10)), Schedule::kQuick - Millis(10));
}

}  // namespace
