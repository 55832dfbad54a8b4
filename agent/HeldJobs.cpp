#include "HeldJobs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kTicketPrefix = "com.corvane.mrt.printsettings.";
// A server that takes longer than this to answer is treated as down for this look.
constexpr int kConnectMillis = 2000;
constexpr double kAnswerSeconds = 3.0;
// A queue made a vqpde queue (or given back) is seen within this time.
constexpr auto kQueueKindLife = std::chrono::seconds(10);

int GiveUp(http_t*, void*) { return 0; }

std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return text;
}

std::string Text(ipp_attribute_t* attribute) {
  const char* text = attribute ? ippGetString(attribute, 0, nullptr) : nullptr;
  return text ? text : "";
}

}  // namespace

bool IsTicketEntryName(const std::string& name) { return name.rfind(kTicketPrefix, 0) == 0; }

bool IsVqpdeDeviceURI(const std::string& uri) { return uri.rfind("vqpde:", 0) == 0; }

bool IsWaitMessage(const std::string& message) { return !message.empty(); }

HeldJobs::HeldJobs() : host_(cupsServer()), port_(ippPort()), user_(cupsUser()) {}

bool HeldJobs::ServerIsLocal() const {
  return host_.front() == '/' || host_ == "localhost" || host_ == "127.0.0.1" || host_ == "::1" ||
         host_ == "[::1]";
}

HeldJobs::Response HeldJobs::Ask(ipp_t* request, const char* resource) {
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user_.c_str());
  if (!http_) {
    http_.reset(httpConnect2(host_.c_str(), port_, nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMillis, nullptr));
    if (http_) httpSetTimeout(http_.get(), kAnswerSeconds, GiveUp, nullptr);
  }
  if (!http_) {
    ippDelete(request);
    failure_ = "cannot reach the print server " + host_ + ": " + OneLine(cupsLastErrorString());
    return Response(nullptr, ippDelete);
  }
  Response response(cupsDoRequest(http_.get(), request, resource), ippDelete);
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    // A connection that failed once is not trusted again: the next look starts a new one.
    if (!response || cupsLastError() >= IPP_STATUS_ERROR_INTERNAL) http_.reset();
    failure_ = "the print server " + host_ + " did not answer: " + OneLine(cupsLastErrorString());
    return Response(nullptr, ippDelete);
  }
  return response;
}

std::optional<bool> HeldJobs::QueueIsVqpde(const std::string& printerURI) {
  const auto now = std::chrono::steady_clock::now();
  if (auto known = queues_.find(printerURI); known != queues_.end() && now - known->second.asked < kQueueKindLife)
    return known->second.vqpde;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerURI.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "device-uri");
  Response response = Ask(request, "/");
  if (!response) return std::nullopt;
  const bool vqpde = IsVqpdeDeviceURI(Text(ippFindAttribute(response.get(), "device-uri", IPP_TAG_URI)));
  queues_[printerURI] = {vqpde, now};
  return vqpde;
}

std::optional<bool> HeldJobs::CarriesEntries(int jobID) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobID);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  Response response = Ask(request, "/");
  if (!response) return std::nullopt;
  bool carries = false;
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a && !carries; a = ippNextAttribute(response.get()))
    carries = ippGetGroupTag(a) == IPP_TAG_JOB && ippGetName(a) && IsTicketEntryName(ippGetName(a));
  return carries;
}

std::optional<JobLook> HeldJobs::Look() {
  static const char* const wanted[] = {"job-id", "job-state", "job-printer-uri", "job-printer-state-message"};
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
  ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
  Response response = Ask(request, "/");
  if (!response) return std::nullopt;

  struct Job {
    int id = 0;
    int state = 0;
    std::string printer, message;
  };
  std::vector<Job> jobs;
  // Each job is a run of job-group attributes, in no fixed order, ended by a separator.
  bool inJob = false;
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
    const char* name = ippGetName(a);
    if (!name || ippGetGroupTag(a) != IPP_TAG_JOB) {
      inJob = false;
      continue;
    }
    if (!inJob) jobs.push_back({});
    inJob = true;
    Job& job = jobs.back();
    if (!std::strcmp(name, "job-id"))
      job.id = ippGetInteger(a, 0);
    else if (!std::strcmp(name, "job-state"))
      job.state = ippGetInteger(a, 0);
    else if (!std::strcmp(name, "job-printer-uri"))
      job.printer = Text(a);
    else if (!std::strcmp(name, "job-printer-state-message"))
      job.message = Text(a);
  }

  JobLook look;
  for (const Job& job : jobs) {
    if (job.id <= 0 || job.printer.empty()) continue;
    const bool held = job.state == IPP_JSTATE_HELD;
    if (!held && job.state != IPP_JSTATE_PENDING && job.state != IPP_JSTATE_PROCESSING) continue;
    if (held && !IsWaitMessage(job.message)) continue;
    const std::optional<bool> vqpde = QueueIsVqpde(job.printer);
    if (!vqpde) return std::nullopt;
    if (!*vqpde) continue;
    if (!held) {
      look.settling.push_back(job.id);
      continue;
    }
    const std::optional<bool> carries = CarriesEntries(job.id);
    if (!carries) return std::nullopt;
    if (!*carries) look.waiting.push_back(job.id);
  }
  std::sort(look.waiting.begin(), look.waiting.end());
  std::sort(look.settling.begin(), look.settling.end());
  return look;
}
