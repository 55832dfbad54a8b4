// The resolver behind host objects, and the numeric text of a socket address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "system/SystemSeams.h"

using SystemResolveFunction = std::function<int(const std::string& name, SystemAddressList& addresses)>;

// The resolver to call now (the system's getaddrinfo, or the test's); a copy, safe to take to
// another thread.
SystemResolveFunction SystemResolver();
// Seconds an asynchronous resolution may take; 0 or less: no bound.
double SystemResolveTimeout();

// The numeric host text of a socket address (getnameinfo with NI_NUMERICHOST): 0, or an EAI_...
// error and an empty text.
int SystemGetNumericAddress(const std::uint8_t* address, std::size_t length, char* text, std::size_t size);
