// The job-accounting pane's own description: its five screen controls in the pane's order, the
// account-mode popup's records and the administrator window's controls a user who is not an
// administrator may not change.
#pragma once

#include "controls/ControlTable.h"
#include "panel/BasePrintPanel.h"

// --- Screen controls, in the pane's control order -----------------------------------------------

extern const ControlID jbaMngTypeLboxID;             // jals 101  account mode
extern const ControlID jbaInfoWndPushID;             // jibt 102  details
extern const ControlID versionstringSTextCtrlIDJBA;  // vsst 123  version text
extern const ControlID jbaHelpBtnID;                 // help 103  help
extern const ControlID jbaAcountMODETTID;            // jatt 104  label of the account mode

// --- Account mode: item 1 one set of settings for all users, item 2 each user's own -------------

extern const ListPopupIniData jbaMngTypeLboxIniData;
extern const ConstrainInfo* const jbaMngTypeLboxCnstrnInfoPtr;
extern ControlAccessInfo jbaMngTypeLboxAcssInfo;

extern const PaneDescription jbaPaneDescription;
// The pane's controls in the pane's order.
extern const ControlTable jbaPaneControlTable;
