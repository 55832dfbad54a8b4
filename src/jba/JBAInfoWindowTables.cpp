#include "jba/JBAInfoWindowTables.h"

const ControlID jbaWndOKPushID = {FourCC("aiob"), 211};
const ControlID jbaWndCnclPushID = {FourCC("aicb"), 212};
const ControlID jbaWndRstrPushID = {FourCC("airb"), 213};
const ControlID jbaWndHelpPushID = {FourCC("aihb"), 214};
const ControlID jbaWndJobInfoRdioID = {FourCC("jarb"), 401};
const ControlID jbaWndUserIDLboxStxtID = {FourCC("ulst"), 901};
const ControlID jbaWndUserIDLboxID = {FourCC("uilc"), 301};
const ControlID jbaWndUserIDStxtID = {FourCC("uist"), 902};
const ControlID jbaWndUserIDEtxtID = {FourCC("uitt"), 302};
const ControlID jbaWndLoginEtxtID = {FourCC("lntt"), 307};
const ControlID jbaWndUserIDPwStxtID = {FourCC("upst"), 903};
const ControlID jbaWndUserIDPwEtxtID = {FourCC("uptt"), 303};
const ControlID jbaWndJobInputRdioID = {FourCC("jirb"), 402};

namespace {

// --- Details now or at print --------------------------------------------------------------------

// Details entered at print: the prompt asks for them, so nothing here is typed, checked or
// summarised.
const ControlID* const jbaWndJobInfoCnstrnArray[] = {&jbaWndUserIDLboxStxtID, &jbaWndUserIDLboxID,
                                                     &jbaWndUserIDStxtID,     &jbaWndUserIDEtxtID,
                                                     &jbaWndUserIDPwStxtID,   &jbaWndUserIDPwEtxtID,
                                                     nullptr};
const ConstraintList jbaWndJobInfoDisableTable[] = {jbaWndJobInfoCnstrnArray, nullptr};
// The two buttons exclude each other: each one turning on turns the other off.
const ControlID* const jbaWndJobInfoUpdateCnstrnArray[] = {&jbaWndJobInputRdioID, nullptr};
const ConstraintList jbaWndJobInfoUpdateTable[] = {jbaWndJobInfoUpdateCnstrnArray};
const ConstrainInfo jbaWndJobInfoRdioCnstrnInfo = {jbaWndJobInfoDisableTable, nullptr, jbaWndJobInfoUpdateTable};

const ControlID* const jbaUserInputCnstrnArray[] = {nullptr};
const ConstraintList jbaUserInputDisableTable[] = {jbaUserInputCnstrnArray, nullptr};
const ControlID* const jbaUserInputUpdateCnstrnArray[] = {&jbaWndJobInfoRdioID, nullptr};
const ConstraintList jbaUserInputUpdateTable[] = {jbaUserInputUpdateCnstrnArray};
const ConstrainInfo jbaWndJobInputRdioCnstrnInfo = {jbaUserInputDisableTable, nullptr, jbaUserInputUpdateTable};

// --- Login name or typed user ID ----------------------------------------------------------------

// The login name is shown for reading only; a typed user ID hides it.
const ControlID* const jbaUserIDCnstrnArray[] = {&jbaWndLoginEtxtID, nullptr};
const ControlID* const jbaUserLoginCnstrnArray[] = {&jbaWndUserIDEtxtID, nullptr};
const ConstraintList jbaUserIDLboxDisableTable[] = {jbaUserIDCnstrnArray, nullptr};
const ConstraintList jbaUserIDLboxHideTable[] = {jbaUserLoginCnstrnArray, jbaUserIDCnstrnArray};
const ConstrainInfo jbaWndUserIDLboxCnstrnInfo = {jbaUserIDLboxDisableTable, jbaUserIDLboxHideTable, nullptr};

}  // namespace

