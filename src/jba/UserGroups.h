// Whether the user who runs the dialog is an administrator of this computer, which decides who may
// change the job-accounting pane's account mode.
#pragma once

// True when the user is in the group, as primary group or as a member; an unknown user (or no
// name) is reported on standard error and answers false.
bool CheckUserGroups(const char* user, const char* group);

// Whether the login user belongs to the group "admin". Asked afresh on every call.
bool IsUserAdmin();
