#include "HeldJob.h"

#include "CupsQueue.h"
#include "HostError.h"
#include "Jobs.h"
#include "ServerText.h"

HeldJob::HeldJob(int id, double timeout) : id_(id) {
  std::optional<vqcups::HeldJobInfo> job;
  try {
    connection_ = std::make_unique<CupsConnection>(timeout);
    job = vqcups::LookUpJob(*connection_, id);
  } catch (const CupsFailure& e) {
    Fail(e.what());
  }
  const std::string which = "--job: job " + std::to_string(id);
  if (!job) throw HostError(which + ": the server on " + CupsServerName() + " has no such job");
  // A policy that keeps the owner private shows another user no owner at all.
  if (job->owner != cupsUser()) throw HostError(which + " is not yours");
  if (job->state != IPP_JSTATE_HELD) throw HostError(which + " is not held: it waits for nothing");
  if (job->carriesEntries) throw HostError(which + " already carries the print details");
  // The queue name is used as the printer's ID and in the queue's URI.
  if (!IsQueueName(job->queue)) Fail("the server names no usable queue for it (" + PrintableLine(job->queue) + ")");
  queue_ = job->queue;
  name_ = IsIppNameText(job->name) ? job->name : PrintableLine(job->name);
}

void HeldJob::Fail(const std::string& what) const {
  throw NotSubmitted("job " + std::to_string(id_) + " on " + CupsServerName() + ": " + what);
}

SubmittedJob HeldJob::Answer(const std::vector<TicketEntry>& ticket) {
  try {
    // The dialog may have stayed open longer than the server keeps a connection.
    connection_->Refresh();
    vqcups::ReleaseWithEntries(*connection_, id_, ticket);
  } catch (const CupsFailure& e) {
    Fail(std::string("the details were not taken (") + e.what() + ")");
  }
  SubmittedJob job;
  job.id = id_;
  job.queue = queue_;
  job.uri = vqcups::JobURI(id_);
  return job;
}

void HeldJob::Cancel() {
  try {
    connection_->Refresh();
    vqcups::CancelHeldJob(*connection_, id_);
  } catch (const CupsFailure& e) {
    Fail(std::string("cannot be cancelled (") + e.what() + ")");
  }
}
