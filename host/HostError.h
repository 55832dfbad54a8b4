// How pdehost gives up: every failure is one ExitError carrying the status pdehost ends with, and
// main() writes its message after "pdehost: ". The two helpers below name the two kinds of failure
// the scripts tell apart; neither is a type of its own.
#pragma once

#include <string>

#include "Connection.h"
#include "ExitError.h"

// Exit statuses the scripts rely on; an interrupt ends pdehost with 128 + the signal.
inline constexpr int kExitPrinted = 0;
inline constexpr int kExitNotPrinted = 1;  // the user cancelled: not an error
inline constexpr int kExitError = 2;
inline constexpr int kExitNotSubmitted = 3;  // the printing system would not take the job
static_assert(kExitNotSubmitted == CupsFailure::kExitStatus, "a server that fails pdehost does not take its job");

// Bad use: bad arguments, an unreadable PPD, a bundle that cannot be loaded, a bad script. Said
// before or while the dialog runs; no result is written.
inline ExitError HostError(const std::string& message) { return ExitError(kExitError, message); }

// The printing system would not take the job: one line naming the queue and the server's own
// reason, status 3 (128 + the signal when one stopped the sending), and no result.
inline ExitError NotSubmitted(const std::string& message, int exitStatus = kExitNotSubmitted) {
  return ExitError(exitStatus, message);
}
