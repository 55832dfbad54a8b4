// Jobs as their owner sees them: the job a held-job prompt answers, the held jobs of the caller,
// and the two ways a prompt ends a wait (the entries with the release, or a cancel).
//
// Every request goes as the calling user (cupsUser()), so the server's operation policy decides
// what that user may see and do: another user's job shows no owner, and answering it is refused
// by the server itself.
#pragma once

#include <cups/cups.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Connection.h"
#include "JobTicket.h"

namespace vqcups {

// The scheme of a queue whose jobs wait for the panes' details before they print.
inline constexpr const char* kWaitingScheme = "vqpde";

// Whether a device URI is vqpde:<the printer's own URI>, a queue whose jobs wait.
bool IsWaitingURI(const std::string& deviceURI);

// The printer-uri of a queue of the server the connection talks to.
std::string PrinterURI(const std::string& queue);

// Whether the server refused with "not found": no such job or queue, or none to list.
bool IsNotFound(const CupsFailure& failure);

// The job-printer-state-message of a job that waits for the panes' details, and whether a message
// is one. The job's ID is in it, so that a person who reads `lpstat -l` knows the command to run.
std::string WaitingMessage(int jobID);
bool IsWaitingMessage(const std::string& message);

struct HeldJobInfo {
  int id = 0;
  std::string owner;  // empty when the server does not show it to the caller
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  std::string name;             // job-name: the document's name
  std::string queue;            // from job-printer-uri
  std::string stateMessage;     // job-printer-state-message
  bool carriesEntries = false;  // some pane entry is among its attributes
};

// The job-uri by which requests name the job.
std::string JobURI(int jobID);

// Each throws CupsFailure when the server cannot be reached, does not answer in time or refuses.

// Get-Job-Attributes for one job; nullopt when the server has no such job.
std::optional<HeldJobInfo> LookUpJob(CupsConnection& connection, int jobID);

// The caller's held jobs that wait for the panes (Get-Jobs with my-jobs), oldest first.
std::vector<HeldJobInfo> WaitingJobsOfCaller(CupsConnection& connection);

// The Get-Jobs request of the caller's unfinished jobs that WaitingJobsOfCaller sends, and every
// job of its response (carriesEntries is not known from it), for a caller that sends it its own
// way and wants the jobs on their way to being held too.
ipp_t* UnfinishedJobsRequest();
std::vector<HeldJobInfo> JobsOfResponse(ipp_t* response);

// Set-Job-Attributes with the entries as name values in their order and job-hold-until=no-hold in
// the same request, so the job runs again from its first filter with them.
void ReleaseWithEntries(CupsConnection& connection, int jobID, const std::vector<TicketEntry>& entries);

// Cancel-Job.
void CancelHeldJob(CupsConnection& connection, int jobID);

}  // namespace vqcups
