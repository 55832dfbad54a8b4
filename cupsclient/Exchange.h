// One IPP request and its response over an open connection, in a single round trip.
//
// cupsDoRequest always asks the server to confirm the request's headers first (Expect:
// 100-continue) and waits for that; for a small request sent over and over, as a poll is, that
// doubles the times the caller is woken up for nothing. This sends the whole request at once.
// Reads and writes wait as long as the connection's timeout allows (httpSetTimeout).
#pragma once

#include <cups/cups.h>

#include <string>

namespace vqcups {

// Sends the request (and frees it) and returns the server's response; null with *error set (one
// line) when it could not be sent, no response came, or the server refused the operation. A
// connection the server had closed is opened again once.
ipp_t* ExchangeInOneRoundTrip(http_t* http, ipp_t* request, const char* resource, std::string* error);

}  // namespace vqcups
