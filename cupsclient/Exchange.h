// One IPP request and its response in a single round trip, on a bounded connection.
//
// cupsDoRequest (and so CupsConnection::Do) always asks the server to confirm the request's
// headers first (Expect: 100-continue) and waits for that; for a small request sent over and over,
// as a poll is, that doubles the times the caller is woken up for nothing. This sends the whole
// request at once, within the connection's bound.
//
// The two halves can also be apart: a poller that sends its request and comes back for the answer
// at its next turn finds it whole on the socket, and is woken only by its own timer.
#pragma once

#include <cups/cups.h>

#include <string>

#include "Connection.h"

namespace vqcups {

// Takes the request and returns the server's response, whatever its status: the caller judges it
// (a server answers Get-Jobs for a user without jobs with "not found"). Throws CupsFailure when no
// response came. A connection the server closed while it was idle is opened again once.
IppMessage DoInOneRoundTrip(CupsConnection& connection, ipp_t* request, const std::string& resource,
                            const std::string& requestName);

// The first half: takes the request and sends it whole. Throws CupsFailure.
void SendWhole(CupsConnection& connection, ipp_t* request, const std::string& resource, const std::string& requestName);
// The second half: the response to the request sent last, whatever its status. The bound counts
// from this call. Throws CupsFailure.
IppMessage ReadResponse(CupsConnection& connection, const std::string& requestName);

}  // namespace vqcups
