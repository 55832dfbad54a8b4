/*
 * Keeps the state of a print session: its printer, a ticket of keyed string settings and an open
 * PPD. Tickets live in one process-wide table and are known outside by integer handle, while the
 * session hands out its data as CF objects looked up by key. The host creates a session, puts a
 * PPD on it, lets other code query it and write to the ticket, reads the entries back and then
 * releases it. The table has no lock, so calls that touch tickets must not overlap between
 * threads.
 */
#include <cups/ppd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "core/CFData.h"
#include "core/CFNumber.h"
#include "printing/PMPrinting.h"
#include "printing/PPDFileCheck.h"
#include "printing/PrintingHost.h"

// libcups marks the whole PPD API deprecated; it is still the one parser the panes share.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

struct PMPrinterObject {
  CFRef<CFStringRef> id;
};

struct PMPrintSessionObject {
  bool hasPrinter = false;
  PMPrinterObject printer;
  PMTicketRef ticket = 0;
  CFRef<CFNumberRef> ticketData;
  ppd_file_t* ppd = nullptr;
  bool ownsPPD = false;
  // Holds the bytes of the ppd pointer itself, not the contents of the file, so it must be dropped
  // whenever ppd changes.
  CFRef<CFDataRef> ppdData;
};

namespace {

struct Ticket {
  std::vector<PMTicketEntry> entries;
};

std::map<PMTicketRef, Ticket>& Tickets() {
  static std::map<PMTicketRef, Ticket> tickets;
  return tickets;
}

// Handles are never reused, so a handle kept past its session names nothing rather than a
// stranger's ticket.
PMTicketRef NewTicket() {
  static PMTicketRef next = 1;
  PMTicketRef handle = next;
  next = next == INT32_MAX ? 1 : next + 1;
  Tickets()[handle];
  return handle;
}

// Closes the PPD only when the session owns it, and clears the wrapped pointer too, so that a
// later lookup does not hand out a stale one.
void DropPPD(PMPrintSession session) {
  if (session->ownsPPD && session->ppd) ppdClose(session->ppd);
  session->ppd = nullptr;
  session->ownsPPD = false;
  session->ppdData.reset();
}

}  // namespace

// The result is borrowed: no reference is added here, and removing or replacing the item may free
// it. An unknown key and a removed item both give kPMNoSuchEntry.
OSStatus PMSessionGetDataFromSession(PMPrintSession session, CFStringRef key, CFTypeRef* data) {
  if (!data) return kPMInvalidParameter;
  *data = nullptr;
  if (!session || !key) return kPMInvalidParameter;
  if (CFEqual(key, CFSTR("PMPrintSettingsTicket")))
    *data = session->ticketData.get();
  else if (CFEqual(key, CFSTR("kPMPPDReference")))
    *data = session->ppdData.get();
  return *data ? kPMNoError : kPMNoSuchEntry;
}

// The printer handed out is a member of the session, so it is valid only until
// PMHostReleaseSession.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer) {
  if (!printer) return kPMInvalidParameter;
  *printer = nullptr;
  if (!session) return kPMInvalidParameter;
  if (!session->hasPrinter) return kPMNoSuchEntry;
  *printer = &session->printer;
  return kPMNoError;
}

CFStringRef PMPrinterGetID(PMPrinter printer) { return printer ? printer->id.get() : nullptr; }

OSStatus PMTicketSetCString(PMTicketRef ticket, CFStringRef client, CFStringRef key, const char* value, bool locked) {
  auto found = Tickets().find(ticket);
  if (found == Tickets().end()) return kPMInvalidTicket;
  if (!key || !value || CFStringGetLength(key) == 0) return kPMInvalidParameter;
  std::string name = CFStringGetUTF8(key);
  auto& entries = found->second.entries;
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const PMTicketEntry& e) { return e.key == name; });
  if (entry == entries.end()) {
    entries.push_back({name, value, CFStringGetUTF8(client), locked});
    return kPMNoError;
  }
  // A locked entry refuses changes to its value, its client and the lock itself, so this function
  // cannot unlock it again.
  if (entry->locked) return kPMLockedEntry;
  entry->value = value;
  entry->client = CFStringGetUTF8(client);
  entry->locked = locked;
  return kPMNoError;
}

PMPrintSession PMHostCreateSession(const char* printerID) {
  auto* session = new PMPrintSessionObject();
  if (printerID && *printerID) {
    session->printer.id.reset(CFStringCreateWithUTF8(printerID));
    session->hasPrinter = bool(session->printer.id);
  }
  session->ticket = NewTicket();
  std::int32_t handle = session->ticket;
  session->ticketData.reset(CFNumberCreate(kCFNumberSInt32Type, &handle));
  return session;
}

void PMHostReleaseSession(PMPrintSession session) {
  if (!session) return;
  DropPPD(session);
  Tickets().erase(session->ticket);
  delete session;
}

bool PMHostSessionOpenPPD(PMPrintSession session, const std::string& path, std::string* error) {
  if (!session) return false;
  std::string why;
  // Only a file that passes this check reaches libcups; when it fails, the session keeps the PPD
  // it had.
  if (!CheckWholePPD(path, why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  if (!ppd) {
    int line = 0;
    ppd_status_t status = ppdLastError(&line);
    if (error) {
      if (status == PPD_FILE_OPEN_ERROR)
        *error = path + ": cannot be read (" + std::strerror(errno) + ")";
      else
        *error = path + ": line " + std::to_string(line) + ": " + ppdErrorString(status);
    }
    return false;
  }
  // As a print dialog does: the printer's defaults are what the panes find marked.
  ppdMarkDefaults(ppd);
  PMHostSessionSetPPD(session, ppd, true);
  return true;
}

void PMHostSessionSetPPD(PMPrintSession session, ppd_file_t* ppd, bool takeOwnership) {
  if (!session) return;
  // Setting the same pointer again must not close it, since the session goes on using it.
  if (session->ppd != ppd) DropPPD(session);
  session->ppd = ppd;
  session->ownsPPD = ppd && takeOwnership;
  session->ppdData.reset();
  // Copies sizeof ppd bytes, 8 on a 64-bit platform; a reader copies them back into a ppd_file_t
  // pointer.
  if (ppd) session->ppdData.reset(CFDataCreate(reinterpret_cast<const std::uint8_t*>(&ppd), sizeof ppd));
}

ppd_file_t* PMHostSessionGetPPD(PMPrintSession session) { return session ? session->ppd : nullptr; }

PMTicketRef PMHostSessionGetTicket(PMPrintSession session) { return session ? session->ticket : 0; }

// Hides the item from PMSessionGetDataFromSession only; ticket and PPD stay reachable through the
// PMHostSession getters.
void PMHostSessionRemoveData(PMPrintSession session, CFStringRef key) {
  if (!session) return;
  if (CFEqual(key, CFSTR("PMPrintSettingsTicket")))
    session->ticketData.reset();
  else if (CFEqual(key, CFSTR("kPMPPDReference")))
    session->ppdData.reset();
}

// Returns a copy; an unknown handle gives an empty list, just as a ticket without entries does.
std::vector<PMTicketEntry> PMHostTicketGetEntries(PMTicketRef ticket) {
  auto found = Tickets().find(ticket);
  return found == Tickets().end() ? std::vector<PMTicketEntry>() : found->second.entries;
}
