// The settings windows' one description, made twice: the user's window ("Authentication",
// account mode 1), its values kept in the current user's preferences, and the administrator's
// ("AuthenticationAdmin", account mode 0), the same window with each control's number plus 1000,
// "Admin" after "JBA" in every ticket and preference key, and its values kept for all users of
// the computer. The other records and IDs are the description's own.
#pragma once

#include "controls/ControlTable.h"

// A settings window as the window and the pane need it: its window in the interface definition,
// its title's key, its controls, the account mode in which the pane's details button opens it,
// and the controls others ask about by name.
struct JBASettingsWindowTables {
  CFStringRef windowName;
  CFStringRef titleKey;
  const ControlTable& table;
  std::int32_t servedMode;
  const ControlID& jobInfoRadio;   // jarb 401  details given now
  const ControlID& jobInputRadio;  // jirb 402  details entered at print
  const ControlID& userIDList;     // uilc 301  login name or typed user ID
  const ControlID& userIDField;    // uitt 302  typed user ID
  const ControlID& loginField;     // lntt 307  login name
  const ControlID& passwordField;  // uptt 303  password
};

extern const JBASettingsWindowTables jbaUserWindowTables;
extern const JBASettingsWindowTables jbaAdminWindowTables;
// Every control of the administrator's window but OK, Cancel and help: what the pane locks for
// someone who is not an administrator while all users share the administrator's settings. Set
// before any table is made.
extern const ConstraintList jbaWndAdminLockedArray;
