/*
 * Escapes the message before the base class stores it for what().
 */
#include "ExitError.h"

#include "ServerText.h"

ExitError::ExitError(int status, const std::string& message)
    : std::runtime_error(ControlsEscaped(message)), status_(status) {}
