#include "jba/JBAInfoWindowTables.h"

#include <string>
#include <string_view>

#include "jba/JBAButtons.h"
#include "jba/JBALabels.h"
#include "jba/JBAListCtrl.h"
#include "jba/JBARadioButton.h"
#include "jba/JBASharedTables.h"
#include "jba/JBATextEditCtrl.h"

namespace {

// A ticket or preference key of the window: "com.corvane.mrt.printsettings.JBA", the window's
// infix, the control's own part.
CFStringRef MakeKey(std::string_view infix, std::string_view name) {
  return CFStringCreateWithUTF8("com.corvane.mrt.printsettings.JBA" + std::string(infix) + std::string(name));
}

// Rows refer to these records, so a window's description never moves.
struct SettingsWindow {
  SettingsWindow(std::int32_t idOffset, std::string_view keyInfix, PreferenceScope scope);
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // --- Screen controls, in the window's control order ---------------------------------------------

  const std::int32_t offset;
  const ControlID okPushID{FourCC("aiob"), 211 + offset};
  const ControlID cnclPushID{FourCC("aicb"), 212 + offset};
  const ControlID rstrPushID{FourCC("airb"), 213 + offset};  // restore defaults
  const ControlID helpPushID{FourCC("aihb"), 214 + offset};
  const ControlID jobInfoRdioID{FourCC("jarb"), 401 + offset};
  const ControlID userIDLboxStxtID{FourCC("ulst"), 901 + offset};  // label of the user-ID popup
  const ControlID userIDLboxID{FourCC("uilc"), 301 + offset};
  const ControlID userIDStxtID{FourCC("uist"), 902 + offset};
  const ControlID userIDEtxtID{FourCC("uitt"), 302 + offset};
  const ControlID loginEtxtID{FourCC("lntt"), 307 + offset};
  const ControlID userIDPwStxtID{FourCC("upst"), 903 + offset};
  const ControlID userIDPwEtxtID{FourCC("uptt"), 303 + offset};
  const ControlID jobInputRdioID{FourCC("jirb"), 402 + offset};

  // --- Details now or at print ----------------------------------------------------------------------

  // Details entered at print: the prompt asks for them, so nothing here is typed, checked or
  // summarised.
  const ControlID* const jobInfoCnstrnArray[7] = {&userIDLboxStxtID, &userIDLboxID,   &userIDStxtID, &userIDEtxtID,
                                                  &userIDPwStxtID,   &userIDPwEtxtID, nullptr};
  const ConstraintList jobInfoDisableTable[2] = {jobInfoCnstrnArray, nullptr};
  // The two buttons exclude each other: each one turning on turns the other off.
  const ControlID* const jobInfoUpdateCnstrnArray[2] = {&jobInputRdioID, nullptr};
  const ConstraintList jobInfoUpdateTable[1] = {jobInfoUpdateCnstrnArray};
  const ConstrainInfo jobInfoRdioCnstrnInfo = {jobInfoDisableTable, nullptr, jobInfoUpdateTable};

  const ControlID* const jobInputCnstrnArray[1] = {nullptr};
  const ConstraintList jobInputDisableTable[2] = {jobInputCnstrnArray, nullptr};
  const ControlID* const jobInputUpdateCnstrnArray[2] = {&jobInfoRdioID, nullptr};
  const ConstraintList jobInputUpdateTable[1] = {jobInputUpdateCnstrnArray};
  const ConstrainInfo jobInputRdioCnstrnInfo = {jobInputDisableTable, nullptr, jobInputUpdateTable};
  // Switching to details at print is refused while these hold a text they would reject.
  const ControlID* const jobInputRdioValidateArray[3] = {&userIDEtxtID, &userIDPwEtxtID, nullptr};

  // --- Login name or typed user ID ------------------------------------------------------------------

