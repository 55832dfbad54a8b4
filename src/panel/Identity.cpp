/*
 * Defines the fixed strings that identify the bundle, its interface definitions and PPD
 * attributes; the CFSTR results are constants, not the caller's to release.
 */
#include "panel/Identity.h"

const char* const kVQProductTypeJBA = "VQZAccountingSettings";
const char* const kVQProductTypePrintType = "VQZPrintTypeSettings";
const char* const kVQBundleIdentifier = "com.corvane.mrt.pde.Account";

CFStringRef GetAppClientID() { return CFSTR("com.corvane.mrt.AccountKind"); }
CFStringRef GetPDENibFileName() { return CFSTR("VQPrintType_Printer00"); }
CFStringRef GetPDENibFileNameJBA() { return CFSTR("VQPrintJBA_Printer01"); }
