// A private cupsd with a vqpde queue "Office" (the sample PPD, our backend in front of the
// recording one) and a plain queue "Plain"; and the requests a job's owner sends it.
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/PrivateCupsd.h"

namespace vqtest {

class HoldingServer {
 public:
  HoldingServer() {
    if (!cupsd_.running()) return;
    // The build's own backend, as the package installs it: CUPS runs it as root.
    queueFailure_ = cupsd_.InstallBackend(VQPDE_BINARY_DIR "/lib/cups/backend/vqpde", "vqpde", 0700);
    if (!queueFailure_.empty()) return;
    const ProgramRun made = cupsd_.Administrator({"/usr/sbin/lpadmin", "-p", "Office", "-E", "-v",
                                                  "vqpde:recorder:" + cupsd_.recordings().string(), "-P",
                                                  VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd"});
    if (made.exitStatus != 0) queueFailure_ = "lpadmin Office: " + made.err + made.failure;
    if (queueFailure_.empty()) queueFailure_ = cupsd_.AddQueue("Plain");
  }

  // Why the test cannot run, or "".
  std::string failure() const { return cupsd_.running() ? queueFailure_ : cupsd_.failure(); }
  const PrivateCupsd& cupsd() const { return cupsd_; }

  // A job as `lp` sends it: a document and nothing else, for user. Its ID, or 0.
  int Print(const std::string& queue, const std::string& user = "root", const std::string& holdUntil = "",
            const std::string& entry = "") const {
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterURI(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "memo.txt");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "text/plain");
    if (!holdUntil.empty())
      ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, holdUntil.c_str());
    if (!entry.empty()) ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, entry.c_str(), nullptr, "1");
    http_t* http = httpConnect2("127.0.0.1", cupsd_.port(), nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http) {
      ippDelete(request);
      return 0;
    }
    const std::string path = (cupsd_.dir() / "memo.txt").string();
    Spit(path, "A memo.\n");
    ipp_t* response = cupsDoFileRequest(http, request, ("/printers/" + queue).c_str(), path.c_str());
    httpClose(http);
    const int id = ippGetInteger(ippFindAttribute(response, "job-id", IPP_TAG_INTEGER), 0);
    ippDelete(response);
    return id;
  }

  // Set-Job-Attributes as the owner: one entry, and a release when asked for, as a dialog answers.
  bool Answer(int jobID, bool release = true, const std::string& user = "root") const {
    ipp_t* request = ippNewRequest(IPP_OP_SET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, JobURI(jobID).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.c_str());
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, "com.corvane.mrt.printsettings.PrintTypeTicketKey", nullptr, "1");
    if (release) ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "no-hold");
    return Outcome(request) == IPP_STATUS_OK;
  }

  bool Cancel(int jobID, const std::string& user = "root") const {
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, JobURI(jobID).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.c_str());
    return Outcome(request) == IPP_STATUS_OK;
  }

  int JobState(int jobID) const {
    IppMessage job = cupsd_.JobAttributes(jobID);
    return ippGetInteger(ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0);
  }

  // Waits until the job is in that state; false after the limit.
  bool WaitForState(int jobID, int state, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (JobState(jobID) != state)
      if (std::chrono::steady_clock::now() >= end)
        return false;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  }

 private:
  std::string PrinterURI(const std::string& queue) const {
    return "ipp://127.0.0.1:" + std::to_string(cupsd_.port()) + "/printers/" + queue;
  }
  std::string JobURI(int jobID) const {
    return "ipp://127.0.0.1:" + std::to_string(cupsd_.port()) + "/jobs/" + std::to_string(jobID);
  }
  ipp_status_t Outcome(ipp_t* request) const {
    IppMessage response = cupsd_.Request(request);
    return response ? ippGetStatusCode(response.get()) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
  }

  PrivateCupsd cupsd_;
  std::string queueFailure_;
};

}  // namespace vqtest
