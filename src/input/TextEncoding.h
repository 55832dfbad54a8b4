// Text encodings: the one the panes keep their stored texts in, and the one a PPD file declares
// for its own texts.
#pragma once

#include <cups/ppd.h>

#include "core/CFString.h"

// The encoding the print-type pane turns stored texts into strings with (UTF-8).
CFStringEncoding GetCurrentPDEEncoding();
// The same for the job-accounting pane (UTF-8).
CFStringEncoding GetCurrentPDEEncodingJBA();

// Sets *encoding to the encoding named by the PPD's LanguageEncoding keyword. The names are
// compared exactly, as Adobe's PPD format spells them; an unknown name, a missing keyword or
// a null PPD give Mac Roman, the PPD default.
void GetCFStringEncodingFromPPD(ppd_file_t* ppd, CFStringEncoding* encoding);
