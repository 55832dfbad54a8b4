#include "Interrupts.h"

#include <atomic>

namespace {

// Also read by a connection's watchdog thread; lock-free, so safe in the handler too.
std::atomic<int> noted = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void Note(int signal) {
  if (!noted) noted = signal;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  noted = 0;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // A wait that a signal breaks is taken up again; the connection's own check ends it.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

InterruptWatch::~InterruptWatch() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

int InterruptWatch::Signal() { return noted; }
