#include "jba/JBAInfoWindow.h"

#include "controls/ChoiceValue.h"
#include "controls/RadioButton.h"
#include "jba/JBAButtons.h"
#include "jba/JBAInfoAdminWindowTables.h"
#include "jba/JBAInputWindow.h"
#include "jba/JBALabels.h"
#include "jba/JBAListCtrl.h"
#include "jba/JBARadioButton.h"
#include "jba/JBASharedTables.h"
#include "jba/JBATextEditCtrl.h"
#include "jba/JobAuthenticationPanel.h"
#include "panel/TWindow.h"
#include "plugin/Resources.h"

namespace {

template <class Control>
Control* Add(CBasePrintPanel& panel, std::unique_ptr<Control>& member, Control* control) {
  member.reset(control);
  panel.RunTimeAddNewControl(control);
  return control;
}

bool StoredChoiceIs(CBaseControl* control, std::int32_t value) {
  const void* stored = control ? control->GetValueFromControl() : nullptr;
  return stored && ReadChoiceValue(stored) == value;
}

}  // namespace

CJBAInfoWindow::CJBAInfoWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle, CFStringRef titleKey)
    : CJBAInfoWindow(nibName, windowName, bundle, titleKey, jbaWndRecords, 1) {}

CJBAInfoWindow::CJBAInfoWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle, CFStringRef titleKey,
                               const JBAInfoWindowRecords& r, std::int32_t servedMode)
    : CPopupWindowInPanel(nibName, windowName, bundle), titleKey_(titleKey), servedMode_(servedMode) {
  Add(*this, okButton_, new CJBAWndOKButton(r.okID, CFSTR("JBA Info OK Btn")));
  Add(*this, cancelButton_, new CJBAWndCancelButton(r.cancelID, CFSTR("JBA Info CANCEL Btn")));
  Add(*this, restoreButton_, new CJBAWndRestoreButton(r.restoreID, CFSTR("JBA Info RESTORE Btn")));
  Add(*this, helpButton_, new CJBAWndHelpButton(r.helpID, CFSTR("JBA Info HELP Btn"), CFSTR("DetailedUS.htm")));
  radioGroup_ = std::make_unique<CRadioGroup>();
  Add(*this, jobInfoRadio_,
      new CJBAWndRadioButton(r.jobInfoRdioID, &jbaWndJobInfoRdioIniData, r.jobInfoRdioCnstrnInfo,
                             r.jobInfoRdioAcssInfo, nullptr));
  radioGroup_->RunTimeAddNewControl(jobInfoRadio_.get());
  Add(*this, userIDListLabel_,
      new CJBAStaticTextEditControl(r.userIDLboxStxtID, nullptr, nullptr, nullptr, nullptr,
                                    CFSTR("JBA Specify Name text")));
  Add(*this, userIDList_,
      new CJBAWndListCtrl(r.userIDLboxID, &jbaWndUserIDLboxIniData, r.userIDLboxCnstrnInfo, r.userIDLboxAcssInfo,
                          r.userIDLboxClearArray));
  Add(*this, userIDLabel_,
      new CJBAStaticTextEditControl(r.userIDStxtID, nullptr, nullptr, nullptr, nullptr, CFSTR("User ID text")));
  Add(*this, userID_,
      new CJBAWndTextEditCtrlExt(r.userIDEtxtID, &jbaWndUserIDEtxtIniData, nullptr, &jbaWndUserIDEtxtFltrData,
                                 r.userIDEtxtAcssInfo, CFSTR("User ID text"), false));
  Add(*this, loginName_,
      new CJBAWndLoginTECtrl(r.loginEtxtID, &jbaWndLoginEtxtIniData, nullptr, &jbaWndLoginEtxtFltrData,
                             r.loginEtxtAcssInfo, CFSTR("User ID text"), false));
  Add(*this, passwordLabel_,
      new CJBAStaticTextEditControl(r.userIDPwStxtID, nullptr, nullptr, nullptr, nullptr,
                                    CFSTR("User ID Password text")));
  Add(*this, password_,
      new CJBAWndTextEditCtrlExtPwd(r.userIDPwEtxtID, &jbaWndUserIDPwEtxtIniData, nullptr,
                                    &jbaWndUserIDPwEtxtFltrData, r.userIDPwEtxtAcssInfo,
                                    CFSTR("User ID Password text"), true));
  Add(*this, jobInputRadio_,
      new CJBAWndRadioButton(r.jobInputRdioID, &jbaWndJobInputRdioIniData, r.jobInputRdioCnstrnInfo,
                             r.jobInputRdioAcssInfo, r.jobInputRdioValidateArray));
  radioGroup_->RunTimeAddNewControl(jobInputRadio_.get());
}

