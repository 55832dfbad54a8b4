// The administrator settings window's whole description ("AuthenticationAdmin", account mode 0):
// the user window's twin, each control with its twin's four-character code and its number plus
// 1000, over its own controls, its values kept for all users of the computer.
#pragma once

#include "controls/ControlTable.h"

// --- Screen controls, in the window's control order ---------------------------------------------

extern const ControlID jbaWndAdminOKPushID;          // aiob 1211  OK
extern const ControlID jbaWndAdminCnclPushID;        // aicb 1212  Cancel
extern const ControlID jbaWndAdminRstrPushID;        // airb 1213  restore defaults
extern const ControlID jbaWndAdminHelpPushID;        // aihb 1214  help
extern const ControlID jbaWndAdminJobInfoRdioID;     // jarb 1401  details given now
extern const ControlID jbaWndAdminUserIDLboxStxtID;  // ulst 1901  label of the user-ID popup
extern const ControlID jbaWndAdminUserIDLboxID;      // uilc 1301  login name or typed user ID
extern const ControlID jbaWndAdminUserIDStxtID;      // uist 1902  label of the user ID
extern const ControlID jbaWndAdminUserIDEtxtID;      // uitt 1302  typed user ID
extern const ControlID jbaWndAdminLoginEtxtID;       // lntt 1307  login name
extern const ControlID jbaWndAdminUserIDPwStxtID;    // upst 1903  label of the password
extern const ControlID jbaWndAdminUserIDPwEtxtID;    // uptt 1303  password
extern const ControlID jbaWndAdminJobInputRdioID;    // jirb 1402  details entered at print

// --- Choices ----------------------------------------------------------------------------------

extern const ConstrainInfo* const jbaWndAdminJobInfoRdioCnstrnInfoPtr;
extern const ConstrainInfo* const jbaWndAdminJobInputRdioCnstrnInfoPtr;
extern const ConstrainInfo* const jbaWndAdminUserIDLboxCnstrnInfoPtr;
extern const ControlID* const jbaWndAdminJobInputRdioValidateArray[];
extern const ControlID* const jbaWndAdminUserIDLboxClearArray[];

// --- Where the values are kept ------------------------------------------------------------------

extern ControlAccessInfo jbaWndAdminJobInfoRdioAcssInfo;
extern ControlAccessInfo jbaWndAdminUserIDLboxAcssInfo;
extern ControlAccessInfo jbaWndAdminUserIDEtxtAcssInfo;
extern ControlAccessInfo jbaWndAdminLoginEtxtAcssInfo;
extern ControlAccessInfo jbaWndAdminUserIDPwEtxtAcssInfo;
extern ControlAccessInfo jbaWndAdminJobInputRdioAcssInfo;

// The window's controls in window order.
extern const ControlTable jbaWndAdminControlTable;
