// A connection to the CUPS server that libcups names (CUPS_SERVER, client.conf, the default
// socket) on which no read or write waits longer than a bound without progress. A server that
// stalls, answers half a reply or never answers costs the caller the bound and a clear message,
// never a hang; the programs around CUPS all talk to the server through it.
//
// Progress is what the socket moved: bytes received from the server or taken by it. libcups asks
// the connection, every quarter of a second of a wait that got nothing, whether to go on waiting.
//
// A server that keeps moving a little (a byte every fifth of a second, interim answers without
// end, a body at a trickle) never leaves libcups waiting that long, so each step's answer also has
// a deadline of its own, kept by a watchdog outside the read that shuts the socket down when it
// passes: the answer (any number of interim ones, its headers and an IPP message) must be whole
// within the bound after the server took the last of the request; a body of any size (a PPD)
// must keep a minimum rate over every span of the bound once its headers are in. Over a local
// socket, which tells nothing of what it moved, the deadline counts from the start of the step
// (or of the answer, after a document), and a body must be whole within the bound from its
// headers: a local socket moves the largest in far less. An upload is never cut while the server
// takes it.
#pragma once

#include <cups/cups.h>

#include <atomic>
#include <memory>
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

  // One step of the conversation: while it lasts, the watchdog holds its answer to the deadline.
  // One at a time on a connection: steps do not nest.
  class Step {
   public:
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    ~Step() { connection_.End(); }

   private:
    friend class CupsConnection;
    explicit Step(CupsConnection& connection) : connection_(connection) {}
    CupsConnection& connection_;
  };
  // What a step sends before its answer: a request, whose answer's deadline runs from the start
  // (and from the last of it the server took); or a document of any size, whose answer's
  // deadline waits for AwaitAnswer.
  enum class Sends { Request, Document };

  // Marks the start of a step of the conversation that the caller drives itself (libcups'
  // cupsSendRequest, httpWrite2, cupsGetResponse ...): the bound counts from now, and the answer's
  // deadline for as long as the returned Step lives. A connection the watchdog cut, or one
  // aborted, is opened again first (which may throw CupsFailure, Unreachable).
  [[nodiscard]] Step Begin(const std::string& requestName, Sends sends = Sends::Request);
  // In a step that sends a document: all of it is sent, and the answer's deadline runs from now.
  void AwaitAnswer();
  // The headers of the answer are in and a body of any size follows: from now on it must bring
  // at least bytesPerSecond over every span of the bound, instead of coming whole in time.
  void StreamBody(double bytesPerSecond);
  // After a libcups call of that step failed: the CupsFailure that says why, with the server's
  // or the system's reason as fallback.
  CupsFailure Failure(const std::string& reason) const;

  // While interruptible, a signal noted by an InterruptWatch ends the wait at once (also one on a
  // server that keeps sending a little).
  void SetInterruptible(bool interruptible) { interruptible_ = interruptible; }
  bool timedOut() const { return timedOut_.load(); }
  bool interrupted() const { return interrupted_.load(); }

  // Closes the connection at once with a reset, so that nothing half sent can be taken for a
  // whole request. Refresh, or the next step, connects again.
  void Abort();

 private:
  class Watchdog;

  void Connect();
  void Start(const std::string& requestName);
  void End();
  static int OnStall(http_t* http, void* self);
  long long Moved() const;

  double timeout_;
  Owned<http_t, httpClose> http_;
  std::string request_;
  bool inStep_ = false;
  // Also read or set by the watchdog's thread.
  std::atomic<bool> interruptible_ = false;
  std::atomic<bool> timedOut_ = false;
  std::atomic<bool> interrupted_ = false;
  double stallStart_ = 0;
  double lastCheck_ = 0;
  long long lastMoved_ = -1;
  // Goes before the connection it watches.
  std::unique_ptr<Watchdog> watchdog_;
};
