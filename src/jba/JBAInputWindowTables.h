// The print-time prompt's whole description ("UserInput"): its screen controls in window order,
// what its one radio button hides, and where the values it takes are kept (the current user's
// preferences, so the next prompt for the printer offers them). Its fields share the settings
// windows' text records (JBASharedTables.h).
#pragma once

#include "controls/ControlTable.h"

// The two fields others name; the prompt's other IDs and records are its table's own.
extern const ControlID jbaInputWndUserIDEtxtID;    // uitt 504  user ID
extern const ControlID jbaInputWndUserIDPwEtxtID;  // uptt 506  password

// The prompt's controls in window order.
extern const ControlTable jbaInputWndControlTable;
