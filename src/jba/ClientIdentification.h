// The client identification the job-accounting pane adds to the print-settings ticket after its
// own entries: the computer's machine name and host name, its IPv4 address and the local date and
// time of printing. The printer side reads them; the pane never shows them.
#pragma once

#include <cstdint>

#include "core/CFString.h"
#include "host/CFHost.h"
#include "printing/PMPrinting.h"
#include "system/CFDate.h"

// Buffer sizes the callers pass; each is a limit of its value, terminator included.
inline constexpr int kClientHostNameSize = 65;
inline constexpr int kClientAddressSize = 40;
inline constexpr int kClientDateTimeSize = 17;

// Writes the five entries in order (machine name, host name, address, date, time); false at the
// first failed write, after which nothing more is written. A failed lookup only leaves its entry
// empty.
bool SetInformationToTicket(PMTicketRef ticket, bool locked);

// Writes value (UTF-8, at most 255 bytes; anything else is written as the empty string).
bool SetCStringToTicket(PMTicketRef ticket, const char* value, CFStringRef key, bool locked);

// Writes value as UTF-8 cut to 32 bytes, with every byte outside [*lowest, *highest] and every
// U+2019 (all three of its bytes) turned into underscores. A value whose UTF-8 form needs more than
// capacity - 1 bytes (capacity below 1: 256; above 256: refused), or that is empty or blanks only,
// is written as the empty string.
bool SetCFStringToTicketWithByteFilter(PMTicketRef ticket, CFStringRef value, CFStringRef key, bool locked,
                                       const std::uint8_t* lowest, const std::uint8_t* highest, int capacity);

// Fills hostName (kClientHostNameSize bytes) with the host name cut to 64 bytes and address
// (kClientAddressSize bytes) with "I" and eight uppercase hexadecimal digits of the host's IPv4
// address; what cannot be found stays empty.
void GetClientIPAddress(char* hostName, char* address);

// Resolves hostName on the current run loop and puts the numeric text of its address into out;
// false when no address text was produced. One resolution at a time: a call made while another
// waits (from a callback served by the waiting loop) gives false.
bool getHostAddress(const char* hostName, char* out, int outLen);
void MyCFHostClientCallBack(CFHostRef host, CFHostInfoType typeInfo, const CFStreamError* error, void* info);

// Starts resolving the host name on the current run loop when the pane opens, so that a slow
// name server costs Print only what is left of the resolver's bound. The next getHostAddress for
// the same name takes that answer (waiting for it if it has not come) instead of asking again;
// one for another name drops it. Cancel drops a resolution nobody took, when the pane goes.
void StartClientAddressResolution();
void CancelClientAddressResolution();
// Unschedules the host from the current run loop, drops its client and releases it.
void MyCFHostCleanup(CFHostRef host);

// Appends the local date as MM/DD/YYYY and the local time as HH:MM:SS to the two buffers
// (kClientDateTimeSize bytes each; callers pass them zeroed).
void GetCurrentDateAndTime(char* date, char* time);
// The current local date and time in the system time zone; false only for a null record.
bool GetCurrentDateAndTime(CFGregorianDate* date);
