#include "jba/JBAInputWindow.h"

#include "controls/ChoiceValue.h"
#include "controls/RadioButton.h"
#include "jba/JBAButtons.h"
#include "jba/JBAInputWindowTables.h"
#include "jba/JBALabels.h"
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

}  // namespace

CJBAInputWindow::CJBAInputWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle,
                                 CFStringRef titleKey)
    : CPopupWindowInPanel(nibName, windowName, bundle), titleKey_(titleKey) {
  Add(*this, okButton_, new CJBAInputWndOKButton(&jbaInputWndOKPushID, CFSTR("JBA Input OK Btn")));
  Add(*this, cancelButton_, new CJBAInputWndCancelButton(&jbaInputWndCnclPushID, CFSTR("JBA Input CANCEL Btn")));
  Add(*this, helpButton_,
      new CJBAWndHelpButton(&jbaInputWndHelpPushID, CFSTR("JBA Input HELP Btn"), CFSTR("EnterUD.htm")));
  radioGroup_ = std::make_unique<CRadioGroup>();
  Add(*this, authRadio_,
      new CJBAWndRadioButton(&jbaInputWndAuthRdioID, &jbaInputWndAuthRdioIniData, jbaInputWndAuthRdioCnstrnInfoPtr,
                             &jbaInputWndAuthRdioAcssInfo, jbaAuthRdioValidateArray));
  radioGroup_->RunTimeAddNewControl(authRadio_.get());
  Add(*this, userIDLabel_,
      new CJBAStaticTextEditControl(&jbaInputWndUserIDStxtID, nullptr, nullptr, nullptr, nullptr,
                                    CFSTR("User ID text")));
  Add(*this, userID_,
      new CJBAInputWndTextEditCtrlExt(&jbaInputWndUserIDEtxtID, &jbaWndUserIDEtxtIniData, nullptr,
                                      &jbaWndUserIDEtxtFltrData, &jbaInputWndUserIDEtxtAcssInfo, nullptr, false));
  Add(*this, passwordLabel_,
      new CJBAStaticTextEditControl(&jbaInputWndUserIDPwStxtID, nullptr, nullptr, nullptr, nullptr,
                                    CFSTR("User ID Password text")));
  Add(*this, password_,
      new CJBAInputWndTextEditCtrl(&jbaInputWndUserIDPwEtxtID, &jbaWndUserIDPwEtxtIniData, nullptr,
                                   &jbaWndUserIDPwEtxtFltrData, &jbaInputWndUserIDPwEtxtAcssInfo, nullptr, true));
}

// The members delete the controls; the base class's lists only refer to them.
CJBAInputWindow::~CJBAInputWindow() = default;

OSStatus CJBAInputWindow::GetSummaryText(CFMutableArrayRef, CFMutableArrayRef) { return 0; }

OSStatus CJBAInputWindow::InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                             ppd_file_t* ppd) {
  if (OSStatus status = CPopupWindowInPanel::InitializeUserPane(context, parentPane, bundle, ppd); status != 0)
    return status;
  return InitializeUserPaneTitle();
}

OSStatus CJBAInputWindow::ReInitializeUserPane(WindowRef window) {
  CPopupWindowInPanel::ReInitializeUserPane(window);
  return InitializeUserPaneTitle();
}

OSStatus CJBAInputWindow::InitializeUserPaneTitle() {
  if (!titleKey_) return 0;
  CFRef<CFStringRef> title(CopyLocalizedControlText(GetAppBundleRef(), titleKey_));
  if (!title) return 0;
  return SetWindowTitleWithCFString(GetWindow() ? GetWindow()->GetWindowRef() : nullptr, title.get());
}

OSStatus CJBAInputWindow::Present() {
  ActivateWindow();
  if (TWindow* window = GetWindow()) RunAppModalLoopForWindow(window->GetWindowRef());
  DeactivateWindow();
  return 0;
}

OSStatus CJBAInputWindow::ActivateWindow() {
  LoadWindowIfPutAway();
  InitializePaneCtrlData();
  SetCurrentValueToUI();
  InitializePaneConstrains();
  if (TWindow* window = GetWindow()) window->Show();
  return 0;
}

OSStatus CJBAInputWindow::SycnContents() {
  bool textChanged = false;
  bool passwordChanged = false;
  SycnFromTextToPw(&textChanged, &passwordChanged);
  return 0;
}

void CJBAInputWindow::SycnFromTextToPw(bool* textChanged, bool* passwordChanged) {
  if (textChanged) *textChanged = false;
  if (passwordChanged) *passwordChanged = false;
}

OSStatus CJBAInputWindow::SycValueFromUI() {
  for (CBaseControl* control : Controls())
    if (control && control->GetControlID()) control->GetValueFromUI();
  return 0;
}

OSStatus CJBAInputWindow::InitializePaneConstrains() { return 0; }

OSStatus CJBAInputWindow::InitializePaneCtrlData() { return 0; }

bool CJBAInputWindow::InvalidateControls() {
  for (CBaseControl* control : Controls())
    if (control && (!control->PreInvalidateData() || !control->InvalidateData())) return false;
  return true;
}
