// Popup lists, titles and defaults built from a PPD option, for drivers' own panes.
#pragma once

#include <cups/ppd.h>

#include <cstdint>

#include "core/CFArray.h"
#include "core/CFString.h"
#include "ppd/PPDConstraints.h"

extern "C" {

// Appends one array per choice of the option, in PPD order, and adds 1 to *count for each: the
// option keyword and the choice keyword (both as the PPD spells them, UTF-8), the choice's text
// in the PPD's encoding, and "ConflictTrue" or "ConflictFalse" by IsPPDChoiceConflicted. The
// option is found case-insensitively. Without an array or the option, or for an option without
// choices, nothing changes. count may be null. Always 0.
[[gnu::visibility("default")]] OSStatus GetUIListFromPPD(ppd_file_t* ppd, const PPDConstraintIndex* index,
                                                         const char* option, CFMutableArrayRef array,
                                                         std::int16_t* count);

// GetUIListFromPPD with a count of its own, for callers that only want the list. Always true.
[[gnu::visibility("default")]] bool InitializeValueFromPPD(ppd_file_t* ppd, const PPDConstraintIndex* index,
                                                           CFMutableArrayRef array, const char* option);

// *title becomes a new string with the option's text in the PPD's encoding, or null when there
// is no such option. Always 0.
[[gnu::visibility("default")]] OSStatus GetUITitleFromPPD(ppd_file_t* ppd, const char* option, CFStringRef* title);

// *defaultChoice becomes a new string with the keyword of the option's default choice, or null
// when there is no such option or it names no default. Always 0.
[[gnu::visibility("default")]] OSStatus GetUIDefaultFromPPD(ppd_file_t* ppd, const char* option,
                                                            CFStringRef* defaultChoice);

}  // extern "C"
