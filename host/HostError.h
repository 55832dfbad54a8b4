// The one way pdehost gives up: a message for standard error and exit status 2. Bad arguments,
// an unreadable PPD, a bundle that cannot be loaded and a bad script all end this way, before or
// while the dialog runs, and no result is written.
#pragma once

#include <stdexcept>
#include <string>

class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

// Exit statuses the scripts rely on.
inline constexpr int kExitPrinted = 0;
inline constexpr int kExitNotPrinted = 1;
inline constexpr int kExitError = 2;
inline constexpr int kExitNotSubmitted = 3;  // the printing system would not take the job
