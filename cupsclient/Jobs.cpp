#include "Jobs.h"

#include <cstring>
#include <memory>

#include "PaneEntries.h"

namespace vqcups {

namespace {

constexpr const char* kWaitingPrefix = "Waiting for the print details: ";

using IppHolder = std::unique_ptr<ipp_t, void (*)(ipp_t*)>;

bool Failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

std::string JobURI(int jobID) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobID);
  return uri;
}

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
  ipp_attribute_t* a = first;
  for (; a && ippGetGroupTag(a) == IPP_TAG_JOB && ippGetName(a); a = ippNextAttribute(response)) {
    const char* name = ippGetName(a);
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

std::string WaitingMessage(int jobID) {
  return kWaitingPrefix + std::string("answer with pdehost --job ") + std::to_string(jobID) + " or cancel " +
         std::to_string(jobID);
}

bool IsWaitingMessage(const std::string& message) { return message.starts_with(kWaitingPrefix); }

std::optional<HeldJobInfo> LookUpJob(http_t* http, int jobID, std::string* error) {
  ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, jobID);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  IppHolder response(cupsDoRequest(http, request, "/"), ippDelete);
  if (!response || Failed(cupsLastError())) {
    *error = cupsLastErrorString();
    return std::nullopt;
  }
  ipp_attribute_t* first = ippFirstAttribute(response.get());
  while (first && ippGetGroupTag(first) != IPP_TAG_JOB) first = ippNextAttribute(response.get());
  HeldJobInfo job = ReadJob(response.get(), first);
  if (job.id != jobID) {
    *error = "the server did not describe the job";
    return std::nullopt;
  }
  return job;
}

ipp_t* UnfinishedJobsRequest() {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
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
    HeldJobInfo job = ReadJob(response, a, &a);
    if (job.id > 0) jobs.push_back(std::move(job));
  }
  return jobs;
}

std::optional<std::vector<HeldJobInfo>> UnfinishedJobsOfCaller(http_t* http, std::string* error) {
  IppHolder response(cupsDoRequest(http, UnfinishedJobsRequest(), "/"), ippDelete);
  if (!response || Failed(cupsLastError())) {
    *error = cupsLastErrorString();
    return std::nullopt;
  }
  return JobsOfResponse(response.get());
}

std::optional<std::vector<HeldJobInfo>> WaitingJobsOfCaller(http_t* http, std::string* error) {
  std::optional<std::vector<HeldJobInfo>> jobs = UnfinishedJobsOfCaller(http, error);
  if (jobs)
    std::erase_if(*jobs, [](const HeldJobInfo& job) {
      return job.state != IPP_JSTATE_HELD || !IsWaitingMessage(job.stateMessage);
    });
  return jobs;
}

bool ReleaseWithEntries(http_t* http, int jobID, const std::vector<std::pair<std::string, std::string>>& entries,
                        std::string* error) {
  ipp_t* request = JobRequest(IPP_OP_SET_JOB_ATTRIBUTES, jobID);
  for (const auto& [key, value] : entries)
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, key.c_str(), nullptr, value.c_str());
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "no-hold");
  IppHolder response(cupsDoRequest(http, request, "/jobs"), ippDelete);
  if (!response || Failed(cupsLastError())) {
    *error = cupsLastErrorString();
    return false;
  }
  return true;
}

bool CancelHeldJob(http_t* http, int jobID, std::string* error) {
  IppHolder response(cupsDoRequest(http, JobRequest(IPP_OP_CANCEL_JOB, jobID), "/jobs"), ippDelete);
  if (!response || Failed(cupsLastError())) {
    *error = cupsLastErrorString();
    return false;
  }
  return true;
}

}  // namespace vqcups
