// The job signals cupsd sends on the system bus anyway (com.redhat.PrinterSpooler: a job queued,
// a job started, a queue changed): a hint to look at the server now. They are only listened to;
// no subscription is made at the server, since the first dbus:// subscription takes the server's
// notifier for itself and the desktop's own printer notifications hold it.
//
// A signal carries nothing the agent believes: anyone on the bus may send one, and all it causes
// is a look at the server, no more often than the schedule allows. A bus that is not there, or
// goes away, is tried again later; the agent polls meanwhile.
#pragma once

#include <gio/gio.h>

#include <functional>

class JobSignals {
 public:
  // onSignal runs on the thread's main loop.
  explicit JobSignals(std::function<void()> onSignal);
  ~JobSignals();
  JobSignals(const JobSignals&) = delete;
  JobSignals& operator=(const JobSignals&) = delete;

  bool connected() const { return connection_ != nullptr; }

 private:
  static constexpr unsigned kFirstRetrySeconds = 5;
  static constexpr unsigned kLongestRetrySeconds = 60;

  void Connect();
  void Connected(GDBusConnection* connection);
  void Lost();
  void RetryLater();

  std::function<void()> onSignal_;
  GCancellable* cancel_;
  GDBusConnection* connection_ = nullptr;
  unsigned subscription_ = 0;
  gulong closedHandler_ = 0;
  unsigned retryTimer_ = 0;
  unsigned retrySeconds_ = kFirstRetrySeconds;
};
