// Printing for real: a queue of the CUPS server that libcups names (CUPS_SERVER, client.conf, the
// default socket) gives the dialog its printer ID and its PPD, and takes the printed document as
// one job whose job attributes are the ticket entries.
//
// The entries go into Create-Job as name values, in the ticket's order, exactly as the panes wrote
// them. libcups' option strings (cupsEncodeOptions, cupsCreateDestJob) would sort them and turn a
// value such as "true", "FALSE" or "{x}" into a boolean or a collection, which is not what the
// printer's filter reads.
#pragma once

#include <cups/cups.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CupsOptions.h"
#include "Result.h"
#include "printing/PMPrinting.h"

// The printing system would not take the job: exit status 3, one line naming the queue and the
// server's own reason, and no result.
class NotSubmitted : public std::runtime_error {
 public:
  explicit NotSubmitted(const std::string& message) : std::runtime_error(message) {}
};

// The server's default queue, for a person who prints from the desktop without naming one.
// Throws NotSubmitted when the server cannot be reached or names no default.
std::string DefaultQueueName();
// The server's queues whose PPD carries one of the panes' resource sets, by name; and which of
// them is the default ("" when none is).
std::vector<std::string> QueuesWithPanes(std::string* defaultQueue);

// The file to print, opened and checked before the dialog opens, so that a file that cannot be
// printed never costs the user a dialog. It stays open until it is sent.
class PrintDocument {
 public:
  // Throws HostError when path is missing, unreadable, not a regular file or empty.
  explicit PrintDocument(const std::string& path);
  ~PrintDocument();
  PrintDocument(const PrintDocument&) = delete;
  PrintDocument& operator=(const PrintDocument&) = delete;

  const std::string& path() const { return path_; }
  // The file's own name, as a job name the server takes (valid UTF-8, at most 255 bytes).
  std::string JobName() const;
  // application/pdf, application/postscript, text/plain, or application/octet-stream for a
  // content the server is to type itself.
  const std::string& contentType() const { return contentType_; }
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::string contentType_;
};

class CupsQueue {
 public:
  // Connects to the server and asks it for the queue. Throws NotSubmitted when the server cannot
  // be reached or has no such queue.
  explicit CupsQueue(const std::string& name);
  CupsQueue(const CupsQueue&) = delete;
  CupsQueue& operator=(const CupsQueue&) = delete;

  // Gives the session the queue's own PPD. The copy the server hands out is removed again at
  // once. Throws NotSubmitted when the queue has none or it cannot be parsed.
  void OpenPPD(PMPrintSession session);

  // The document format to send: `requested` when given, else the document's own type when the
  // queue takes it, else application/octet-stream for the server to type. Throws NotSubmitted
  // when the queue does not take a requested format.
  std::string DocumentFormat(const PrintDocument& document, const std::string& requested) const;

  // Create-Job with the ticket entries, then Send-Document with the file. A job that was created
  // but could not be completed is cancelled. Throws NotSubmitted.
  SubmittedJob Submit(const std::vector<TicketEntry>& ticket, const PrintDocument& document, const std::string& jobName,
                      const std::string& format);

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  // " cancelled", or why the job could not be.
  std::string Cancel(int jobID);

  std::string name_;
  std::string server_;  // as messages name it: host:port, or the socket's path
  std::string printerURI_;
  std::string resource_;
  std::vector<std::string> formats_;  // document-format-supported
  std::unique_ptr<http_t, void (*)(http_t*)> http_{nullptr, httpClose};
};

// Whether text is one IPP name value: valid UTF-8 of at most 255 bytes.
bool IsIppNameText(const std::string& text);
