/*
 * Describes the user's own settings window as constant data, which CJBAInfoWindow's public
 * constructor passes on to build its controls. The chain runs upwards: IDs, then null-terminated
 * arrays of ID pointers, then constraint tables indexed by the state of a choice, then a record
 * joining the disable, hide and update tables. Two radio buttons decide whether details are given
 * now or at print, and a popup decides between the login name and a typed user ID. Access records
 * add the keys for the ticket and for the stored preference. A change to a control usually touches
 * its ID, its row and the arrays that name it.
 */
#include "jba/JBAInfoWindowTables.h"

#include "jba/JBAButtons.h"
#include "jba/JBALabels.h"
#include "jba/JBAListCtrl.h"
#include "jba/JBARadioButton.h"
#include "jba/JBASharedTables.h"
#include "jba/JBATextEditCtrl.h"

// The codes are repeated in the administrator window with numbers 1000 higher, so a control must
// be looked up by code and number together; aiob alone would fit both OK buttons.
const ControlID jbaWndOKPushID = {FourCC("aiob"), 211};
const ControlID jbaWndCnclPushID = {FourCC("aicb"), 212};
const ControlID jbaWndRstrPushID = {FourCC("airb"), 213};
const ControlID jbaWndHelpPushID = {FourCC("aihb"), 214};
const ControlID jbaWndJobInfoRdioID = {FourCC("jarb"), 401};
const ControlID jbaWndUserIDLboxStxtID = {FourCC("ulst"), 901};
const ControlID jbaWndUserIDLboxID = {FourCC("uilc"), 301};
const ControlID jbaWndUserIDStxtID = {FourCC("uist"), 902};
const ControlID jbaWndUserIDEtxtID = {FourCC("uitt"), 302};
// Has no label of its own. It shares the user ID label with field 302, since the popup shows just
// one of the two fields at a time.
const ControlID jbaWndLoginEtxtID = {FourCC("lntt"), 307};
const ControlID jbaWndUserIDPwStxtID = {FourCC("upst"), 903};
const ControlID jbaWndUserIDPwEtxtID = {FourCC("uptt"), 303};
const ControlID jbaWndJobInputRdioID = {FourCC("jirb"), 402};

namespace {

// --- Details now or at print --------------------------------------------------------------------

// Details entered at print: the prompt asks for them, so nothing here is typed, checked or
// summarised.
const ControlID* const jbaWndJobInfoCnstrnArray[] = {&jbaWndUserIDLboxStxtID,
                                                     &jbaWndUserIDLboxID,
                                                     &jbaWndUserIDStxtID,
                                                     &jbaWndUserIDEtxtID,
                                                     &jbaWndUserIDPwStxtID,
                                                     &jbaWndUserIDPwEtxtID,
                                                     nullptr};
// Indexed by the button's state. With details at print chosen this button is off, so row 0 applies
// and its six controls are disabled; once it is on, the null in row 1 leaves them enabled.
const ConstraintList jbaWndJobInfoDisableTable[] = {jbaWndJobInfoCnstrnArray, nullptr};
// The two buttons exclude each other: each one turning on turns the other off.
const ControlID* const jbaWndJobInfoUpdateCnstrnArray[] = {&jbaWndJobInputRdioID, nullptr};
// The only row is row 0 and no null follows it. A second state would need a row of its own before
// it could be looked up.
const ConstraintList jbaWndJobInfoUpdateTable[] = {jbaWndJobInfoUpdateCnstrnArray};
const ConstrainInfo jbaWndJobInfoRdioCnstrnInfo = {jbaWndJobInfoDisableTable, nullptr, jbaWndJobInfoUpdateTable};

// Row 0 of the table below needs a list to point to, and this one ends at once. The detail
// controls are disabled by the other button going off, so naming them here as well would give two
// buttons a say over them.
const ControlID* const jbaUserInputCnstrnArray[] = {nullptr};
// Neither state disables anything: row 0 leads to an empty list and row 1 is null. Code that walks
// such a table has to accept both forms.
const ConstraintList jbaUserInputDisableTable[] = {jbaUserInputCnstrnArray, nullptr};
// Points back at the details-now button, completing the pair: 401 turns off 402, and 402 turns off
// 401.
const ControlID* const jbaUserInputUpdateCnstrnArray[] = {&jbaWndJobInfoRdioID, nullptr};
const ConstraintList jbaUserInputUpdateTable[] = {jbaUserInputUpdateCnstrnArray};
const ConstrainInfo jbaWndJobInputRdioCnstrnInfo = {jbaUserInputDisableTable, nullptr, jbaUserInputUpdateTable};

// --- Login name or typed user ID ----------------------------------------------------------------

// The login name is shown for reading only; a typed user ID hides it.
const ControlID* const jbaUserIDCnstrnArray[] = {&jbaWndLoginEtxtID, nullptr};
// Holds the typed user ID field despite its name, because it lists what disappears when the login
// name is chosen.
const ControlID* const jbaUserLoginCnstrnArray[] = {&jbaWndUserIDEtxtID, nullptr};
// Row 0 makes the login field read-only on screen by disabling it. Row 1 can be null, since the
// field is hidden once an ID is typed.
const ConstraintList jbaUserIDLboxDisableTable[] = {jbaUserIDCnstrnArray, nullptr};
// Both rows are filled because either choice hides one field. Choosing the login name uses row 0
// and hides 302; choosing a typed ID uses row 1 and hides 307. Swapping the rows would show the
// field that does not belong to the choice.
const ConstraintList jbaUserIDLboxHideTable[] = {jbaUserLoginCnstrnArray, jbaUserIDCnstrnArray};
// The update table is null: the popup switches no other choice. Emptying the password goes through
// the separate clear array in its table row.
const ConstrainInfo jbaWndUserIDLboxCnstrnInfo = {jbaUserIDLboxDisableTable, jbaUserIDLboxHideTable, nullptr};

}  // namespace

