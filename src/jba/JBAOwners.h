// How a job-accounting control finds the pane it serves and the settings window it sits in: a
// control of a child window reaches the pane through the window's parent, a control of the pane
// through its own owner.
#pragma once

#include <cstdint>

class CBaseControl;
class CBasePrintPanel;
class CJBAInfoWindow;
class CJobAuthenticationPanel;

// Null when the control is not (yet) part of a job-accounting pane.
CJobAuthenticationPanel* JBAPaneOf(const CBaseControl& control);
// The pane's account mode: 0 all users share an administrator's settings, 1 each user's own;
// -1 without a pane or without its mode popup.
std::int32_t JBAAccountModeOf(const CBaseControl& control);
// The settings window (user's or administrator's) that owns the control; null elsewhere.
CJBAInfoWindow* JBASettingsWindowOf(const CBaseControl& control);
