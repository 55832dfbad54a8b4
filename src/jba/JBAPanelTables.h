// The job-accounting pane's own description: its five screen controls in the pane's order and
// the account-mode popup's records; the popup locks the administrator window's controls for a
// user who is not an administrator (jbaWndAdminLockedArray, JBAInfoWindowTables.h).
#pragma once

#include "controls/ControlTable.h"
#include "panel/BasePrintPanel.h"

// The account-mode popup, which the pane asks for by name; the pane's other IDs and records are
// its table's own.
// Item 1: one set of settings for all users; item 2: each user's own.
extern const ControlID jbaMngTypeLboxID;  // jals 101

extern const PaneDescription jbaPaneDescription;
// The pane's controls in the pane's order.
extern const ControlTable jbaPaneControlTable;
