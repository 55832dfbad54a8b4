// Whether a PPD's marks are what libcups's ppdMarkDefaults leaves, so that a pane given a PPD
// its dialog has just opened and marked need not pay for the whole conflict pass again: on a
// large PPD that pass is nearly all of a pane's Initialize.
#pragma once

#include <cups/ppd.h>

// True only when every choice marked is one ppdMarkDefaults marks and every one it marks is
// marked, with libcups's list of marks in step with the flags and the page sizes marked to
// match. Anything it cannot be sure of (custom default values, AP_D_InputSlot, an option keyword
// used twice) answers false, so the caller marks the defaults again. Each option's conflict flag
// is whatever the last conflict pass left.
bool PPDDefaultsAreMarked(ppd_file_t* ppd);

// ppdMarkDefaults, unless PPDDefaultsAreMarked says the marks are already the defaults.
void PPDMarkDefaultsOnce(ppd_file_t* ppd);
