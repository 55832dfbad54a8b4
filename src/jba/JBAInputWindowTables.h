// The print-time prompt's whole description ("UserInput"): its screen controls in window order,
// what its one radio button hides, and where the values it takes are kept (the current user's
// preferences, so the next prompt for the printer offers them). Its fields share the settings
// windows' text records (JBASharedTables.h).
#pragma once

#include "controls/ControlTable.h"

// --- Screen controls, in the window's control order ---------------------------------------------

extern const ControlID jbaInputWndOKPushID;        // aiob 601  OK
extern const ControlID jbaInputWndCnclPushID;      // aicb 602  Cancel
extern const ControlID jbaInputWndHelpPushID;      // aihb 603  help
extern const ControlID jbaInputWndAuthRdioID;      // cisr 501  authentication
extern const ControlID jbaInputWndUserIDStxtID;    // uist 503  label of the user ID
extern const ControlID jbaInputWndUserIDEtxtID;    // uitt 504  user ID
extern const ControlID jbaInputWndUserIDPwStxtID;  // upst 505  label of the password
extern const ControlID jbaInputWndUserIDPwEtxtID;  // uptt 506  password

// --- The authentication radio button ------------------------------------------------------------

extern const RadioButtonIniData jbaInputWndAuthRdioIniData;
extern const ConstrainInfo* const jbaInputWndAuthRdioCnstrnInfoPtr;
// Nothing to check: the button is its group's only member and never refuses a change.
extern const ControlID* const jbaAuthRdioValidateArray[];

// --- Where the values are kept ------------------------------------------------------------------

extern ControlAccessInfo jbaInputWndAuthRdioAcssInfo;
extern ControlAccessInfo jbaInputWndUserIDEtxtAcssInfo;
extern ControlAccessInfo jbaInputWndUserIDPwEtxtAcssInfo;

// The prompt's controls in window order.
extern const ControlTable jbaInputWndControlTable;
