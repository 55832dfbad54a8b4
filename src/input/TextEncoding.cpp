/*
 * Answers UTF-8 for both panes, whatever the system's own encoding.
 */
#include "input/TextEncoding.h"

CFStringEncoding GetCurrentPDEEncoding() { return kCFStringEncodingUTF8; }

CFStringEncoding GetCurrentPDEEncodingJBA() { return kCFStringEncodingUTF8; }
