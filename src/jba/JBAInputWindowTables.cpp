#include "jba/JBAInputWindowTables.h"

const ControlID jbaInputWndOKPushID = {FourCC("aiob"), 601};
const ControlID jbaInputWndCnclPushID = {FourCC("aicb"), 602};
const ControlID jbaInputWndHelpPushID = {FourCC("aihb"), 603};
const ControlID jbaInputWndAuthRdioID = {FourCC("cisr"), 501};
const ControlID jbaInputWndUserIDStxtID = {FourCC("uist"), 503};
const ControlID jbaInputWndUserIDEtxtID = {FourCC("uitt"), 504};
const ControlID jbaInputWndUserIDPwStxtID = {FourCC("upst"), 505};
const ControlID jbaInputWndUserIDPwEtxtID = {FourCC("uptt"), 506};

namespace {

// Off (only from a stored value): no details are asked for, and OK takes the prompt as it is.
const ControlID* const jbaAuthRadioHideConstrainArray[] = {&jbaInputWndUserIDStxtID, &jbaInputWndUserIDEtxtID,
                                                           &jbaInputWndUserIDPwStxtID, &jbaInputWndUserIDPwEtxtID,
                                                           nullptr};
const ConstraintList jbaAuthRadioHideTable[] = {jbaAuthRadioHideConstrainArray, nullptr};
const ControlID* const jbaAuthRadioUpdateConstrainArray[] = {nullptr};
const ConstraintList jbaAuthRadioUpdateTable[] = {jbaAuthRadioUpdateConstrainArray};
const ConstrainInfo jbaInputWndAuthRdioCnstrnInfo = {nullptr, jbaAuthRadioHideTable, jbaAuthRadioUpdateTable};

}  // namespace

const RadioButtonIniData jbaInputWndAuthRdioIniData = {1, -1, CFSTR("JBA Auth Radio"), nullptr};
const ConstrainInfo* const jbaInputWndAuthRdioCnstrnInfoPtr = &jbaInputWndAuthRdioCnstrnInfo;
const ControlID* const jbaAuthRdioValidateArray[] = {nullptr};

ControlAccessInfo jbaInputWndAuthRdioAcssInfo = {
    0, 0, nullptr, CFSTR("com.corvane.mrt.printsettings.JBAInputAuthRadioBtnTicketKey"),
    CFSTR("com.corvane.mrt.printsettings.JBAInputAuthRadioBtnReference")};
ControlAccessInfo jbaInputWndUserIDEtxtAcssInfo = {
    FourCC("cfst"), FourCC("cfst"), nullptr, CFSTR("com.corvane.mrt.printsettings.JBAInputUserIDTextEditTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAInputUserIDTextEditReference")};
ControlAccessInfo jbaInputWndUserIDPwEtxtAcssInfo = {
    FourCC("pwcf"), FourCC("pwcf"), nullptr,
    CFSTR("com.corvane.mrt.printsettings.JBAInputUserPasswordTextEditTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAInputUserPasswordTextEditReference")};

// What the prompt took is the user's own.
static const ControlRecordsInit jbaInputWndRecordsInit({
    {&jbaInputWndAuthRdioAcssInfo, PreferenceScope::kCurrentUser},
    {&jbaInputWndUserIDEtxtAcssInfo, PreferenceScope::kCurrentUser},
    {&jbaInputWndUserIDPwEtxtAcssInfo, PreferenceScope::kCurrentUser},
});
