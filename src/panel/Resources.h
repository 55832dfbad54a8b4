// The bundle both panes draw on, and the rule that turns a printer's resource-set value (a PPD
// attribute "head-tail") into the names of its interface definition and help pages.
#pragma once

#include <cups/ppd.h>

#include "bundle/CFBundle.h"
#include "core/CFString.h"

// The bundle with identifier kVQBundleIdentifier, or null when the host has not opened it; the
// caller does not own it.
CFBundleRef GetAppBundleRef();

// Part 0 is the head (everything before the first '-'), part 1 the tail (everything after it,
// further '-' included), as a new string. Null for a null value, a value without '-', a part
// longer than 254 bytes or not in UTF-8, and any other part number.
CFStringRef GetAppResourceName(const char* value, int part);

// Whether the PPD has a value for the resource-set attribute (kVQProductTypeJBA,
// kVQProductTypePrintType); *tail then gets GetAppResourceName(value, 1), which the caller
// releases (null for a value without a tail).
bool CopyResourceSetTail(ppd_file_t* ppd, const char* attribute, CFStringRef* tail);

enum ResourceNameKind : int {
  kResourceNameNib = 0,   // interface definition
  kResourceNameHelp = 1,  // main help page
};
// A new string: the pane's prefix for the kind followed by name ("VQPrintJBA_" / "JBA_" for the
// job-accounting pane, "VQPrintType_" / "SelectJobType_" for the print-type pane); any other kind
// gives name unchanged. Null for a null name or a result longer than 255 UTF-16 units.
CFStringRef GetAppFullResourceNameJBA(CFStringRef name, int kind);
CFStringRef GetAppFullResourceNamePrintType(CFStringRef name, int kind);

// A new string prefix + name + suffix: the one bound every resource and help-page name keeps. Null
// for a null name or a result longer than 255 UTF-16 units.
CFStringRef CopyResourceName(const char* prefix, CFStringRef name, const char* suffix);

enum class PaneKind { kJobAccounting, kPrintType };
// Whether the bundle holds the resource set that value names for the pane: the interface
// definition (type "nib", top level) and the main help page (type "htm", folder "Help").
bool BundleHasResourceSet(CFBundleRef bundle, const char* value, PaneKind pane);
