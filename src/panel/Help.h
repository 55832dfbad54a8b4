// Help for both panes: the bundle's help book and the pages its help buttons open.
#pragma once

#include "core/CFString.h"

// The job-accounting pane's help pages: a button whose page is one of these defaults opens the
// prefixed page of the printer's resource set instead (prefix + tail + ".htm").
struct HelpPagePair {
  const char* prefix;
  const char* page;
};
extern const HelpPagePair JBAHelpString[3];

// The page a job-accounting help button opens for the resource-set tail: a new string, the page
// itself when it is none of the defaults or there is no tail. Null for a null page, or a result
// over 255 UTF-16 units.
CFStringRef CopyJBAHelpPageForResourceSet(CFStringRef page, CFStringRef tail);
// "SelectJobType_" + tail + ".htm"; null for a null tail or a result over 255 UTF-16 units.
CFStringRef CopyPrintTypeHelpPageForResourceSet(CFStringRef tail);

// Opens page (may be null) at anchor (may be null) in the book whose name is the localized
// string of bookKey. The help viewer's status; -43 without the bundle or a book name, -50 when
// the localized value is not a string.
OSStatus GotoHelpPage(CFStringRef page, CFStringRef anchor, CFStringRef bookKey);
// Registers the bundle's help book. The help viewer's status; -43 without the bundle, its
// location or a file at that location.
OSStatus RegisterMyHelpBook();
