#include "jba/JBAPanelTables.h"

#include "jba/JBAInfoAdminWindowTables.h"

const ControlID jbaMngTypeLboxID = {FourCC("jals"), 101};
const ControlID jbaInfoWndPushID = {FourCC("jibt"), 102};
const ControlID versionstringSTextCtrlIDJBA = {FourCC("vsst"), 123};
const ControlID jbaHelpBtnID = {FourCC("help"), 103};
const ControlID jbaAcountMODETTID = {FourCC("jatt"), 104};

namespace {

const CFStringRef jbaListIniMenu[] = {CFSTR("Job Authentication Type User Mode"),
                                      CFSTR("Job Authentication Type Administration Mode"), nullptr};

// Picking a mode changes which settings window the details button opens, nothing on the pane.
const ConstrainInfo jbaMngTypeLboxCnstrnInfo = {nullptr, nullptr, nullptr};

}  // namespace

const ListPopupIniData jbaMngTypeLboxIniData = {2, -1, jbaListIniMenu};
const ConstrainInfo* const jbaMngTypeLboxCnstrnInfoPtr = &jbaMngTypeLboxCnstrnInfo;
ControlAccessInfo jbaMngTypeLboxAcssInfo = {0, 0, nullptr,
                                            CFSTR("com.corvane.mrt.printsettings.JBAManageTypeListTicketKey"),
                                            CFSTR("com.corvane.mrt.printsettings.JBAManageTypeListReference")};
// OK, Cancel and help stay usable, so such a user can look and leave.
const ControlID* const jbaMngTypeAdminCnstrnArray[] = {
    &jbaWndAdminRstrPushID,     &jbaWndAdminJobInfoRdioID,   &jbaWndAdminUserIDLboxStxtID,
    &jbaWndAdminUserIDLboxID,   &jbaWndAdminUserIDStxtID,    &jbaWndAdminUserIDEtxtID,
    &jbaWndAdminLoginEtxtID,    &jbaWndAdminUserIDPwStxtID,  &jbaWndAdminUserIDPwEtxtID,
    &jbaWndAdminJobInputRdioID, nullptr};

// The account mode is the computer's, chosen by an administrator for everybody.
static const ControlRecordsInit jbaPanelRecordsInit({
    {&jbaMngTypeLboxAcssInfo, PreferenceScope::kAnyUser},
});
