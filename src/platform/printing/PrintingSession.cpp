/*
 * Both functions borrow an object from the session by key, check its type before reading it, and
 * copy out a handle or pointer without taking ownership.
 */
#include "printing/PrintingSession.h"

#include <cstring>

#include "core/CFData.h"
#include "core/CFNumber.h"

OSStatus GetTicketFromSession(PMPrintSession session, PMTicketRef* ticket) {
  CFTypeRef data = nullptr;
  OSStatus status = PMSessionGetDataFromSession(session, CFSTR("PMPrintSettingsTicket"), &data);
  std::int32_t handle = 0;
  // On failure *ticket keeps the caller's old value; only the status tells.
  if (status != 0 || !data || CFGetTypeID(data) != CFNumberGetTypeID() ||
      !CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle))
    return -30891;
  *ticket = handle;
  return 0;
}

OSStatus GetPPDRefFromSession(PMPrintSession session, ppd_file_t** ppd) {
  *ppd = nullptr;
  CFTypeRef data = nullptr;
  if (OSStatus status = PMSessionGetDataFromSession(session, CFSTR("kPMPPDReference"), &data); status != 0)
    return status;
  if (!data || CFGetTypeID(data) != CFDataGetTypeID() ||
      CFDataGetLength(static_cast<CFDataRef>(data)) < CFIndex(sizeof(ppd_file_t*)))
    return 0;
  // The bytes are the pointer itself, not the PPD's text; copying them makes no demand on the
  // buffer's alignment.
  std::memcpy(ppd, CFDataGetBytePtr(static_cast<CFDataRef>(data)), sizeof(ppd_file_t*));
  return 0;
}
