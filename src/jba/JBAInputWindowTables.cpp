#include "jba/JBAInputWindowTables.h"

#include "jba/JBAButtons.h"
#include "jba/JBALabels.h"
#include "jba/JBARadioButton.h"
#include "jba/JBASharedTables.h"
#include "jba/JBATextEditCtrl.h"

// An ID is a four-character signature plus a number, and both parts have to agree with the control
// in the window's nib for the binding to find it.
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
// Entry 0 serves the off state and hides the four user ID and password controls; entry 1 serves
// the on state and is null, so nothing is hidden.
const ConstraintList jbaAuthRadioHideTable[] = {jbaAuthRadioHideConstrainArray, nullptr};
// Holds nothing but the terminator, so a change of the button names no control to update.
const ControlID* const jbaAuthRadioUpdateConstrainArray[] = {nullptr};
const ConstraintList jbaAuthRadioUpdateTable[] = {jbaAuthRadioUpdateConstrainArray};
// The first slot is null: this button works through its hide and update tables alone.
const ConstrainInfo jbaInputWndAuthRdioCnstrnInfo = {nullptr, jbaAuthRadioHideTable, jbaAuthRadioUpdateTable};

}  // namespace

const RadioButtonIniData jbaInputWndAuthRdioIniData = {1, -1, CFSTR("JBA Auth Radio"), nullptr};
// Nothing to check: the button is its group's only member and never refuses a change.
const ControlID* const jbaAuthRdioValidateArray[] = {nullptr};

const ControlAccessInfo jbaInputWndAuthRdioAcssInfo = {
    0, 0, PreferenceScope::kCurrentUser, CFSTR("com.corvane.mrt.printsettings.JBAInputAuthRadioBtnTicketKey"),
    CFSTR("com.corvane.mrt.printsettings.JBAInputAuthRadioBtnReference")};
const ControlAccessInfo jbaInputWndUserIDEtxtAcssInfo = {
    FourCC("cfst"), FourCC("cfst"), PreferenceScope::kCurrentUser,
    CFSTR("com.corvane.mrt.printsettings.JBAInputUserIDTextEditTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAInputUserIDTextEditReference")};
const ControlAccessInfo jbaInputWndUserIDPwEtxtAcssInfo = {
    FourCC("pwcf"), FourCC("pwcf"), PreferenceScope::kCurrentUser,
    CFSTR("com.corvane.mrt.printsettings.JBAInputUserPasswordTextEditTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAInputUserPasswordTextEditReference")};

// What the prompt took is the user's own, offered again at the next prompt for the printer; the
// password alone goes into the ticket scrambled.
const ControlTable jbaInputWndControlTable({
    {.id = &jbaInputWndOKPushID, .make = MakeControl<CJBAInputWndOKButton>, .titleKey = CFSTR("JBA Input OK Btn")},
    {.id = &jbaInputWndCnclPushID,
     .make = MakeControl<CJBAInputWndCancelButton>,
     .titleKey = CFSTR("JBA Input CANCEL Btn")},
    {.id = &jbaInputWndHelpPushID,
     .make = MakeControl<CJBAWndHelpButton>,
     .titleKey = CFSTR("JBA Input HELP Btn"),
     .pageName = CFSTR("EnterUD.htm")},
    {.id = &jbaInputWndAuthRdioID,
     .make = MakeControl<CJBAWndRadioButton>,
     .iniData = &jbaInputWndAuthRdioIniData,
     .constrainInfo = &jbaInputWndAuthRdioCnstrnInfo,
     .accessInfo = &jbaInputWndAuthRdioAcssInfo,
     .list = jbaAuthRdioValidateArray,
     .inRadioGroup = true},
    {.id = &jbaInputWndUserIDStxtID, .make = MakeControl<CJBAStaticTextEditControl>, .titleKey = CFSTR("User ID text")},
    {.id = &jbaInputWndUserIDEtxtID,
     .make = MakeControl<CJBAInputWndTextEditCtrl>,
     .iniData = &jbaWndUserIDEtxtIniData,
     .filterData = &jbaWndUserIDEtxtFltrData,
     .accessInfo = &jbaInputWndUserIDEtxtAcssInfo},
    {.id = &jbaInputWndUserIDPwStxtID,
     .make = MakeControl<CJBAStaticTextEditControl>,
     .titleKey = CFSTR("User ID Password text")},
    {.id = &jbaInputWndUserIDPwEtxtID,
     .make = MakeControl<CJBAInputWndTextEditCtrl>,
     .iniData = &jbaWndUserIDPwEtxtIniData,
     .filterData = &jbaWndUserIDPwEtxtFltrData,
     .accessInfo = &jbaInputWndUserIDPwEtxtAcssInfo,
     .secret = true,
     .optional = true},
});
