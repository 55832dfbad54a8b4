/*
 * Describes the administrator's settings window as constant data, from control identifiers up to
 * the one table that CJBAInfoAdminWindow hands to its base class. Null-terminated arrays of ID
 * pointers name the controls a choice acts on, constraint tables give one such array per state of
 * the choice, and access records name the keys a value is kept under. A row of the final table
 * joins these with the control class to make and with the initial and filter data that the user
 * window's rows also use. Rows that keep a value have the scope kAnyUser. Row order matters,
 * because the window checks its controls in that order.
 */
#include "jba/JBAInfoAdminWindowTables.h"

#include "jba/JBAButtons.h"
#include "jba/JBALabels.h"
#include "jba/JBAListCtrl.h"
#include "jba/JBARadioButton.h"
#include "jba/JBASharedTables.h"
#include "jba/JBATextEditCtrl.h"

// A Carbon control is identified by signature and number together. The signatures here are the
// same as in the user window, so the number alone tells the twins apart: OK is aiob 211 there and
// aiob 1211 here.
const ControlID jbaWndAdminOKPushID = {FourCC("aiob"), 1211};
const ControlID jbaWndAdminCnclPushID = {FourCC("aicb"), 1212};
const ControlID jbaWndAdminRstrPushID = {FourCC("airb"), 1213};
const ControlID jbaWndAdminHelpPushID = {FourCC("aihb"), 1214};
const ControlID jbaWndAdminJobInfoRdioID = {FourCC("jarb"), 1401};
const ControlID jbaWndAdminUserIDLboxStxtID = {FourCC("ulst"), 1901};
const ControlID jbaWndAdminUserIDLboxID = {FourCC("uilc"), 1301};
const ControlID jbaWndAdminUserIDStxtID = {FourCC("uist"), 1902};
const ControlID jbaWndAdminUserIDEtxtID = {FourCC("uitt"), 1302};
// Alternates with the typed user ID field: the popup's hide table takes one of the two off the
// window, and both rows carry the same summary title key.
const ControlID jbaWndAdminLoginEtxtID = {FourCC("lntt"), 1307};
const ControlID jbaWndAdminUserIDPwStxtID = {FourCC("upst"), 1903};
const ControlID jbaWndAdminUserIDPwEtxtID = {FourCC("uptt"), 1303};
const ControlID jbaWndAdminJobInputRdioID = {FourCC("jirb"), 1402};

namespace {

// --- Details now or at print --------------------------------------------------------------------

// Details entered at print: the prompt asks every user for them.
const ControlID* const jbaWndAdminJobInfoCnstrnArray[] = {&jbaWndAdminUserIDLboxStxtID,
                                                          &jbaWndAdminUserIDLboxID,
                                                          &jbaWndAdminUserIDStxtID,
                                                          &jbaWndAdminUserIDEtxtID,
                                                          &jbaWndAdminUserIDPwStxtID,
                                                          &jbaWndAdminUserIDPwEtxtID,
                                                          nullptr};
// Row 0 holds while this button is off, row 1 while it is on. Off disables the six controls listed
// above; on reaches the null row and disables nothing. The login field is not in the list because
// the popup's own tables disable or hide it in either choice.
const ConstraintList jbaWndAdminJobInfoDisableTable[] = {jbaWndAdminJobInfoCnstrnArray, nullptr};
// The two buttons exclude each other.
const ControlID* const jbaWndAdminJobInfoUpdateCnstrnArray[] = {&jbaWndAdminJobInputRdioID, nullptr};
// Has a single row and no null row after it, unlike the disable table, so an index above 0 would
// read past the end.
const ConstraintList jbaWndAdminJobInfoUpdateTable[] = {jbaWndAdminJobInfoUpdateCnstrnArray};
// The members are the disable, hide and update tables, in that order. Hide is null because this
// choice takes no control off the window.
const ConstrainInfo jbaWndAdminJobInfoRdioCnstrnInfo = {jbaWndAdminJobInfoDisableTable, nullptr,
                                                        jbaWndAdminJobInfoUpdateTable};

// An empty list, holding just its terminator. Details at print needs no disabling of its own: it
// turns the other button off, and row 0 of that button's table does the work.
const ControlID* const jbaAdminUserInputCnstrnArray[] = {nullptr};
const ConstraintList jbaAdminUserInputDisableTable[] = {jbaAdminUserInputCnstrnArray, nullptr};
// Mirrors the update list of the other button. The two must keep naming each other, or turning one
// on would leave both on.
const ControlID* const jbaAdminUserInputUpdateCnstrnArray[] = {&jbaWndAdminJobInfoRdioID, nullptr};
const ConstraintList jbaAdminUserInputUpdateTable[] = {jbaAdminUserInputUpdateCnstrnArray};
const ConstrainInfo jbaWndAdminJobInputRdioCnstrnInfo = {jbaAdminUserInputDisableTable, nullptr,
                                                         jbaAdminUserInputUpdateTable};

// --- Login name or typed user ID ----------------------------------------------------------------

// The login name is shown for reading only; a typed user ID hides it.
const ControlID* const jbaAdminUserIDCnstrnArray[] = {&jbaWndAdminLoginEtxtID, nullptr};
// In the hide table the arrays are named for the choice, not for their content: the login choice
// hides the typed user ID field, and the user ID choice hides the login field.
const ControlID* const jbaAdminUserLoginCnstrnArray[] = {&jbaWndAdminUserIDEtxtID, nullptr};
const ConstraintList jbaAdminUserIDLboxCnstrnArray[] = {jbaAdminUserIDCnstrnArray, nullptr};
// Works together with the disable table above. Row 0, the login name: the typed field is hidden
// and the login field stays visible but disabled. Row 1, a typed ID: the login field is hidden and
// nothing is disabled. No null row ends this table.
const ConstraintList jbaAdminUserIDLboxHideCnstrnArray[] = {jbaAdminUserLoginCnstrnArray, jbaAdminUserIDCnstrnArray};
const ConstrainInfo jbaWndAdminUserIDLboxCnstrnInfo = {jbaAdminUserIDLboxCnstrnArray, jbaAdminUserIDLboxHideCnstrnArray,
                                                       nullptr};

}  // namespace

