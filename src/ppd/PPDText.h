// Strings from the texts and keywords of a libcups-parsed PPD.
#pragma once

#include <cups/ppd.h>

#include "core/CFString.h"

// Sets *encoding to the encoding named by the PPD's LanguageEncoding keyword. The names are
// compared exactly, as Adobe's PPD format spells them; an unknown name, a missing keyword or
// a null PPD give Mac Roman, the PPD default.
void GetCFStringEncodingFromPPD(ppd_file_t* ppd, CFStringEncoding* encoding);

// The encoding the PPD's texts are in as libcups hands them over: the declared one
// (GetCFStringEncodingFromPPD). libcups converts every text to UTF-8 while parsing and then
// declares "UTF-8"; a PPD without a LanguageEncoding line declares nothing, but its texts have
// been converted all the same (from ISO Latin-1), so they are UTF-8 too.
CFStringEncoding PPDTextEncoding(ppd_file_t* ppd);

// A new string for the caller; never null for a non-null text. A text whose bytes are not valid
// in the encoding comes out byte for byte as Mac Roman, so nothing the PPD holds goes missing.
CFStringRef PPDCreateString(const char* text, CFStringEncoding encoding);
