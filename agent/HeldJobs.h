// The calling user's jobs that wait for the panes' entries, as the CUPS server that libcups names
// (CUPS_SERVER, client.conf, the default socket) has them.
//
// A job waits when it is held, on a queue whose device URI has the vqpde: scheme, with the state
// message our backend leaves when it holds a job, and carries none of the ticket's entries.
// job-state-reasons says nothing here: the scheduler overwrites the reason a backend gives when it
// holds a job.
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct JobLook {
  std::vector<int> waiting;  // ascending job IDs
  // Jobs of ours on a vqpde queue that are pending or printing: they may be held any moment.
  std::vector<int> settling;
};

class HeldJobs {
 public:
  HeldJobs();
  HeldJobs(const HeldJobs&) = delete;
  HeldJobs& operator=(const HeldJobs&) = delete;

  // One look at the server; nothing when it could not be asked (failure() says why, as one line).
  std::optional<JobLook> Look();
  const std::string& failure() const { return failure_; }
  // host:port, or the socket's path.
  std::string server() const { return host_.front() == '/' ? host_ : host_ + ":" + std::to_string(port_); }
  // Whether the server is this computer's own, whose job signals reach the system bus.
  bool ServerIsLocal() const;

 private:
  // The connection, made anew after one that failed; null when the server cannot be reached.
  http_t* Connection();
  void Failed(const std::string& what, const std::string& why);
  std::optional<bool> QueueIsVqpde(const std::string& queue);

  std::string host_;
  int port_;
  std::unique_ptr<http_t, void (*)(http_t*)> http_{nullptr, httpClose};
  std::string failure_;
  struct QueueKind {
    bool vqpde;
    std::chrono::steady_clock::time_point asked;
  };
  std::map<std::string, QueueKind> queues_;  // by name
};
