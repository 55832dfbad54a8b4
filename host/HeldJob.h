// pdehost --job: the job the dialog answers is one of the calling user's own, held on the server
// until the panes' details are given. The queue and its PPD come from the server, and the job's
// name is the document's.
//
// Every request goes as the calling user, so the server's policy judges what pdehost asks; the
// checks here only turn what the server shows into one plain line before a dialog opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Connection.h"
#include "JobTicket.h"
#include "Result.h"

class HeldJob {
 public:
  // Looks the job up. Throws HostError (exit 2) when the server has no such job for the caller,
  // when it is another user's, when it is not held, or when it already carries the panes'
  // entries; NotSubmitted (exit 3) when the server cannot be reached.
  HeldJob(int id, double timeout);
  HeldJob(const HeldJob&) = delete;
  HeldJob& operator=(const HeldJob&) = delete;

  const std::string& queue() const { return queue_; }
  const std::string& documentName() const { return name_; }

  // Sets the entries on the job, in their order, and releases it in the same request, so that it
  // prints again from its first filter with them. Throws NotSubmitted.
  SubmittedJob Answer(const std::vector<TicketEntry>& ticket);
  // Cancels the job. Throws NotSubmitted.
  void Cancel();

 private:
  [[noreturn]] void Fail(const std::string& what) const;

  int id_;
  std::string queue_;
  std::string name_;
  std::unique_ptr<CupsConnection> connection_;
};
