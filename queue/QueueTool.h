// vqpde-queue: makes a queue of the CUPS server that libcups names (CUPS_SERVER, client.conf, the
// default socket) a vqpde queue, undoes that, and says which queues are.
//
// A vqpde queue's device URI is vqpde:<its own URI>, served by our backend, and its operation
// policy is "vqpde". Every change goes through the server's own interfaces
// (CUPS-Add-Modify-Printer, and the configuration's administration resource for the policy), as
// root, so the server authenticates the change itself.
#pragma once

#include <ostream>
#include <string>

#include "Connection.h"
#include "ExitError.h"

namespace vqqueue {

// Exit statuses, each failure with one line on standard error.
inline constexpr int kExitDone = 0;
inline constexpr int kExitBadUse = 2;  // not root, unknown queue, a PPD that enables no pane, bad arguments
inline constexpr int kExitServer = 3;  // the server cannot be reached or refused a change

// Each writes what it did (or found) to out; throws ExitError with one of the statuses above.
// timeout is the bound of each step of the conversation with the server (see CupsConnection).
void SetUpQueue(const std::string& queue, std::ostream& out, double timeout = CupsConnection::kDefaultTimeout);
void UndoQueue(const std::string& queue, std::ostream& out, double timeout = CupsConnection::kDefaultTimeout);
// queue "": every queue
void ShowStatus(const std::string& queue, std::ostream& out, double timeout = CupsConnection::kDefaultTimeout);

}  // namespace vqqueue
