// What a dialog extension may ask of the printing system while the dialog runs: the session's
// data (print-settings ticket, parsed PPD), the current printer and its ID, and writing entries
// into the ticket. Sessions, printers and tickets belong to the host (printing/PrintingHost.h).
#pragma once

#include "core/CFString.h"

struct PMPrintSessionObject;
using PMPrintSession = PMPrintSessionObject*;
struct PMPrinterObject;
using PMPrinter = PMPrinterObject*;
// Tickets live in a table of the printing system; the session hands out a signed 32-bit handle.
using PMTicketRef = std::int32_t;

enum : OSStatus {
  kPMNoError = 0,
  kPMInvalidParameter = -50,
  kPMNoSuchEntry = -30874,    // the session holds no data under that key, or has no printer
  kPMInvalidTicket = -30876,  // the handle names no live ticket
  kPMLockedEntry = -30878,    // the entry was written locked and cannot be replaced
};

// Data the session holds, by key; the session owns what *data receives:
//   "PMPrintSettingsTicket"  a number object with the ticket handle (kCFNumberSInt32Type)
//   "kPMPPDReference"        a data object whose first bytes hold the ppd_file_t* of the printer
OSStatus PMSessionGetDataFromSession(PMPrintSession session, CFStringRef key, CFTypeRef* data);
// The printer the dialog shows; the session owns it.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer);
// The queue's name, the same across runs; the printer owns it. Null for a null printer.
CFStringRef PMPrinterGetID(PMPrinter printer);
// Stores a copy of value under key, signed by client. A key written before keeps its place and
// gets the new value. A locked entry refuses later writes.
OSStatus PMTicketSetCString(PMTicketRef ticket, CFStringRef client, CFStringRef key, const char* value, bool locked);