// The members delete the controls; the base class's lists only refer to them.
CJBAInfoWindow::~CJBAInfoWindow() = default;

OSStatus CJBAInfoWindow::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  const auto* pane = dynamic_cast<CJobAuthenticationPanel*>(GetParentPane());
  if (pane && pane->getAccountMode() == servedMode_) CPopupWindowInPanel::GetSummaryText(titles, values);
  return 0;
}

CBaseControl* CJBAInfoWindow::GetPanelControl(const ControlID* id) {
  if (CBaseControl* found = CPopupWindowInPanel::GetPanelControl(id)) return found;
  auto* pane = dynamic_cast<CJobAuthenticationPanel*>(GetParentPane());
  CJBAInputWindow* prompt = pane ? pane->GetInputWindow() : nullptr;
  return prompt ? prompt->GetPanelControl(id) : nullptr;
}

OSStatus CJBAInfoWindow::InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                            ppd_file_t* ppd) {
  if (OSStatus status = CPopupWindowInPanel::InitializeUserPane(context, parentPane, bundle, ppd); status != 0)
    return status;
  return InitializeUserPaneTitle();
}

OSStatus CJBAInfoWindow::ReInitializeUserPane(WindowRef window) {
  CPopupWindowInPanel::ReInitializeUserPane(window);
  return InitializeUserPaneTitle();
}

OSStatus CJBAInfoWindow::InitializeUserPaneTitle() {
  if (!titleKey_) return 0;
  CFRef<CFStringRef> title(CopyLocalizedControlText(GetAppBundleRef(), titleKey_));
  if (!title) return 0;
  return SetWindowTitleWithCFString(GetWindow() ? GetWindow()->GetWindowRef() : nullptr, title.get());
}

OSStatus CJBAInfoWindow::SycValueFromUI() {
  for (CBaseControl* control : Controls())
    if (control && control->GetControlID()) control->GetValueFromUI();
  return 0;
}

OSStatus CJBAInfoWindow::InitializePaneConstrains() { return 0; }

OSStatus CJBAInfoWindow::ActivateWindow() {
  LoadWindowIfPutAway();
  SetCurrentValueToUI();
  InitializePaneConstrains();
  if (TWindow* window = GetWindow()) window->Show();
  return 0;
}

bool CJBAInfoWindow::getbUseLoginNameSelect() const { return StoredChoiceIs(userIDList_.get(), 1); }

bool CJBAInfoWindow::getbEnterUserDetails() const { return StoredChoiceIs(jobInputRadio_.get(), 1); }

bool CJBAInfoWindow::InvalidateControls() {
  for (CBaseControl* control : Controls())
    if (control && !control->InvalidateData()) return false;
  return true;
}

// --- Administrator window -----------------------------------------------------------------------

CJBAInfoAdminWindow::CJBAInfoAdminWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle,
                                         CFStringRef titleKey)
    : CJBAInfoWindow(nibName, windowName, bundle, titleKey, jbaWndAdminRecords, 0) {}

CJBAInfoAdminWindow::~CJBAInfoAdminWindow() = default;

OSStatus CJBAInfoAdminWindow::InitializePaneConstrains() {
  auto* pane = dynamic_cast<CJobAuthenticationPanel*>(GetParentPane());
  if (CJBAListCtrl* modePopup = pane ? pane->GetModePopup() : nullptr) modePopup->InitializeConstrains();
  return 0;
}
