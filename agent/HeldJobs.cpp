#include "HeldJobs.h"

#include <algorithm>

#include "Exchange.h"
#include "Jobs.h"
#include "ServerText.h"

namespace {

// A server that takes longer than this to connect or to answer is treated as down for this look.
constexpr double kBoundSeconds = 3.0;
// A queue made a vqpde queue (or given back) is seen within this time.
constexpr auto kQueueKindLife = std::chrono::seconds(10);

bool IsNotFound(const CupsFailure& failure) {
  return failure.kind() == CupsFailure::Kind::Refused && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
}

}  // namespace

HeldJobs::HeldJobs() : server_(CupsServerName()), local_(cupsServer()[0] == '/') {
  const std::string host = cupsServer();
  local_ = local_ || host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

HeldJobs::~HeldJobs() = default;

CupsConnection& HeldJobs::Connection() {
  if (!connection_) connection_ = std::make_unique<CupsConnection>(kBoundSeconds);
  return *connection_;
}

bool HeldJobs::QueueIsVqpde(const std::string& queue) {
  const auto now = std::chrono::steady_clock::now();
  if (auto known = queues_.find(queue); known != queues_.end() && now - known->second.asked < kQueueKindLife)
    return known->second.vqpde;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "device-uri");
  bool vqpde = false;
  try {
    IppMessage response = Connection().Do(request, "/", "Get-Printer-Attributes");
    const char* device = ippGetString(ippFindAttribute(response.get(), "device-uri", IPP_TAG_URI), 0, nullptr);
    vqpde = device && std::string(device).starts_with(std::string(vqcups::kWaitingScheme) + ":");
  } catch (const CupsFailure& failure) {
    // A queue deleted since the job was listed holds nothing for us.
    if (!IsNotFound(failure)) throw;
  }
  queues_[queue] = {vqpde, now};
  return vqpde;
}

std::optional<JobLook> HeldJobs::Look() {
  try {
    CupsConnection& connection = Connection();
    // The look that runs every second or two: one round trip, so the agent is woken once for it.
    IppMessage response = vqcups::DoInOneRoundTrip(connection, vqcups::UnfinishedJobsRequest(), "/", "Get-Jobs");
    const ipp_status_t status = ippGetStatusCode(response.get());
    JobLook look;
    // A user without jobs gets "not found".
    if (status == IPP_STATUS_ERROR_NOT_FOUND) return look;
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
      const char* message = ippGetString(ippFindAttribute(response.get(), "status-message", IPP_TAG_TEXT), 0, nullptr);
      throw connection.Failure(message ? message : ippErrorString(status));
    }
    for (const vqcups::HeldJobInfo& job : vqcups::JobsOfResponse(response.get())) {
      const bool held = job.state == IPP_JSTATE_HELD;
      if (job.queue.empty() || (held && !vqcups::IsWaitingMessage(job.stateMessage))) continue;
      if (!held && job.state != IPP_JSTATE_PENDING && job.state != IPP_JSTATE_PROCESSING) continue;
      if (!QueueIsVqpde(job.queue)) continue;
      if (!held) {
        look.settling.push_back(job.id);
        continue;
      }
      // The list does not say whether the job carries entries; its own attributes do. A job gone
      // since the list waits for nothing.
      const std::optional<vqcups::HeldJobInfo> whole = vqcups::LookUpJob(connection, job.id);
      if (whole && whole->state == IPP_JSTATE_HELD && !whole->carriesEntries) look.waiting.push_back(job.id);
    }
    std::sort(look.waiting.begin(), look.waiting.end());
    std::sort(look.settling.begin(), look.settling.end());
    return look;
  } catch (const CupsFailure& failure) {
    // Whatever went wrong, the next look starts on a new connection.
    connection_.reset();
    failure_ = "the print server " + server_ + " did not answer: " + failure.what();
    return std::nullopt;
  }
}
