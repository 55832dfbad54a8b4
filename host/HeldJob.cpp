#include "HeldJob.h"

#include "CupsQueue.h"
#include "HostError.h"
#include "Jobs.h"

namespace {

constexpr int kTimeoutMs = 30000;

std::string ServerName() {
  const char* server = cupsServer();
  if (server[0] == '/') return server;
  return std::string(server) + ":" + std::to_string(ippPort());
}

}  // namespace

HeldJob::HeldJob(int id) : id_(id) {
  Reconnect();
  std::string error;
  const std::optional<vqcups::HeldJobInfo> job = vqcups::LookUpJob(http_.get(), id, &error);
  const std::string which = "--job: job " + std::to_string(id);
  if (!job) {
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND || cupsLastError() == IPP_STATUS_ERROR_NOT_POSSIBLE)
      throw HostError(which + ": the server on " + ServerName() + " has no such job");
    Fail("cannot look the job up (" + error + ")");
  }
  // A policy that keeps the owner private shows another user no owner at all.
  if (job->owner != cupsUser()) throw HostError(which + " is not yours");
  if (job->state != IPP_JSTATE_HELD) throw HostError(which + " is not held: it waits for nothing");
  if (job->carriesEntries) throw HostError(which + " already carries the print details");
  queue_ = job->queue;
  name_ = job->name;
}

void HeldJob::Reconnect() {
  http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kTimeoutMs, nullptr));
  if (!http_) Fail(std::string("cannot reach the CUPS server (") + cupsLastErrorString() + ")");
}

void HeldJob::Fail(const std::string& what) const {
  throw NotSubmitted("job " + std::to_string(id_) + " on " + ServerName() + ": " + what);
}

SubmittedJob HeldJob::Answer(const std::vector<TicketEntry>& ticket) {
  Reconnect();
  std::string error;
  if (!vqcups::ReleaseWithEntries(http_.get(), id_, ticket, &error)) Fail("the details were refused (" + error + ")");
  SubmittedJob job;
  job.id = id_;
  job.queue = queue_;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", id_);
  job.uri = uri;
  return job;
}

void HeldJob::Cancel() {
  Reconnect();
  std::string error;
  if (!vqcups::CancelHeldJob(http_.get(), id_, &error)) Fail("cannot be cancelled (" + error + ")");
}
