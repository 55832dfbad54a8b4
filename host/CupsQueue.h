// Printing for real: a queue of the CUPS server that libcups names (CUPS_SERVER, client.conf, the
// default socket) gives the dialog its printer ID and its PPD, and takes the printed document as
// one job whose job attributes are the ticket entries (AddTicketAttributes). Every request goes
// over a CupsConnection, so no step waits on the server longer than the bound.
#pragma once

#include <cups/cups.h>

#include <memory>
#include <string>
#include <vector>

#include "Connection.h"
#include "HostError.h"
#include "JobTicket.h"
#include "Owned.h"
#include "Result.h"
#include "printing/PMPrinting.h"

// The server's default queue, for a person who prints from the desktop without naming one.
// Throws NotSubmitted when the server cannot be reached or names no default.
// A name that could not be a queue's (control characters, "../", invalid UTF-8) is refused as
// one given on the command line would be.
std::string DefaultQueueName(double timeout = CupsConnection::kDefaultTimeout);
// The server's queues whose PPD carries one of the panes' resource sets, by name; and which of
// them is the default ("" when none is).
// Queues whose names could not be a queue's are left out.
std::vector<std::string> QueuesWithPanes(std::string* defaultQueue, double timeout = CupsConnection::kDefaultTimeout);

// The file to print, opened and checked before the dialog opens, so that a file that cannot be
// printed never costs the user a dialog. It stays open until it is sent.
class PrintDocument {
 public:
  // Throws HostError when path is missing, unreadable, not a regular file or empty.
  explicit PrintDocument(const std::string& path);
  PrintDocument(const PrintDocument&) = delete;
  PrintDocument& operator=(const PrintDocument&) = delete;

  const std::string& path() const { return path_; }
  // The file's own name, as a job name the server takes (valid UTF-8, at most 255 bytes).
  std::string JobName() const;
  // application/pdf, application/postscript, text/plain, or application/octet-stream for a
  // content the server is to type itself.
  const std::string& contentType() const { return contentType_; }
  int fd() const { return fd_.get(); }

 private:
  std::string path_;
  UniqueFd fd_;
  std::string contentType_;
};

class CupsQueue {
 public:
  // Connects to the server and asks it for the queue. Throws NotSubmitted when the server cannot
  // be reached or has no such queue.
  explicit CupsQueue(const std::string& name, double timeout = CupsConnection::kDefaultTimeout);
  CupsQueue(const CupsQueue&) = delete;
  CupsQueue& operator=(const CupsQueue&) = delete;

  // From now on the host name resolves, for the job-accounting pane's client address, to the
  // address this computer uses to reach the queue's device (ClientAddressForQueue), and never to
  // a loopback address unless the device is this computer.
  void IdentifyClient() const;

  // "" when the queue's operation policy keeps the job's entries from other users of the server;
  // else the warning to print.
  std::string PrivacyWarning() const;

  // Gives the session the queue's own PPD. The copy the server hands out is removed again at
  // once. Throws NotSubmitted when the queue has none or it cannot be parsed.
  void OpenPPD(PMPrintSession session);

  // The document format to send: `requested` when given, else the document's own type when the
  // queue takes it, else application/octet-stream for the server to type. Throws NotSubmitted
  // when the queue does not take a requested format.
  std::string DocumentFormat(const PrintDocument& document, const std::string& requested) const;

  // Create-Job with the ticket entries, then Send-Document with the file. The job counts as
  // submitted only once the server has answered Send-Document with success. A job that was
  // created but could not be completed (refused, no answer in time, the document changed, a
  // signal) is cancelled on a new connection, and the server never sees the document's end.
  // Throws NotSubmitted.
  SubmittedJob Submit(const std::vector<TicketEntry>& ticket, const PrintDocument& document, const std::string& jobName,
                      const std::string& format);

 private:
  [[noreturn]] void Fail(const std::string& what, int exitStatus = kExitNotSubmitted) const;
  // " cancelled", or why the job could not be.
  std::string Cancel(int jobID) const;
  // Send-Document: "" once the server took the whole document, else why not.
  std::string SendDocument(int jobID, const PrintDocument& document, const std::string& jobName,
                           const std::string& format);

  std::string name_;
  std::string server_;  // as messages name it: host:port, or the socket's path
  std::string printerURI_;
  std::string resource_;
  std::vector<std::string> formats_;  // document-format-supported
  std::string deviceURI_;
  std::string policy_;  // printer-op-policy
  double timeout_;
  std::unique_ptr<CupsConnection> connection_;
};

// Whether text is one IPP name value: valid UTF-8 of at most 255 bytes.
bool IsIppNameText(const std::string& text);
// Whether a name the server gives could be a queue's, by the rules a printer ID given on the
// command line follows.
bool IsQueueName(const std::string& name);