// The records have internal linkage, being in the unnamed namespace, so other source files reach
// them through these pointers.
const ConstrainInfo* const jbaWndAdminJobInfoRdioCnstrnInfoPtr = &jbaWndAdminJobInfoRdioCnstrnInfo;
const ConstrainInfo* const jbaWndAdminJobInputRdioCnstrnInfoPtr = &jbaWndAdminJobInputRdioCnstrnInfo;
const ConstrainInfo* const jbaWndAdminUserIDLboxCnstrnInfoPtr = &jbaWndAdminUserIDLboxCnstrnInfo;
// Goes into the list member of the details-at-print row. The popup's row puts its clear array into
// the same member, so the meaning of a list depends on the control class that gets it.
const ControlID* const jbaWndAdminJobInputRdioValidateArray[] = {&jbaWndAdminUserIDEtxtID, &jbaWndAdminUserIDPwEtxtID,
                                                                 nullptr};
// A password belongs to one user ID; it does not follow a change of it.
const ControlID* const jbaWndAdminUserIDLboxClearArray[] = {&jbaWndAdminUserIDPwEtxtID, nullptr};

// The keys contain JBAAdmin where the user window's contain JBA alone, which keeps the two
// windows' values apart even where both are present.
ControlAccessInfo jbaWndAdminJobInfoRdioAcssInfo = {
    0, 0, nullptr, CFSTR("com.corvane.mrt.printsettings.JBAAdminUserSettingRadioBtnTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAAdminUserSettingRadioBtnReference")};
ControlAccessInfo jbaWndAdminUserIDLboxAcssInfo = {
    0, 0, nullptr, CFSTR("com.corvane.mrt.printsettings.JBAAdminUserIDListCtrlTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAAdminUserIDListCtrlReference")};
ControlAccessInfo jbaWndAdminUserIDEtxtAcssInfo = {
    FourCC("cfst"), FourCC("cfst"), nullptr, CFSTR("com.corvane.mrt.printsettings.JBAAdminUserIDTextEditTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAAdminUserIDTextEditReference")};
// The login name is never stored: it is whoever runs the dialog.
ControlAccessInfo jbaWndAdminLoginEtxtAcssInfo = {FourCC("cfst"), FourCC("cfst"), nullptr,
                                                  CFSTR("com.corvane.mrt.printsettings.JBAAdminLoginTextEditTicket"),
                                                  nullptr};
// Carries the code pwcf where the other text fields have cfst. Its table row also sets scrambled,
// which no other row does.
ControlAccessInfo jbaWndAdminUserIDPwEtxtAcssInfo = {
    FourCC("pwcf"), FourCC("pwcf"), nullptr, CFSTR("com.corvane.mrt.printsettings.JBAAdminUserPasswordTextEditTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAAdminUserPasswordTextEditReference")};
