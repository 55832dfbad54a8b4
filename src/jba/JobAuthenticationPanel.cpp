/*
 * Builds the pane's controls and three child windows, and decides whether a press of Print goes
 * on. The account mode picks one of the two settings windows, and that window's choice says
 * whether the prompt must run first. The prompt's answer comes back through printDecision_, which
 * starts each prompted press as a refusal.
 */
#include "jba/JobAuthenticationPanel.h"

#include "jba/JBAInfoWindow.h"
#include "jba/JBAInputWindow.h"
#include "jba/JBAListCtrl.h"
#include "jba/JBAPanelTables.h"
#include "panel/Identity.h"

CJobAuthenticationPanel::CJobAuthenticationPanel() {
  Describe(jbaPaneDescription);
  BuildControls(jbaPaneControlTable);
  CFBundleRef bundle = GetBundle();
  userWindow_ = std::make_unique<CJBAInfoWindow>(GetPDENibFileNameJBA(), bundle);
  RunTimeAddNewWindow(userWindow_.get());
  adminWindow_ = std::make_unique<CJBAInfoAdminWindow>(GetPDENibFileNameJBA(), bundle);
  RunTimeAddNewWindow(adminWindow_.get());
  inputWindow_ = std::make_unique<CJBAInputWindow>(GetPDENibFileNameJBA(), CFSTR("UserInput"), bundle,
                                                   CFSTR("Input Window Title String"));
  RunTimeAddNewWindow(inputWindow_.get());
}

CJobAuthenticationPanel::~CJobAuthenticationPanel() = default;

CFArrayRef CJobAuthenticationPanel::GetPrinterSupporttedListRef() { return nullptr; }

CJBAListCtrl* CJobAuthenticationPanel::GetModePopup() const { return BuiltControl<CJBAListCtrl>(jbaMngTypeLboxID); }

OSStatus CJobAuthenticationPanel::InitilaizeChildWindow(unsigned long context, ControlRef parentPane,
                                                        CFBundleRef bundle, ppd_file_t* ppd) {
  for (CPopupWindowInPanel* window : ChildWindows())
    if (window) window->BindWhenNeeded(context, parentPane, bundle, ppd);
  return 0;
}

bool CJobAuthenticationPanel::OnClickPrintCommand() {
  if (getbInputWndVisible()) {
    // Only the prompt's OK says otherwise: a prompt that closes any other way, or cannot be
    // shown, never prints on an earlier press's decision.
    printDecision_ = kPrintStops;
    // The decision is read as soon as Present returns, so the prompt must have recorded it by
    // then.
    if (inputWindow_) inputWindow_->Present();
  } else {
    printDecision_ = kPrintGoesOn;
  }
  return printDecision_ == kPrintGoesOn;
}

std::int32_t CJobAuthenticationPanel::getAccountMode() const {
  const CJBAListCtrl* popup = GetModePopup();
  // The -1 matches no case in getbInputWndVisible, so a pane without the popup prints without
  // asking.
  return popup ? popup->GetAccountMode() : -1;
}

bool CJobAuthenticationPanel::getbInputWndVisible() const {
  // With mode 1 only the user window's choice counts, whatever the administrator window holds;
  // mode 0 is the reverse.
  switch (getAccountMode()) {
    case 1: return userWindow_ && userWindow_->getbEnterUserDetails();
    case 0: return adminWindow_ && adminWindow_->getbEnterUserDetails();
    default: return false;
  }
}
