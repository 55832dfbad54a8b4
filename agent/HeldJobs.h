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

// Whether a job attribute is one of the ticket's entries.
bool IsTicketEntryName(const std::string& name);
// Whether a device URI sends its jobs through our backend.
bool IsVqpdeDeviceURI(const std::string& uri);
// Whether a job's printer-state message is the one our backend leaves on a job it holds.
bool IsWaitMessage(const std::string& message);

class HeldJobs {
 public:
  HeldJobs();
  HeldJobs(const HeldJobs&) = delete;
  HeldJobs& operator=(const HeldJobs&) = delete;

  // One look at the server; nothing when it could not be asked (failure() says why, as one line).
  std::optional<JobLook> Look();
  const std::string& failure() const { return failure_; }
  // Whether the server is this computer's own, whose job signals reach the system bus.
  bool ServerIsLocal() const;

 private:
  using Response = std::unique_ptr<ipp_t, void (*)(ipp_t*)>;
  Response Ask(ipp_t* request, const char* resource);
  std::optional<bool> QueueIsVqpde(const std::string& printerURI);
  std::optional<bool> CarriesEntries(int jobID);

  std::string host_;
  int port_;
  std::string user_;
  std::unique_ptr<http_t, void (*)(http_t*)> http_{nullptr, httpClose};
  std::string failure_;
  struct QueueKind {
    bool vqpde;
    std::chrono::steady_clock::time_point asked;
  };
  std::map<std::string, QueueKind> queues_;  // by printer URI
};
