// The records the three job-accounting windows share: the user-ID, login-name and password
// fields, the two radio buttons and the user-ID popup of the settings windows. Every field takes
// printable ASCII only, what the printer's accounting panel can show.
#pragma once

#include "controls/ControlRecords.h"

// --- User ID: 1 to 32 characters, "Warning32" ---------------------------------------------------

extern const TextEditIniData jbaWndUserIDEtxtIniData;
extern const TextEditFilterData jbaWndUserIDEtxtFltrData;

// --- Login name: each field fills its copy's initial and default texts with the login name ------

extern const TextEditIniData jbaWndLoginEtxtIniData;
extern const TextEditFilterData jbaWndLoginEtxtFltrData;

// --- Password: empty, or 4 to 12 characters, "Warning33" ----------------------------------------

extern const TextEditIniData jbaWndUserIDPwEtxtIniData;
extern const TextEditFilterData jbaWndUserIDPwEtxtFltrData;

// --- Settings windows: details now or at print, and where the user ID comes from ----------------

extern const RadioButtonIniData jbaWndJobInfoRdioIniData;   // details now, on by default
extern const RadioButtonIniData jbaWndJobInputRdioIniData;  // details at print, off by default
// "JBA Login Name" (the default) or "JBA Input Name".
extern const ListPopupIniData jbaWndUserIDLboxIniData;
