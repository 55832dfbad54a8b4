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

}  // namespace

HeldJobs::HeldJobs() : server_(CupsServerName()) {
  const std::string host = cupsServer();
  local_ = host.starts_with('/') || host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]";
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
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, vqcups::PrinterURI(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "device-uri");
  bool vqpde = false;
  try {
    IppMessage response = Connection().Do(request, "/", "Get-Printer-Attributes");
    const char* device = ippGetString(ippFindAttribute(response.get(), "device-uri", IPP_TAG_URI), 0, nullptr);
    vqpde = device && vqcups::IsWaitingURI(device);
  } catch (const CupsFailure& failure) {
    // A queue deleted since the job was listed holds nothing for us.
    if (!vqcups::IsNotFound(failure)) throw;
  }
  queues_[queue] = {vqpde, now};
  return vqpde;
}

IppMessage HeldJobs::JobsResponse(bool ahead) {
  if (requestLeft_) {
    requestLeft_ = false;
    try {
      IppMessage left = vqcups::ReadResponse(Connection(), "Get-Jobs");
      // Without ahead it is only read to clear the connection: it is older than the caller wants.
      if (ahead) return left;
    } catch (const CupsFailure& failure) {
      // The server may have closed the connection since the request went, or restarted: the
      // question is asked again at once, on a new connection, and only that one's failure counts.
      // One that never answered would only cost the bound a second time.
      if (failure.kind() == CupsFailure::Kind::NoAnswer) throw;
      connection_.reset();
    }
  }
  CupsConnection& connection = Connection();
  return vqcups::DoInOneRoundTrip(connection, vqcups::UnfinishedJobsRequest(), "/", "Get-Jobs");
}

std::optional<JobLook> HeldJobs::Look() { return LookAt(false); }

std::optional<JobLook> HeldJobs::LookAhead() { return LookAt(true); }

bool HeldJobs::Ask() {
  if (requestLeft_) return true;
  try {
    CupsConnection& connection = Connection();
    vqcups::SendWhole(connection, vqcups::UnfinishedJobsRequest(), "/", "Get-Jobs");
    requestLeft_ = true;
  } catch (const CupsFailure& failure) {
    Failed(failure);
  }
  return requestLeft_;
}

std::optional<JobLook> HeldJobs::LookAt(bool ahead) {
  try {
    IppMessage response = JobsResponse(ahead);
    CupsConnection& connection = Connection();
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
    Failed(failure);
    return std::nullopt;
  }
}

void HeldJobs::Failed(const CupsFailure& failure) {
  // Whatever went wrong, the next look starts on a new connection.
  connection_.reset();
  requestLeft_ = false;
  failure_ = "the print server " + server_ + " did not answer: " + failure.what();
}
