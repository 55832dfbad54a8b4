#include "jba/JBAPanelTables.h"

#include "jba/JBAButtons.h"
#include "jba/JBAInfoWindowTables.h"
#include "jba/JBALabels.h"
#include "jba/JBAListCtrl.h"
#include "panel/Identity.h"

// The numbers do not give the order on the pane: the version text, 123, stands third in the table,
// ahead of help, 103.
const ControlID jbaMngTypeLboxID = {FourCC("jals"), 101};
const ControlID jbaInfoWndPushID = {FourCC("jibt"), 102};
const ControlID versionstringSTextCtrlIDJBA = {FourCC("vsst"), 123};
const ControlID jbaHelpBtnID = {FourCC("help"), 103};
const ControlID jbaAcountMODETTID = {FourCC("jatt"), 104};

namespace {

// The position of a key carries its meaning, because the popup stores the item number: item 1 is
// mode 0, shared settings, and item 2 is mode 1, each user's own. Reordering the keys would change
// what stored values mean.
const CFStringRef jbaListIniMenu[] = {CFSTR("Job Authentication Type User Mode"),
                                      CFSTR("Job Authentication Type Administration Mode"), nullptr};

// Picking a mode changes which settings window the details button opens, nothing on the pane.
const ConstrainInfo jbaMngTypeLboxCnstrnInfo = {nullptr, nullptr, nullptr};

}  // namespace

const ListPopupIniData jbaMngTypeLboxIniData = {2, -1, jbaListIniMenu};
const ControlAccessInfo jbaMngTypeLboxAcssInfo = {0, 0, PreferenceScope::kAnyUser,
                                                  CFSTR("com.corvane.mrt.printsettings.JBAManageTypeListTicketKey"),
                                                  CFSTR("com.corvane.mrt.printsettings.JBAManageTypeListReference")};

// The nib name comes from a call, so this record may be filled only during static initialization;
// static initializers in other files cannot count on it.
const PaneDescription jbaPaneDescription = {{FourCC("jaup"), 1}, GetPDENibFileNameJBA(), CFSTR("Window"), 100};

// The account mode is the computer's, chosen by an administrator for everybody; the details
// button opens the settings window of the mode.
const ControlTable jbaPaneControlTable({
    {.id = &jbaMngTypeLboxID,
     .make = MakeControl<CJBAListCtrl>,
     .iniData = &jbaMngTypeLboxIniData,
     .constrainInfo = &jbaMngTypeLboxCnstrnInfo,
     .accessInfo = &jbaMngTypeLboxAcssInfo,
     .list = jbaWndAdminLockedArray},
    {.id = &jbaInfoWndPushID, .make = MakeControl<CJBAInfoWndButton>, .titleKey = CFSTR("Detailed User Settings Btn")},
    {.id = &versionstringSTextCtrlIDJBA, .make = MakeControl<CJBAVerStringSText>},
    {.id = &jbaHelpBtnID,
     .make = MakeControl<CJBAWndHelpButton>,
     .titleKey = CFSTR("JBA Wnd HELP Btn"),
     .pageName = CFSTR("JBA.htm")},
    {.id = &jbaAcountMODETTID,
     .make = MakeControl<CJBAStaticTextEditControl>,
     .titleKey = CFSTR("JBA Account Mode Text")},
});
