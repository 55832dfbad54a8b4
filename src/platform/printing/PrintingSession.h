// What the panes take from the print session: the print-settings ticket and the printer's parsed
// PPD. Both belong to the session; the panes never create or free them.
#pragma once

#include <cups/ppd.h>

#include "printing/PMPrinting.h"

// 0 with the ticket stored in *ticket; -30891 when the session has no ticket to give.
OSStatus GetTicketFromSession(PMPrintSession session, PMTicketRef* ticket);
// The session's status when it fails; 0 with a null *ppd when it has no PPD.
OSStatus GetPPDRefFromSession(PMPrintSession session, ppd_file_t** ppd);
