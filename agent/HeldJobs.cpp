#include "HeldJobs.h"

#include <algorithm>

#include "Exchange.h"
#include "Jobs.h"

namespace {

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

}  // namespace

HeldJobs::HeldJobs() : host_(cupsServer()), port_(ippPort()) {}

bool HeldJobs::ServerIsLocal() const {
  return host_.front() == '/' || host_ == "localhost" || host_ == "127.0.0.1" || host_ == "::1" || host_ == "[::1]";
}

http_t* HeldJobs::Connection() {
  if (!http_) {
    http_.reset(httpConnect2(host_.c_str(), port_, nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMillis, nullptr));
    if (http_) httpSetTimeout(http_.get(), kAnswerSeconds, GiveUp, nullptr);
  }
  if (!http_) failure_ = "cannot reach the print server " + host_ + ": " + OneLine(cupsLastErrorString());
  return http_.get();
}

void HeldJobs::Failed(const std::string& what, const std::string& why) {
  // A connection that failed once is not trusted again: the next request makes a new one. A
  // refusal (say, of a job that ended meanwhile) leaves it alone.
  if (cupsLastError() >= IPP_STATUS_ERROR_INTERNAL) http_.reset();
  failure_ = "the print server " + host_ + " did not answer " + what + ": " + OneLine(why);
}

std::optional<bool> HeldJobs::QueueIsVqpde(const std::string& queue) {
  const auto now = std::chrono::steady_clock::now();
  if (auto known = queues_.find(queue); known != queues_.end() && now - known->second.asked < kQueueKindLife)
    return known->second.vqpde;
  http_t* http = Connection();
  if (!http) return std::nullopt;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "device-uri");
  std::unique_ptr<ipp_t, void (*)(ipp_t*)> response(cupsDoRequest(http, request, "/"), ippDelete);
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    Failed("for a queue", cupsLastErrorString());
    return std::nullopt;
  }
  const char* device = ippGetString(ippFindAttribute(response.get(), "device-uri", IPP_TAG_URI), 0, nullptr);
  const bool vqpde = device && std::string(device).starts_with(std::string(vqcups::kWaitingScheme) + ":");
  queues_[queue] = {vqpde, now};
  return vqpde;
}

std::optional<JobLook> HeldJobs::Look() {
  http_t* http = Connection();
  if (!http) return std::nullopt;
  std::string error;
  // The look that runs every second or two: one round trip, so the agent is woken once for it.
  std::unique_ptr<ipp_t, void (*)(ipp_t*)> response(
      vqcups::ExchangeInOneRoundTrip(http, vqcups::UnfinishedJobsRequest(), "/", &error), ippDelete);
  if (!response) {
    // Whatever went wrong, the next look starts on a new connection.
    http_.reset();
    failure_ = "the print server " + host_ + " did not answer for jobs: " + OneLine(error);
    return std::nullopt;
  }
  JobLook look;
  for (const vqcups::HeldJobInfo& job : vqcups::JobsOfResponse(response.get())) {
    const bool held = job.state == IPP_JSTATE_HELD;
    if (job.queue.empty() || (held && !vqcups::IsWaitingMessage(job.stateMessage))) continue;
    if (!held && job.state != IPP_JSTATE_PENDING && job.state != IPP_JSTATE_PROCESSING) continue;
    const std::optional<bool> vqpde = QueueIsVqpde(job.queue);
    if (!vqpde) return std::nullopt;
    if (!*vqpde) continue;
    if (!held) {
      look.settling.push_back(job.id);
      continue;
    }
    // The list does not say whether the job carries entries; its own attributes do.
    const std::optional<vqcups::HeldJobInfo> whole = vqcups::LookUpJob(http, job.id, &error);
    if (!whole) {
      // Gone since the list: nothing waits.
      if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) continue;
      Failed("for a job", error);
      return std::nullopt;
    }
    if (whole->state == IPP_JSTATE_HELD && !whole->carriesEntries) look.waiting.push_back(job.id);
  }
  std::sort(look.waiting.begin(), look.waiting.end());
  std::sort(look.settling.begin(), look.settling.end());
  return look;
}
