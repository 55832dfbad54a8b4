// The user settings window's whole description ("Authentication", account mode 1): its screen
// controls in window order, the controls each choice acts on, and where each value is kept (the
// current user's preferences). The administrator window is its twin (JBAInfoAdminWindowTables.h).
#pragma once

#include "controls/ControlTable.h"

// --- Screen controls, in the window's control order ---------------------------------------------

extern const ControlID jbaWndOKPushID;          // aiob 211  OK
extern const ControlID jbaWndCnclPushID;        // aicb 212  Cancel
extern const ControlID jbaWndRstrPushID;        // airb 213  restore defaults
extern const ControlID jbaWndHelpPushID;        // aihb 214  help
extern const ControlID jbaWndJobInfoRdioID;     // jarb 401  details given now
extern const ControlID jbaWndUserIDLboxStxtID;  // ulst 901  label of the user-ID popup
extern const ControlID jbaWndUserIDLboxID;      // uilc 301  login name or typed user ID
extern const ControlID jbaWndUserIDStxtID;      // uist 902  label of the user ID
extern const ControlID jbaWndUserIDEtxtID;      // uitt 302  typed user ID
extern const ControlID jbaWndLoginEtxtID;       // lntt 307  login name
extern const ControlID jbaWndUserIDPwStxtID;    // upst 903  label of the password
extern const ControlID jbaWndUserIDPwEtxtID;    // uptt 303  password
extern const ControlID jbaWndJobInputRdioID;    // jirb 402  details entered at print

// --- Choices ----------------------------------------------------------------------------------

extern const ConstrainInfo* const jbaWndJobInfoRdioCnstrnInfoPtr;
extern const ConstrainInfo* const jbaWndJobInputRdioCnstrnInfoPtr;
extern const ConstrainInfo* const jbaWndUserIDLboxCnstrnInfoPtr;
// Switching to details at print is refused while these hold a text they would reject.
extern const ControlID* const jbaWndJobInputRdioValidateArray[];
// Emptied on screen whenever the user-ID popup changes.
extern const ControlID* const jbaWndUserIDLboxClearArray[];

// --- Where the values are kept ------------------------------------------------------------------

extern ControlAccessInfo jbaWndJobInfoRdioAcssInfo;
extern ControlAccessInfo jbaWndUserIDLboxAcssInfo;
extern ControlAccessInfo jbaWndUserIDEtxtAcssInfo;
extern ControlAccessInfo jbaWndLoginEtxtAcssInfo;
extern ControlAccessInfo jbaWndUserIDPwEtxtAcssInfo;
extern ControlAccessInfo jbaWndJobInputRdioAcssInfo;

// The window's controls in window order.
extern const ControlTable jbaWndControlTable;
