/*
 * Carries an IPP request and its response as two separate steps on one connection. Each half opens
 * its own Step, so the bound counts afresh for each and the two never nest. The response must be
 * read from the connection that sent the request, before another request goes out on it.
 */
#include "Exchange.h"

#include <cstring>

namespace vqcups {

namespace {

bool Post(http_t* http, ipp_t* request, const std::string& resource) {
  httpClearFields(http);
  httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
  httpSetLength(http, ippLength(request));
  return httpPost(http, resource.c_str()) == 0;
}

}  // namespace

void SendWhole(CupsConnection& connection, ipp_t* request, const std::string& resource,
               const std::string& requestName) {
  // Owned from here, so the request is freed on every way out, including a throw from Begin.
  IppMessage sent(request);
  const CupsConnection::Step step = connection.Begin(requestName);
  http_t* http = connection.http();
  if (!Post(http, request, resource)) {
    connection.Refresh();
    if (!Post(http, request, resource)) throw connection.Failure(std::strerror(httpError(http)));
  }
  // Makes ippWrite start at the message's beginning; IPP_STATE_DATA means all of it is written.
  ippSetState(request, IPP_STATE_IDLE);
  for (ipp_state_t state; (state = ippWrite(http, request)) != IPP_STATE_DATA;)
    if (state == IPP_STATE_ERROR) throw connection.Failure(std::strerror(httpError(http)));
}

IppMessage ReadResponse(CupsConnection& connection, const std::string& requestName) {
  const CupsConnection::Step step = connection.Begin(requestName);
  http_t* http = connection.http();
  http_status_t status;
  while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
  }
  if (status != HTTP_STATUS_OK) {
    // Drops the rest of the body, so that the next exchange does not read it as its own answer.
    httpFlush(http);
    throw connection.Failure(status == HTTP_STATUS_ERROR ? std::strerror(httpError(http)) : httpStatus(status));
  }
  IppMessage response(ippNew());
  for (ipp_state_t state; (state = ippRead(http, response.get())) != IPP_STATE_DATA;)
    if (state == IPP_STATE_ERROR) {
      httpFlush(http);
      throw connection.Failure("the answer could not be read");
    }
  return response;
}

IppMessage DoInOneRoundTrip(CupsConnection& connection, ipp_t* request, const std::string& resource,
                            const std::string& requestName) {
  SendWhole(connection, request, resource, requestName);
  return ReadResponse(connection, requestName);
}

}  // namespace vqcups
