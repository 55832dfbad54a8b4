#include "Exchange.h"

#include <cstring>
#include <memory>

namespace vqcups {

namespace {

bool Post(http_t* http, ipp_t* request, const char* resource) {
  httpClearFields(http);
  httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
  httpSetLength(http, ippLength(request));
  return httpPost(http, resource) == 0;
}

}  // namespace

ipp_t* ExchangeInOneRoundTrip(http_t* http, ipp_t* request, const char* resource, std::string* error) {
  std::unique_ptr<ipp_t, void (*)(ipp_t*)> sent(request, ippDelete);
  // The server closes a connection that stayed idle too long; the first write then fails.
  if (!Post(http, request, resource) && (httpReconnect2(http, 2000, nullptr) != 0 || !Post(http, request, resource))) {
    *error = std::string("cannot send the request: ") + std::strerror(httpError(http));
    return nullptr;
  }
  ippSetState(request, IPP_STATE_IDLE);
  for (ipp_state_t state; (state = ippWrite(http, request)) != IPP_STATE_DATA;)
    if (state == IPP_STATE_ERROR) {
      *error = std::string("cannot send the request: ") + std::strerror(httpError(http));
      return nullptr;
    }
  http_status_t status;
  while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
  }
  if (status != HTTP_STATUS_OK) {
    httpFlush(http);
    *error = status == HTTP_STATUS_ERROR ? std::string("no answer: ") + std::strerror(httpError(http))
                                         : std::string("HTTP ") + httpStatus(status);
    return nullptr;
  }
  std::unique_ptr<ipp_t, void (*)(ipp_t*)> response(ippNew(), ippDelete);
  for (ipp_state_t state; (state = ippRead(http, response.get())) != IPP_STATE_DATA;)
    if (state == IPP_STATE_ERROR) {
      httpFlush(http);
      *error = "the answer could not be read";
      return nullptr;
    }
  if (ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    const char* message = ippGetString(ippFindAttribute(response.get(), "status-message", IPP_TAG_TEXT), 0, nullptr);
    *error = message ? message : ippErrorString(ippGetStatusCode(response.get()));
    return nullptr;
  }
  return response.release();
}

}  // namespace vqcups