// Gives the records, which are local to this source file, a name that others can link to. The
// control table below takes their addresses directly.
const ConstrainInfo* const jbaWndJobInfoRdioCnstrnInfoPtr = &jbaWndJobInfoRdioCnstrnInfo;
const ConstrainInfo* const jbaWndJobInputRdioCnstrnInfoPtr = &jbaWndJobInputRdioCnstrnInfo;
const ConstrainInfo* const jbaWndUserIDLboxCnstrnInfoPtr = &jbaWndUserIDLboxCnstrnInfo;
// The login field is left out because it cannot be edited, so it has no typed text to check.
const ControlID* const jbaWndJobInputRdioValidateArray[] = {&jbaWndUserIDEtxtID, &jbaWndUserIDPwEtxtID, nullptr};
// A password belongs to one user ID; it does not follow a change of it.
const ControlID* const jbaWndUserIDLboxClearArray[] = {&jbaWndUserIDPwEtxtID, nullptr};

// The first two members are 0 for the radio buttons and the popup, which keep a choice; the text
// fields give a type code in both. The last two are the ticket key and the preference key.
ControlAccessInfo jbaWndJobInfoRdioAcssInfo = {0, 0, nullptr,
                                               CFSTR("com.corvane.mrt.printsettings.JBAUserSettingRadioBtnTicket"),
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
// The code differs from the other text fields' cfst, and the table row sets scrambled to match.
// Both must change together if the password's form in the ticket changes.
ControlAccessInfo jbaWndUserIDPwEtxtAcssInfo = {
    FourCC("pwcf"), FourCC("pwcf"), nullptr, CFSTR("com.corvane.mrt.printsettings.JBAUserPasswordTextEditTicket"),
    CFSTR("com.corvane.mrt.printsettings.JBAUserPasswordTextEditReference")};
// Kept apart from the details-now button, so a stored 1 here means details at print without
// reading the other value.
ControlAccessInfo jbaWndJobInputRdioAcssInfo = {0, 0, nullptr,
                                                CFSTR("com.corvane.mrt.printsettings.JBAUserInputRadioBtnTicket"),
                                                CFSTR("com.corvane.mrt.printsettings.JBAUserInputRadioBtnReference")};

// Each user's own settings, kept in the user's preferences; the password alone goes into the
// ticket scrambled. The login name is whoever runs the dialog and is never kept.
const ControlTable jbaWndControlTable({
    {.id = &jbaWndOKPushID, .make = MakeControl<CJBAWndOKButton>, .titleKey = CFSTR("JBA Info OK Btn")},
    {.id = &jbaWndCnclPushID, .make = MakeControl<CJBAWndCancelButton>, .titleKey = CFSTR("JBA Info CANCEL Btn")},
    {.id = &jbaWndRstrPushID, .make = MakeControl<CJBAWndRestoreButton>, .titleKey = CFSTR("JBA Info RESTORE Btn")},
    {.id = &jbaWndHelpPushID,
     .make = MakeControl<CJBAWndHelpButton>,
     .titleKey = CFSTR("JBA Info HELP Btn"),
     .pageName = CFSTR("DetailedUS.htm")},
    {.id = &jbaWndJobInfoRdioID,
     .make = MakeControl<CJBAWndRadioButton>,
     .iniData = &jbaWndJobInfoRdioIniData,
     .constrainInfo = &jbaWndJobInfoRdioCnstrnInfo,
     .accessInfo = &jbaWndJobInfoRdioAcssInfo,
     .scope = PreferenceScope::kCurrentUser,
     .inRadioGroup = true},
    {.id = &jbaWndUserIDLboxStxtID,
     .make = MakeControl<CJBAStaticTextEditControl>,
     .titleKey = CFSTR("JBA Specify Name text")},
    {.id = &jbaWndUserIDLboxID,
     .make = MakeControl<CJBAWndListCtrl>,
     .iniData = &jbaWndUserIDLboxIniData,
     .constrainInfo = &jbaWndUserIDLboxCnstrnInfo,
     .accessInfo = &jbaWndUserIDLboxAcssInfo,
     .scope = PreferenceScope::kCurrentUser,
     .list = jbaWndUserIDLboxClearArray},
    {.id = &jbaWndUserIDStxtID, .make = MakeControl<CJBAStaticTextEditControl>, .titleKey = CFSTR("User ID text")},
    {.id = &jbaWndUserIDEtxtID,
     .make = MakeControl<CJBAWndTextEditCtrlExt>,
     .iniData = &jbaWndUserIDEtxtIniData,
     .filterData = &jbaWndUserIDEtxtFltrData,
     .accessInfo = &jbaWndUserIDEtxtAcssInfo,
     .scope = PreferenceScope::kCurrentUser,
     .summaryKey = CFSTR("User ID text")},
    {.id = &jbaWndLoginEtxtID,
     .make = MakeControl<CJBAWndLoginTECtrl>,
     .iniData = &jbaWndLoginEtxtIniData,
     .filterData = &jbaWndLoginEtxtFltrData,
     .accessInfo = &jbaWndLoginEtxtAcssInfo,
     .scope = PreferenceScope::kCurrentUser,
     .summaryKey = CFSTR("User ID text")},
    {.id = &jbaWndUserIDPwStxtID,
     .make = MakeControl<CJBAStaticTextEditControl>,
     .titleKey = CFSTR("User ID Password text")},
    {.id = &jbaWndUserIDPwEtxtID,
     .make = MakeControl<CJBAWndTextEditCtrlExtPwd>,
     .iniData = &jbaWndUserIDPwEtxtIniData,
     .filterData = &jbaWndUserIDPwEtxtFltrData,
     .accessInfo = &jbaWndUserIDPwEtxtAcssInfo,
     .scope = PreferenceScope::kCurrentUser,
     .scrambled = true,
     .summaryKey = CFSTR("User ID Password text"),
     .spacesOnly = true},
    {.id = &jbaWndJobInputRdioID,
     .make = MakeControl<CJBAWndRadioButton>,
     .iniData = &jbaWndJobInputRdioIniData,
     .constrainInfo = &jbaWndJobInputRdioCnstrnInfo,
     .accessInfo = &jbaWndJobInputRdioAcssInfo,
     .scope = PreferenceScope::kCurrentUser,
     .list = jbaWndJobInputRdioValidateArray,
     .inRadioGroup = true},
});
