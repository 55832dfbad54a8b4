// A connection to the CUPS server that libcups names (CUPS_SERVER, client.conf, the default
// socket) on which no read or write waits longer than a bound without progress. A server that
// stalls, answers half a reply or never answers costs the caller the bound and a clear message,
// never a hang; the programs around CUPS all talk to the server through it.
//
// Progress is what the socket moved: bytes received from the server or taken by it. libcups asks
// the connection, every quarter of a second of a wait that got nothing, whether to go on waiting.
#pragma once

#include <cups/cups.h>

#include <string>

#include "ExitError.h"
#include "Owned.h"

using IppMessage = Owned<ipp_t, ippDelete>;

// Why a conversation with the server ended without the answer asked for. The message is one
// printable line: what the server said has gone through PrintableLine. Callers mostly turn it into
// a failure of their own words; one that reaches main() ends the program with kExitStatus, the
// status each of the CUPS programs gives when the server could not be talked to.
class CupsFailure : public ExitError {
 public:
  static constexpr int kExitStatus = 3;
  enum class Kind {
    Unreachable,  // no connection came about
    NoAnswer,     // the bound ran out
    Interrupted,  // a signal of an InterruptWatch, on an interruptible connection
    Refused,      // the server answered with an error, or with no IPP message
  };
  CupsFailure(Kind kind, const std::string& message) : ExitError(kExitStatus, message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The server as messages name it: host:port, or the socket's path.
std::string CupsServerName();

class CupsConnection {
 public:
  static constexpr double kDefaultTimeout = 30.0;

  // Connects within the bound. Throws CupsFailure (Unreachable).
  explicit CupsConnection(double timeoutSeconds = kDefaultTimeout);
  ~CupsConnection();
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  http_t* http() const { return http_.get(); }
  double timeout() const { return timeout_; }

  // Connects again if the server closed the connection while it was idle (a dialog may stay open
  // longer than the server keeps one), or after Abort. Throws CupsFailure (Unreachable).
  void Refresh();

  // Sends the request (which it takes) and reads the answer. request names it in messages
  // ("Get-Printer-Attributes"). Throws CupsFailure unless the server answered with a successful
  // status.
  IppMessage Do(ipp_t* request, const std::string& resource, const std::string& requestName);

  // Marks the start of a step of the conversation that the caller drives itself (libcups'
  // cupsSendRequest, httpWrite2, cupsGetResponse ...): the bound counts from now.
  void Begin(const std::string& requestName);
  // After a libcups call of that step failed: the CupsFailure that says why, with the server's
  // or the system's reason as fallback.
  CupsFailure Failure(const std::string& reason) const;

  // While interruptible, a signal noted by an InterruptWatch ends the wait at once.
  void SetInterruptible(bool interruptible) { interruptible_ = interruptible; }
  bool timedOut() const { return timedOut_; }
  bool interrupted() const { return interrupted_; }

  // Closes the connection at once with a reset, so that nothing half sent can be taken for a
  // whole request. Only Refresh makes it of use again.
  void Abort();

 private:
  void Connect();
  static int OnStall(http_t* http, void* self);
  long long Moved() const;

  double timeout_;
  Owned<http_t, httpClose> http_;
  std::string request_;
  bool interruptible_ = false;
  bool timedOut_ = false;
  bool interrupted_ = false;
  double stallStart_ = 0;
  double lastCheck_ = 0;
  long long lastMoved_ = -1;
};
