// The one way the programs around CUPS (pdehost, vqpde-queue, the backend) give up: an exception
// that carries the exit status the program ends with and a message of one line, which main()
// writes after the program's own prefix. Each program keeps its own statuses; its main() has one
// catch for this type, and std::exception only as the last resort.
#pragma once

#include <stdexcept>
#include <string>

class ExitError : public std::runtime_error {
 public:
  // A control character in message (a line break in a file name, an escape sequence) is shown as
  // \n, \r, \t, \e or \xHH (ControlsEscaped), so that the message stays one line on a terminal
  // or in a log. Text already made printable (PrintableLine) passes unchanged, and the message is
  // never cut.
  ExitError(int status, const std::string& message);
  int status() const { return status_; }

 private:
  int status_;
};
