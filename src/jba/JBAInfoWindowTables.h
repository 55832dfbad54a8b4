// The settings windows' one description, made twice: the user's window ("Authentication",
// account mode 1), its values kept in the current user's preferences, and the administrator's
// ("AuthenticationAdmin", account mode 0), the same window with each control's number plus 1000,
// "Admin" after "JBA" in every ticket and preference key, and its values kept for all users of
// the computer. The other records and IDs are the description's own.
#pragma once

#include "controls/ControlTable.h"

// A settings window as the window itself needs it: its window in the interface definition, its
// title's key, its controls, the account mode in which the pane's details button opens it, and
// the two controls whose stored values the pane asks about.
struct JBASettingsWindowTables {
  CFStringRef windowName;
  CFStringRef titleKey;
  const ControlTable& table;
  std::int32_t servedMode;
  const ControlID& userIDList;
  const ControlID& jobInputRadio;
};

// --- The user's window ----------------------------------------------------------------------------

extern const JBASettingsWindowTables jbaUserWindowTables;
extern const ControlID& jbaWndJobInfoRdioID;   // jarb 401  details given now
extern const ControlID& jbaWndJobInputRdioID;  // jirb 402  details entered at print
extern const ControlID& jbaWndUserIDLboxID;    // uilc 301  login name or typed user ID
extern const ControlID& jbaWndUserIDEtxtID;    // uitt 302  typed user ID
extern const ControlID& jbaWndLoginEtxtID;     // lntt 307  login name
extern const ControlID& jbaWndUserIDPwEtxtID;  // uptt 303  password

// --- The administrator's window ---------------------------------------------------------------------

extern const JBASettingsWindowTables jbaAdminWindowTables;
extern const ControlID& jbaWndAdminJobInfoRdioID;
extern const ControlID& jbaWndAdminJobInputRdioID;
extern const ControlID& jbaWndAdminUserIDLboxID;
extern const ControlID& jbaWndAdminUserIDEtxtID;
extern const ControlID& jbaWndAdminLoginEtxtID;
extern const ControlID& jbaWndAdminUserIDPwEtxtID;
// Every control of the window but OK, Cancel and help: what the pane locks for someone who is not
// an administrator while all users share the administrator's settings.
extern const ConstraintList jbaWndAdminLockedArray;