const ConstrainInfo* const jbaWndJobInfoRdioCnstrnInfoPtr = &jbaWndJobInfoRdioCnstrnInfo;
const ConstrainInfo* const jbaWndJobInputRdioCnstrnInfoPtr = &jbaWndJobInputRdioCnstrnInfo;
const ConstrainInfo* const jbaWndUserIDLboxCnstrnInfoPtr = &jbaWndUserIDLboxCnstrnInfo;
const ControlID* const jbaWndJobInputRdioValidateArray[] = {&jbaWndUserIDEtxtID, &jbaWndUserIDPwEtxtID, nullptr};
// A password belongs to one user ID; it does not follow a change of it.
const ControlID* const jbaWndUserIDLboxClearArray[] = {&jbaWndUserIDPwEtxtID, nullptr};

ControlAccessInfo jbaWndJobInfoRdioAcssInfo = {
    0, 0, nullptr, CFSTR("com.corvane.mrt.printsettings.JBAUserSettingRadioBtnTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAUserSettingRadioBtnReference")};
ControlAccessInfo jbaWndUserIDLboxAcssInfo = {0, 0, nullptr,
                                              CFSTR("com.corvane.mrt.printsettings.JBAUserIDListCtrlTicket"),
                                              CFSTR("com.corvane.mrt.printsettings.JBAUserIDListCtrlReference")};
ControlAccessInfo jbaWndUserIDEtxtAcssInfo = {FourCC("cfst"), FourCC("cfst"), nullptr,
                                              CFSTR("com.corvane.mrt.printsettings.JBAUserIDTextEditTicket"),
                                              CFSTR("com.corvane.mrt.printsettings.JBAUserIDTextEditReference")};
// The login name is never stored: it is whoever runs the dialog.
ControlAccessInfo jbaWndLoginEtxtAcssInfo = {FourCC("cfst"), FourCC("cfst"), nullptr,
                                             CFSTR("com.corvane.mrt.printsettings.JBALoginTextEditTicket"), nullptr};
ControlAccessInfo jbaWndUserIDPwEtxtAcssInfo = {
    FourCC("pwcf"), FourCC("pwcf"), nullptr, CFSTR("com.corvane.mrt.printsettings.JBAUserPasswordTextEditTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAUserPasswordTextEditReference")};
ControlAccessInfo jbaWndJobInputRdioAcssInfo = {
    0, 0, nullptr, CFSTR("com.corvane.mrt.printsettings.JBAUserInputRadioBtnTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAUserInputRadioBtnReference")};

// The user window keeps each user's own settings.
static const ControlRecordsInit jbaWndRecordsInit({
    {&jbaWndJobInfoRdioAcssInfo, PreferenceScope::kCurrentUser},
    {&jbaWndUserIDLboxAcssInfo, PreferenceScope::kCurrentUser},
    {&jbaWndUserIDEtxtAcssInfo, PreferenceScope::kCurrentUser},
    {&jbaWndLoginEtxtAcssInfo, PreferenceScope::kCurrentUser},
    {&jbaWndUserIDPwEtxtAcssInfo, PreferenceScope::kCurrentUser},
    {&jbaWndJobInputRdioAcssInfo, PreferenceScope::kCurrentUser},
});

const JBAInfoWindowRecords jbaWndRecords = {
    &jbaWndOKPushID,           &jbaWndCnclPushID,          &jbaWndRstrPushID,
    &jbaWndHelpPushID,         &jbaWndJobInfoRdioID,       &jbaWndUserIDLboxStxtID,
    &jbaWndUserIDLboxID,       &jbaWndUserIDStxtID,        &jbaWndUserIDEtxtID,
    &jbaWndLoginEtxtID,        &jbaWndUserIDPwStxtID,      &jbaWndUserIDPwEtxtID,
    &jbaWndJobInputRdioID,     &jbaWndJobInfoRdioCnstrnInfo, &jbaWndJobInputRdioCnstrnInfo,
    &jbaWndUserIDLboxCnstrnInfo, jbaWndJobInputRdioValidateArray, jbaWndUserIDLboxClearArray,
    &jbaWndJobInfoRdioAcssInfo, &jbaWndUserIDLboxAcssInfo,  &jbaWndUserIDEtxtAcssInfo,
    &jbaWndLoginEtxtAcssInfo,  &jbaWndUserIDPwEtxtAcssInfo, &jbaWndJobInputRdioAcssInfo,
};
