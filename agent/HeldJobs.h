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

#include "Connection.h"

struct JobLook {
  std::vector<int> waiting;  // ascending job IDs
  // Jobs of ours on a vqpde queue that are pending or printing: they may be held any moment.
  std::vector<int> settling;
};

class HeldJobs {
 public:
  HeldJobs();
  ~HeldJobs();
  HeldJobs(const HeldJobs&) = delete;
  HeldJobs& operator=(const HeldJobs&) = delete;

  // One look at the server; nothing when it could not be asked (failure() says why, as one line).
  std::optional<JobLook> Look();
  // A look in two halves, for a poller that wants to be woken by nothing but its own timers: Ask
  // sends the question and leaves its answer on the connection; LookAhead, at a later turn, finds
  // that answer whole and sees the server as it was when asked. Without a question left (none
  // asked, or it could not be sent or answered), LookAhead asks afresh, as Look does; Look drops
  // a question left. Ask says whether the question went.
  bool Ask();
  std::optional<JobLook> LookAhead();
  const std::string& failure() const { return failure_; }
  // Whether the server is this computer's own, whose job signals reach the system bus.
  bool ServerIsLocal() const { return local_; }
  // host:port, or the socket's path.
  const std::string& server() const { return server_; }

 private:
  // Made anew after one that failed. Throws CupsFailure.
  CupsConnection& Connection();
  bool QueueIsVqpde(const std::string& queue);
  std::optional<JobLook> LookAt(bool ahead);
  // The answer to Get-Jobs: the one left waiting when ahead allows it, else a new one.
  IppMessage JobsResponse(bool ahead);
  void Failed(const CupsFailure& failure);

  std::string server_;
  bool local_;
  std::unique_ptr<CupsConnection> connection_;
  bool requestLeft_ = false;  // a Get-Jobs on connection_ whose answer is not read yet
  std::string failure_;
  struct QueueKind {
    bool vqpde;
    std::chrono::steady_clock::time_point asked;
  };
  std::map<std::string, QueueKind> queues_;  // by name
};
