// The fixed names both panes share: the client that signs every ticket write, the interface
// definitions and the PPD attributes that choose a printer's resource set.
#pragma once

#include "core/CFString.h"

// "com.corvane.mrt.AccountKind"
CFStringRef GetAppClientID();
// "VQPrintType_Printer00"
CFStringRef GetPDENibFileName();
// "VQPrintJBA_Printer01"
CFStringRef GetPDENibFileNameJBA();

extern const char* const kVQProductTypeJBA;        // "VQZAccountingSettings"
extern const char* const kVQProductTypePrintType;  // "VQZPrintTypeSettings"
extern const char* const kVQBundleIdentifier;      // "com.corvane.mrt.pde.Account"
