#include "jba/JBAButtons.h"

#include "controls/ChoiceValue.h"
#include "jba/JBAInfoWindow.h"
#include "jba/JBAInputWindow.h"
#include "jba/JBAOwners.h"
#include "jba/JobAuthenticationPanel.h"
#include "panel/Help.h"
#include "panel/Identity.h"
#include "panel/Resources.h"
#include "panel/TWindow.h"

namespace {

// Gives null for a null owner, for a panel that is no popup window and for a popup without a
// window.
WindowRef OwnerWindow(CBasePrintPanel* owner) {
  auto* child = dynamic_cast<CPopupWindowInPanel*>(owner);
  TWindow* window = child ? child->GetWindow() : nullptr;
  return window ? window->GetWindowRef() : nullptr;
}

}  // namespace

// --- Titled button -----------------------------------------------------------------------------

CJBABaseButton::~CJBABaseButton() = default;

// --- Details ------------------------------------------------------------------------------------

CJBAInfoWndButton::~CJBAInfoWndButton() = default;

bool CJBAInfoWndButton::UIEventHandler() {
  CJobAuthenticationPanel* pane = JBAPaneOf(*this);
  if (!pane) return true;
  CJBAInfoWindow* window = nullptr;
  // Any other account mode has no settings window, and the click does nothing.
  switch (pane->getAccountMode()) {
    case 1: window = pane->GetInfoWindow(); break;
    case 0: window = pane->GetInfoAdminWindow(); break;
    default: break;
  }
  if (!window) return true;
  window->ActivateWindow();
  // Returns only when a button of the window quits the loop, so the window is not taken down while
  // in use.
  if (TWindow* shown = window->GetWindow()) RunAppModalLoopForWindow(shown->GetWindowRef());
  window->DeactivateWindow();
  return true;
}

// --- Settings windows ---------------------------------------------------------------------------

CJBAWndOKButton::~CJBAWndOKButton() = default;

bool CJBAWndOKButton::UIEventHandler() {
  auto* window = dynamic_cast<CJBAInfoWindow*>(ownerPanel_);
  if (!window) return true;
  // Takes the focus off the field being edited before its value is read.
  if (WindowRef ref = OwnerWindow(window)) ClearKeyboardFocus(ref);
  const std::int32_t mode = JBAAccountModeOf(*this);
  if (mode == 0 || mode == 1) window->SycValueFromUI();
  // Despite its name this call checks the fields; it must precede the store, so that a refused
  // value is never taken.
  if (!window->InvalidateControls()) return false;
  window->SetValueFromUIToControl();
  QuitAppModalLoopForWindow(OwnerWindow(window));
  return true;
}

CJBAWndCancelButton::~CJBAWndCancelButton() = default;

bool CJBAWndCancelButton::UIEventHandler() {
  // What the user changed has moved disables and hides; showing the stored values moves them back,
  // so a field the stored choice shows is neither skipped at Sync nor left out of the summary.
  if (ownerPanel_) ownerPanel_->SetCurrentValueToUI();
  // Quitting lets the details button's handler continue and deactivate the window.
  QuitAppModalLoopForWindow(OwnerWindow(ownerPanel_));
  return true;
}

CJBAWndRestoreButton::~CJBAWndRestoreButton() = default;

bool CJBAWndRestoreButton::UIEventHandler() {
  if (ownerPanel_) ownerPanel_->SetDefaultValueToUI();
  return true;
}

// --- Help ---------------------------------------------------------------------------------------

CJBAWndHelpButton::CJBAWndHelpButton(const ControlID* controlID, CFStringRef titleKey, CFStringRef page)
    : CJBABaseButton(controlID, titleKey), page_(page ? CFStringCreateCopy(page) : nullptr) {}

CJBAWndHelpButton::~CJBAWndHelpButton() = default;

bool CJBAWndHelpButton::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle, ppd_file_t* ppd) {
  // Calls the base control directly, so that the title is set only at the end, once a resource set
  // is known.
  if (!CBaseControl::InitializeCtrl(window, paneControl, bundle, ppd)) return false;
  CFRef<CFStringRef> tail;
  if (!CopyResourceSetTail(ppd, kVQProductTypeJBA, tail.out())) return true;
  // When no page can be built, the one given to the constructor stays in use.
  if (CFRef<CFStringRef> page(CopyJBAHelpPageForResourceSet(page_.get(), tail.get())); page)
    page_.reset(page.release());
  return InitializeTitle();
}

bool CJBAWndHelpButton::UIEventHandler() {
  // Without a page the click does nothing.
  if (page_) GotoHelpPage(page_.get(), nullptr, CFSTR("Help Viewer Title for Job Accounting"));
  return true;
}

// --- Prompt -------------------------------------------------------------------------------------

CJBAInputWndOKButton::~CJBAInputWndOKButton() = default;

bool CJBAInputWndOKButton::UIEventHandler() {
  auto* window = dynamic_cast<CJBAInputWindow*>(ownerPanel_);
  if (!window) return true;
  if (WindowRef ref = OwnerWindow(window)) ClearKeyboardFocus(ref);
  window->SycValueFromUI();
  if (!window->InvalidateControls()) return false;
  if (CJobAuthenticationPanel* pane = JBAPaneOf(*this)) pane->SetPrintDecision(CJobAuthenticationPanel::kPrintGoesOn);
  window->SetValueFromUIToControl();
  QuitAppModalLoopForWindow(OwnerWindow(window));
  return true;
}

CJBAInputWndCancelButton::~CJBAInputWndCancelButton() = default;

bool CJBAInputWndCancelButton::UIEventHandler() {
  // Only the decision is passed on; the fields are neither read nor checked, so Cancel works with
  // invalid input on screen.
  if (CJobAuthenticationPanel* pane = JBAPaneOf(*this)) pane->SetPrintDecision(CJobAuthenticationPanel::kPrintStops);
  QuitAppModalLoopForWindow(OwnerWindow(ownerPanel_));
  return true;
}
