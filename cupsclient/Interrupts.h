// Ctrl-C, a hang-up or a termination request while a job is on its way must not end the program
// half way: the part already sent would stay with the server. While a watch lives, SIGINT, SIGHUP
// and SIGTERM are only noted; the code that sends asks whether one came (and a connection made
// interruptible gives up its wait at once), undoes what it started and ends with 128 + the signal.
// Later signals change nothing of that.
#pragma once

#include <csignal>
#include <cstddef>
#include <iterator>

class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The first signal noted, or 0.
  static int Signal();

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[std::size(kSignals)];
};

// The exit status of a program that ended because of the signal: 130, 143, 129.
inline int ExitStatusForSignal(int signal) { return 128 + signal; }