  // The login name is shown for reading only; a typed user ID hides it.
  const ControlID* const userIDCnstrnArray[2] = {&loginEtxtID, nullptr};
  const ControlID* const userLoginCnstrnArray[2] = {&userIDEtxtID, nullptr};
  const ConstraintList userIDLboxDisableTable[2] = {userIDCnstrnArray, nullptr};
  const ConstraintList userIDLboxHideTable[2] = {userLoginCnstrnArray, userIDCnstrnArray};
  const ConstrainInfo userIDLboxCnstrnInfo = {userIDLboxDisableTable, userIDLboxHideTable, nullptr};
  // A password belongs to one user ID; it does not follow a change of it.
  const ControlID* const userIDLboxClearArray[2] = {&userIDPwEtxtID, nullptr};

  // OK, Cancel and help stay usable, so someone who may not change the settings can look and leave.
  const ControlID* const lockedArray[11] = {
      &rstrPushID,  &jobInfoRdioID,  &userIDLboxStxtID, &userIDLboxID,   &userIDStxtID, &userIDEtxtID,
      &loginEtxtID, &userIDPwStxtID, &userIDPwEtxtID,   &jobInputRdioID, nullptr};

  // --- Where the values are kept --------------------------------------------------------------------

  const std::string infix;
  const PreferenceScope scope;
  const CFRef<CFStringRef> keys[11] = {
      CFRef<CFStringRef>(MakeKey(infix, "UserSettingRadioBtnTicket")),
      CFRef<CFStringRef>(MakeKey(infix, "UserSettingRadioBtnReference")),
      CFRef<CFStringRef>(MakeKey(infix, "UserIDListCtrlTicket")),
      CFRef<CFStringRef>(MakeKey(infix, "UserIDListCtrlReference")),
      CFRef<CFStringRef>(MakeKey(infix, "UserIDTextEditTicket")),
      CFRef<CFStringRef>(MakeKey(infix, "UserIDTextEditReference")),
      CFRef<CFStringRef>(MakeKey(infix, "LoginTextEditTicket")),
      CFRef<CFStringRef>(MakeKey(infix, "UserPasswordTextEditTicket")),
      CFRef<CFStringRef>(MakeKey(infix, "UserPasswordTextEditReference")),
      CFRef<CFStringRef>(MakeKey(infix, "UserInputRadioBtnTicket")),
      CFRef<CFStringRef>(MakeKey(infix, "UserInputRadioBtnReference")),
  };
  const ControlAccessInfo jobInfoRdioAcssInfo = {0, 0, scope, keys[0].get(), keys[1].get()};
  const ControlAccessInfo userIDLboxAcssInfo = {0, 0, scope, keys[2].get(), keys[3].get()};
  const ControlAccessInfo userIDEtxtAcssInfo = {FourCC("cfst"), FourCC("cfst"), scope, keys[4].get(), keys[5].get()};
  // The login name is never stored: it is whoever runs the dialog.
  const ControlAccessInfo loginEtxtAcssInfo = {FourCC("cfst"), FourCC("cfst"), PreferenceScope::kNone, keys[6].get(),
                                               nullptr};
  const ControlAccessInfo userIDPwEtxtAcssInfo = {FourCC("pwcf"), FourCC("pwcf"), scope, keys[7].get(), keys[8].get()};
  const ControlAccessInfo jobInputRdioAcssInfo = {0, 0, scope, keys[9].get(), keys[10].get()};

