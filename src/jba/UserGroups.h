// Whether the user who runs the dialog is an administrator of this computer, which decides who may
// change the job-accounting pane's account mode.
#pragma once

// True when the user is in the group, as primary group or as a member; an unknown user (or no
// name) is reported on standard error and answers false.
bool CheckUserGroups(const char* user, const char* group);

// Whether the user who runs the dialog (the account of the real user ID) belongs to the
// administrators' group of the build (VQPDE_ADMIN_GROUP, "admin" unless configured otherwise).
// Asked afresh on every call.
bool IsUserAdmin();
