// The host's side of the printing system: it opens a session for one printer, gives it the
// printer's PPD, and reads back what the dialog's extensions wrote into the ticket.
#pragma once

#include <cups/ppd.h>

#include <string>
#include <vector>

#include "printing/PMPrinting.h"

// A session whose current printer has that ID (null or "": no current printer), with a new, empty
// print-settings ticket.
PMPrintSession PMHostCreateSession(const char* printerID);
// Frees the session, its ticket (whose handle then names nothing) and a PPD it opened or owns.
void PMHostReleaseSession(PMPrintSession session);

// Opens a PPD file with libcups, plain or gzip-compressed; false with a one-line message naming
// the file when it cannot be read or parsed. Marks its defaults, as a print dialog does when it
// opens a printer. Replaces a PPD given before.
bool PMHostSessionOpenPPD(PMPrintSession session, const std::string& path, std::string* error);
// Gives the session a PPD parsed elsewhere; with takeOwnership the session closes it.
void PMHostSessionSetPPD(PMPrintSession session, ppd_file_t* ppd, bool takeOwnership);
ppd_file_t* PMHostSessionGetPPD(PMPrintSession session);

PMTicketRef PMHostSessionGetTicket(PMPrintSession session);
// Takes the data under key ("PMPrintSettingsTicket", "kPMPPDReference") out of the session, as
// when the printing system has none to give; the ticket itself stays readable by the host.
void PMHostSessionRemoveData(PMPrintSession session, CFStringRef key);

struct PMTicketEntry {
  std::string key;
  std::string value;  // the bytes as written
  std::string client;
  bool locked;
};
// The ticket's entries in the order their keys were first written; empty for an unknown handle.
std::vector<PMTicketEntry> PMHostTicketGetEntries(PMTicketRef ticket);