  // The window's settings are kept together in one scope; the password alone goes into the ticket
  // scrambled.
  const ControlTable table;
};

SettingsWindow::SettingsWindow(std::int32_t idOffset, std::string_view keyInfix, PreferenceScope keptFor)
    : offset(idOffset),
      infix(keyInfix),
      scope(keptFor),
      table({
          {.id = &okPushID, .make = MakeControl<CJBAWndOKButton>, .titleKey = CFSTR("JBA Info OK Btn")},
          {.id = &cnclPushID, .make = MakeControl<CJBAWndCancelButton>, .titleKey = CFSTR("JBA Info CANCEL Btn")},
          {.id = &rstrPushID, .make = MakeControl<CJBAWndRestoreButton>, .titleKey = CFSTR("JBA Info RESTORE Btn")},
          {.id = &helpPushID,
           .make = MakeControl<CJBAWndHelpButton>,
           .titleKey = CFSTR("JBA Info HELP Btn"),
           .pageName = CFSTR("DetailedUS.htm")},
          {.id = &jobInfoRdioID,
           .make = MakeControl<CJBAWndRadioButton>,
           .iniData = &jbaWndJobInfoRdioIniData,
           .constrainInfo = &jobInfoRdioCnstrnInfo,
           .accessInfo = &jobInfoRdioAcssInfo,
           .inRadioGroup = true},
          {.id = &userIDLboxStxtID,
           .make = MakeControl<CJBAStaticTextEditControl>,
           .titleKey = CFSTR("JBA Specify Name text")},
          {.id = &userIDLboxID,
           .make = MakeControl<CJBAWndListCtrl>,
           .iniData = &jbaWndUserIDLboxIniData,
           .constrainInfo = &userIDLboxCnstrnInfo,
           .accessInfo = &userIDLboxAcssInfo,
           .list = userIDLboxClearArray},
          {.id = &userIDStxtID, .make = MakeControl<CJBAStaticTextEditControl>, .titleKey = CFSTR("User ID text")},
          {.id = &userIDEtxtID,
           .make = MakeControl<CJBAWndUserIDTextEditCtrl>,
           .iniData = &jbaWndUserIDEtxtIniData,
           .filterData = &jbaWndUserIDEtxtFltrData,
           .accessInfo = &userIDEtxtAcssInfo,
           .summaryKey = CFSTR("User ID text")},
          {.id = &loginEtxtID,
           .make = MakeControl<CJBAWndLoginTECtrl>,
           .iniData = &jbaWndLoginEtxtIniData,
           .filterData = &jbaWndLoginEtxtFltrData,
           .accessInfo = &loginEtxtAcssInfo,
           .summaryKey = CFSTR("User ID text")},
          {.id = &userIDPwStxtID,
           .make = MakeControl<CJBAStaticTextEditControl>,
           .titleKey = CFSTR("User ID Password text")},
          {.id = &userIDPwEtxtID,
           .make = MakeControl<CJBAWndTextEditCtrl>,
           .iniData = &jbaWndUserIDPwEtxtIniData,
           .filterData = &jbaWndUserIDPwEtxtFltrData,
           .accessInfo = &userIDPwEtxtAcssInfo,
           .secret = true,
           .summaryKey = CFSTR("User ID Password text"),
           .optional = true},
          {.id = &jobInputRdioID,
           .make = MakeControl<CJBAWndRadioButton>,
           .iniData = &jbaWndJobInputRdioIniData,
           .constrainInfo = &jobInputRdioCnstrnInfo,
           .accessInfo = &jobInputRdioAcssInfo,
           .list = jobInputRdioValidateArray,
           .inRadioGroup = true},
      }) {}

SettingsWindow userWindow(0, "", PreferenceScope::kCurrentUser);
SettingsWindow adminWindow(1000, "Admin", PreferenceScope::kAnyUser);

JBASettingsWindowTables Describe(const SettingsWindow& window, CFStringRef windowName, CFStringRef titleKey,
                                 std::int32_t servedMode) {
  return {.windowName = windowName,
          .titleKey = titleKey,
          .table = window.table,
          .servedMode = servedMode,
          .jobInfoRadio = window.jobInfoRdioID,
          .jobInputRadio = window.jobInputRdioID,
          .userIDList = window.userIDLboxID,
          .userIDField = window.userIDEtxtID,
          .loginField = window.loginEtxtID,
          .passwordField = window.userIDPwEtxtID};
}

}  // namespace

const JBASettingsWindowTables jbaUserWindowTables =
    Describe(userWindow, CFSTR("Authentication"), CFSTR("User Window Title String"), 1);
const JBASettingsWindowTables jbaAdminWindowTables =
    Describe(adminWindow, CFSTR("AuthenticationAdmin"), CFSTR("Admin Window Title String"), 0);
constinit const ConstraintList jbaWndAdminLockedArray = adminWindow.lockedArray;
