/*
 * Adds one name attribute per entry; repeated keys are not merged.
 */
#include "JobTicket.h"

void AddTicketAttributes(ipp_t* request, const std::vector<TicketEntry>& entries) {
  for (const auto& [key, value] : entries)
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, key.c_str(), nullptr, value.c_str());
}