// The two radio buttons are kept as two values under separate keys, not as one selection.
ControlAccessInfo jbaWndAdminJobInputRdioAcssInfo = {
    0, 0, nullptr, CFSTR("com.corvane.mrt.printsettings.JBAAdminUserInputRadioBtnTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAAdminUserInputRadioBtnReference")};

// One set of settings for every user of the computer, kept by an administrator in the
// preferences for all users; the password alone goes into the ticket scrambled.
const ControlTable jbaWndAdminControlTable({
    {.id = &jbaWndAdminOKPushID, .make = MakeControl<CJBAWndOKButton>, .titleKey = CFSTR("JBA Info OK Btn")},
    {.id = &jbaWndAdminCnclPushID, .make = MakeControl<CJBAWndCancelButton>, .titleKey = CFSTR("JBA Info CANCEL Btn")},
    {.id = &jbaWndAdminRstrPushID,
     .make = MakeControl<CJBAWndRestoreButton>,
     .titleKey = CFSTR("JBA Info RESTORE Btn")},
    {.id = &jbaWndAdminHelpPushID,
     .make = MakeControl<CJBAWndHelpButton>,
     .titleKey = CFSTR("JBA Info HELP Btn"),
     .pageName = CFSTR("DetailedUS.htm")},
    {.id = &jbaWndAdminJobInfoRdioID,
     .make = MakeControl<CJBAWndRadioButton>,
     .iniData = &jbaWndJobInfoRdioIniData,
     .constrainInfo = &jbaWndAdminJobInfoRdioCnstrnInfo,
     .accessInfo = &jbaWndAdminJobInfoRdioAcssInfo,
     .scope = PreferenceScope::kAnyUser,
     .inRadioGroup = true},
    {.id = &jbaWndAdminUserIDLboxStxtID,
     .make = MakeControl<CJBAStaticTextEditControl>,
     .titleKey = CFSTR("JBA Specify Name text")},
    {.id = &jbaWndAdminUserIDLboxID,
     .make = MakeControl<CJBAWndListCtrl>,
     .iniData = &jbaWndUserIDLboxIniData,
     .constrainInfo = &jbaWndAdminUserIDLboxCnstrnInfo,
     .accessInfo = &jbaWndAdminUserIDLboxAcssInfo,
     .scope = PreferenceScope::kAnyUser,
     .list = jbaWndAdminUserIDLboxClearArray},
    {.id = &jbaWndAdminUserIDStxtID, .make = MakeControl<CJBAStaticTextEditControl>, .titleKey = CFSTR("User ID text")},
    {.id = &jbaWndAdminUserIDEtxtID,
     .make = MakeControl<CJBAWndTextEditCtrlExt>,
     .iniData = &jbaWndUserIDEtxtIniData,
     .filterData = &jbaWndUserIDEtxtFltrData,
     .accessInfo = &jbaWndAdminUserIDEtxtAcssInfo,
     .scope = PreferenceScope::kAnyUser,
     .summaryKey = CFSTR("User ID text")},
    {.id = &jbaWndAdminLoginEtxtID,
     .make = MakeControl<CJBAWndLoginTECtrl>,
     .iniData = &jbaWndLoginEtxtIniData,
     .filterData = &jbaWndLoginEtxtFltrData,
     .accessInfo = &jbaWndAdminLoginEtxtAcssInfo,
     .scope = PreferenceScope::kAnyUser,
     .summaryKey = CFSTR("User ID text")},
    {.id = &jbaWndAdminUserIDPwStxtID,
     .make = MakeControl<CJBAStaticTextEditControl>,
     .titleKey = CFSTR("User ID Password text")},
    {.id = &jbaWndAdminUserIDPwEtxtID,
     .make = MakeControl<CJBAWndTextEditCtrlExtPwd>,
     .iniData = &jbaWndUserIDPwEtxtIniData,
     .filterData = &jbaWndUserIDPwEtxtFltrData,
     .accessInfo = &jbaWndAdminUserIDPwEtxtAcssInfo,
     .scope = PreferenceScope::kAnyUser,
     .scrambled = true,
     .summaryKey = CFSTR("User ID Password text"),
     .spacesOnly = true},
    {.id = &jbaWndAdminJobInputRdioID,
     .make = MakeControl<CJBAWndRadioButton>,
     .iniData = &jbaWndJobInputRdioIniData,
     .constrainInfo = &jbaWndAdminJobInputRdioCnstrnInfo,
     .accessInfo = &jbaWndAdminJobInputRdioAcssInfo,
     .scope = PreferenceScope::kAnyUser,
     .list = jbaWndAdminJobInputRdioValidateArray,
     .inRadioGroup = true},
});
