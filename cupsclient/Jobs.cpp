/*
 * Builds the IPP requests about jobs, sends them through CupsConnection::Do and turns the job
 * groups of the answers into HeldJobInfo values. Looking up one job and listing several share
 * ReadJob, which walks the response with libcups' own cursor, so each response is read once from
 * front to back. A held job is recognised as waiting by the start of its printer state message,
 * which WaitingMessage writes and IsWaitingMessage tests. Releasing and cancelling return nothing:
 * coming back without a CupsFailure means that the server accepted.
 */
#include "Jobs.h"

#include <cstring>

#include "PaneEntries.h"

namespace vqcups {

namespace {

// Both writes and recognises the message: after a change here, jobs already held with the old text
// no longer count as waiting.
constexpr const char* kWaitingPrefix = "Waiting for the print details: ";

// The caller owns the request until it hands it to Do. ippNewRequest has already put in the
// charset and language, which IPP wants ahead of the target URI.
ipp_t* JobRequest(ipp_op_t operation, int jobID) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, JobURI(jobID).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return request;
}

// The job whose attributes start at first and run to the next separator (or the end); *stop is
// the attribute after them.
HeldJobInfo ReadJob(ipp_t* response, ipp_attribute_t* first, ipp_attribute_t** stop = nullptr) {
  HeldJobInfo job;
  // first must be the attribute the response's cursor stands on, because ippNextAttribute goes on
  // from the cursor and not from a. Separators between groups have no name, which ends the loop.
  ipp_attribute_t* a = first;
  for (; a && ippGetGroupTag(a) == IPP_TAG_JOB && ippGetName(a); a = ippNextAttribute(response)) {
    const char* name = ippGetName(a);
    // Null for a value that is not a string; the field then keeps its default.
    const char* text = ippGetString(a, 0, nullptr);
    if (!std::strcmp(name, "job-id"))
      job.id = ippGetInteger(a, 0);
    else if (!std::strcmp(name, "job-state"))
      job.state = static_cast<ipp_jstate_t>(ippGetInteger(a, 0));
    else if (!std::strcmp(name, "job-originating-user-name") && text)
      job.owner = text;
    else if (!std::strcmp(name, "job-name") && text)
      job.name = text;
    else if (!std::strcmp(name, "job-printer-state-message") && text)
      job.stateMessage = text;
    else if (!std::strcmp(name, "job-printer-uri") && text)
      job.queue = std::strrchr(text, '/') ? std::strrchr(text, '/') + 1 : text;
    else if (IsPaneEntry(name))
      job.carriesEntries = true;
  }
  if (stop) *stop = a;
  return job;
}

}  // namespace

bool IsWaitingURI(const std::string& deviceURI) { return deviceURI.starts_with(std::string(kWaitingScheme) + ":"); }

std::string PrinterURI(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  // The coding escapes what a URI cannot hold as it stands: the queue "a b" becomes
  // /printers/a%20b.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  return uri;
}

bool IsNotFound(const CupsFailure& failure) {
  // The IPP status comes from libcups' record of the last request, not from the failure, so ask
  // before sending another request.
  return failure.kind() == CupsFailure::Kind::Refused && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
}

std::string JobURI(int jobID) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobID);
  return uri;
}

std::string WaitingMessage(int jobID) {
  // For job 42: "Waiting for the print details: answer with pdehost --job 42 or cancel 42".
  return kWaitingPrefix + std::string("answer with pdehost --job ") + std::to_string(jobID) + " or cancel " +
         std::to_string(jobID);
}

bool IsWaitingMessage(const std::string& message) { return message.starts_with(kWaitingPrefix); }

std::optional<HeldJobInfo> LookUpJob(CupsConnection& connection, int jobID) {
  ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, jobID);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  IppMessage response;
  try {
    response = connection.Do(request, "/", "Get-Job-Attributes");
  } catch (const CupsFailure& e) {
    if (IsNotFound(e)) return std::nullopt;
    throw;
  }
  ipp_attribute_t* first = ippFirstAttribute(response.get());
  while (first && ippGetGroupTag(first) != IPP_TAG_JOB) first = ippNextAttribute(response.get());
  // With no job group first is null and the ID stays 0, so the comparison below gives nullopt for
  // any real job ID.
  HeldJobInfo job = ReadJob(response.get(), first);
  if (job.id != jobID) return std::nullopt;
  return job;
}

ipp_t* UnfinishedJobsRequest() {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  // Names the server rather than one queue, so the jobs of all its queues are asked for.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  static const char* const wanted[] = {
      "job-id", "job-state", "job-originating-user-name", "job-name", "job-printer-state-message", "job-printer-uri"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted), nullptr,
                wanted);
  return request;
}

std::vector<HeldJobInfo> JobsOfResponse(ipp_t* response) {
  std::vector<HeldJobInfo> jobs;
  ipp_attribute_t* a = ippFirstAttribute(response);
  while (a) {
    if (ippGetGroupTag(a) != IPP_TAG_JOB || !ippGetName(a)) {
      a = ippNextAttribute(response);
      continue;
    }
    // ReadJob leaves a on the attribute that ended the job, or null. Since a is a named job
    // attribute here, at least one is consumed and the loop always advances.
    HeldJobInfo job = ReadJob(response, a, &a);
    // A group without a job-id keeps ID 0 and is dropped, since no request could name it.
    if (job.id > 0) jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<HeldJobInfo> WaitingJobsOfCaller(CupsConnection& connection) {
  IppMessage response;
  try {
    response = connection.Do(UnfinishedJobsRequest(), "/", "Get-Jobs");
  } catch (const CupsFailure& e) {
    // A server without jobs of the caller's answers "not found".
    if (IsNotFound(e)) return {};
    throw;
  }
  std::vector<HeldJobInfo> jobs = JobsOfResponse(response.get());
  // The request asks for every unfinished job, so pending and printing ones are sorted out here;
  // those that stay keep the server's order.
  std::erase_if(
      jobs, [](const HeldJobInfo& job) { return job.state != IPP_JSTATE_HELD || !IsWaitingMessage(job.stateMessage); });
  return jobs;
}

void ReleaseWithEntries(CupsConnection& connection, int jobID, const std::vector<TicketEntry>& entries) {
  ipp_t* request = JobRequest(IPP_OP_SET_JOB_ATTRIBUTES, jobID);
  AddTicketAttributes(request, entries);
  // Sent together with the entries, so there is no moment at which the job is released without
  // them.
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "no-hold");
  connection.Do(request, "/jobs", "Set-Job-Attributes");
}

void CancelHeldJob(CupsConnection& connection, int jobID) {
  connection.Do(JobRequest(IPP_OP_CANCEL_JOB, jobID), "/jobs", "Cancel-Job");
}

}  // namespace vqcups
