// The text encoding the panes keep their stored texts in.
#pragma once

#include "core/CFString.h"

// The encoding the print-type pane turns stored texts into strings with (UTF-8).
CFStringEncoding GetCurrentPDEEncoding();
// The same for the job-accounting pane (UTF-8).
CFStringEncoding GetCurrentPDEEncodingJBA();
