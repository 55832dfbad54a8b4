#include "jba/JobAuthenticationPanel.h"

#include "jba/JBAButtons.h"
#include "jba/JBAInfoWindow.h"
#include "jba/JBAInputWindow.h"
#include "jba/JBALabels.h"
#include "jba/JBAListCtrl.h"
#include "jba/JBAPanelTables.h"
#include "plugin/Identity.h"
#include "plugin/Resources.h"

namespace {

template <class Control>
Control* Add(CBasePrintPanel& panel, std::unique_ptr<Control>& member, Control* control) {
  member.reset(control);
  panel.RunTimeAddNewControl(control);
  return control;
}

template <class Window>
Window* AddWindow(CBasePrintPanel& panel, std::unique_ptr<Window>& member, Window* window) {
  member.reset(window);
  panel.RunTimeAddNewWindow(window);
  return window;
}

}  // namespace

CJobAuthenticationPanel::CJobAuthenticationPanel() {
  containerID_ = {FourCC("jaup"), 1};
  nibName_ = GetPDENibFileNameJBA();
  windowName_ = CFSTR("Window");
  extraHeight_ = 100;

  Add(*this, modePopup_,
      new CJBAListCtrl(&jbaMngTypeLboxID, &jbaMngTypeLboxIniData, jbaMngTypeLboxCnstrnInfoPtr, &jbaMngTypeLboxAcssInfo,
                       jbaMngTypeAdminCnstrnArray));
  Add(*this, detailsButton_, new CJBAInfoWndButton(&jbaInfoWndPushID, CFSTR("Detailed User Settings Btn")));
  Add(*this, versionText_,
      new CJBAVerStringSText(&versionstringSTextCtrlIDJBA, nullptr, nullptr, nullptr, nullptr, nullptr));
  Add(*this, helpButton_, new CJBAWndHelpButton(&jbaHelpBtnID, CFSTR("JBA Wnd HELP Btn"), CFSTR("JBA.htm")));
  Add(*this, modeLabel_,
      new CJBAStaticTextEditControl(&jbaAcountMODETTID, nullptr, nullptr, nullptr, nullptr,
                                    CFSTR("JBA Account Mode Text")));

  CFBundleRef bundle = GetAppBundleRef();
  AddWindow(*this, userWindow_,
            new CJBAInfoWindow(GetPDENibFileNameJBA(), CFSTR("Authentication"), bundle,
                               CFSTR("User Window Title String")));
  AddWindow(*this, adminWindow_,
            new CJBAInfoAdminWindow(GetPDENibFileNameJBA(), CFSTR("AuthenticationAdmin"), bundle,
                                    CFSTR("Admin Window Title String")));
  AddWindow(*this, inputWindow_,
            new CJBAInputWindow(GetPDENibFileNameJBA(), CFSTR("UserInput"), bundle,
                                CFSTR("Input Window Title String")));
}

// Controls first, then the windows, whose controls may still look up the pane's.
CJobAuthenticationPanel::~CJobAuthenticationPanel() {
  modePopup_.reset();
  detailsButton_.reset();
  versionText_.reset();
  modeLabel_.reset();
  helpButton_.reset();
  userWindow_.reset();
  adminWindow_.reset();
  inputWindow_.reset();
}

CFArrayRef CJobAuthenticationPanel::GetPrinterSupporttedListRef() { return nullptr; }

CJBAInfoWindow* CJobAuthenticationPanel::GetInfoWindow() const { return userWindow_.get(); }

OSStatus CJobAuthenticationPanel::InitilaizeChildWindow(unsigned long context, ControlRef parentPane,
                                                         CFBundleRef bundle, ppd_file_t* ppd) {
  for (CPopupWindowInPanel* window : ChildWindows())
    if (window) window->InitializeUserPane(context, parentPane, bundle, ppd);
  return 0;
}

bool CJobAuthenticationPanel::OnClickPrintCommand() {
  if (getbInputWndVisible()) {
    // Only the prompt's OK says otherwise: a prompt that closes any other way, or cannot be
    // shown, never prints on an earlier press's decision.
    printDecision_ = kPrintStops;
    if (inputWindow_) inputWindow_->Present();
  } else {
    printDecision_ = kPrintGoesOn;
  }
  return printDecision_ == kPrintGoesOn;
}

std::int32_t CJobAuthenticationPanel::getAccountMode() const {
  return modePopup_ ? modePopup_->GetAccountMode() : -1;
}

bool CJobAuthenticationPanel::getbInputWndVisible() const {
  switch (getAccountMode()) {
    case 1:
      return userWindow_ && userWindow_->getbEnterUserDetails();
    case 0:
      return adminWindow_ && adminWindow_->getbEnterUserDetails();
    default:
      return false;
  }
}
