/*
 * Runs a panel whose controls live in a separate window that can be loaded, put away and loaded
 * again while the controls keep their values. While later_ holds a postponed binding, passes that
 * only set up values are queued by Keep; passes that need the controls call Bind first, which
 * initializes the panel and replays the queue in order, and then go on to the base panel.
 * windowDue_ tells a window not loaded yet from one put away, since window_ is null in both cases.
 * Putting the window away makes the controls forget their screen controls, so a reload has to bind
 * them again before values are shown.
 */
#include "panel/PopupWindowInPanel.h"

#include "controls/BaseControl.h"
#include "panel/TWindow.h"

namespace {

// Sends the button the hit a click sends; false when no event could be made.
bool PressButton(ControlRef button) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlHit, GetCurrentEventTime(), kEventAttributeNone, &event) !=
      noErr)
    return false;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof button, &button);
  SendEventToEventTarget(event, GetControlEventTarget(button));
  ReleaseEvent(event);
  return true;
}

// A close (a close box, or a button with the close command) would make a plain wrapper destroy
// itself while the child window still holds it. A child window's close is its Cancel: a window
// with a cancel button has it pressed, so the window ends as Cancel ends it; one without is put
// away through its owner, as the pane's own buttons do after the modal loop.
class ChildTWindow : public TWindow {
 public:
  ChildTWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle, CPopupWindowInPanel* owner)
      : TWindow(nibName, windowName, bundle), owner_(owner) {}
  void Close() override {
    ControlRef cancel = nullptr;
    // The button's handler may end this window, so nothing of the wrapper is used after a
    // successful press.
    if (GetWindowCancelButton(GetWindowRef(), &cancel) == noErr && cancel && PressButton(cancel)) return;
    // This destroys the wrapper through the owner's window_, so it has to stay the last statement.
    owner_->DeactivateWindow();
  }

 private:
  CPopupWindowInPanel* owner_;
};

}  // namespace

namespace {

// A pane that kept asking for value steps while never needing the controls would otherwise grow
// the list without end; past this many the child binds and runs them as they come.
constexpr std::size_t kMaxKeptSteps = 16;

}  // namespace

CPopupWindowInPanel::CPopupWindowInPanel(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle)
    : childWindowName_(windowName ? CFStringCreateCopy(windowName) : nullptr),
      childNibName_(nibName ? CFStringCreateCopy(nibName) : nullptr) {
  // Set here because LoadDueWindow asks GetBundle for the definition's bundle, possibly before any
  // initializer has run.
  bundle_ = bundle;
}

// The subclass has deleted the controls by now, so only the window goes.
CPopupWindowInPanel::~CPopupWindowInPanel() { window_.reset(); }

void CPopupWindowInPanel::LoadDueWindow() {
  if (!windowDue_) return;
  // Cleared before loading, so the constructor's window is loaded at most once; later loads go
  // through LoadWindowIfPutAway.
  windowDue_ = false;
  window_ = std::make_unique<ChildTWindow>(childNibName_.get(), childWindowName_.get(), GetBundle(), this);
}

TWindow* CPopupWindowInPanel::GetWindow() {
  // Binding comes first because a kept put-away step may dispose of the window and clear
  // windowDue_; the answer is then null instead of a freshly loaded window.
  Bind();
  LoadDueWindow();
  return window_.get();
}

void CPopupWindowInPanel::DisposeWindow() {
  // Cleared even when no window exists, so that a window put away before its first load is not
  // loaded by a later bind.
  windowDue_ = false;
  if (!window_) return;
  window_.reset();
  // The screen controls went with the window; the values stay in the controls.
  for (CBaseControl* control : Controls())
    if (control) control->ForgetControlRef();
}

void CPopupWindowInPanel::BindWhenNeeded(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                         ppd_file_t* ppd) {
  // An earlier postponed binding is carried out with its own steps before the new one replaces it.
  Bind();
  later_ = LaterBinding{context, parentPane, bundle, ppd, {}};
}

void CPopupWindowInPanel::Bind() {
  if (!later_) return;
  // The binding is moved out and later_ emptied before anything runs. The calls below enter Bind
  // and Keep again; with later_ still set they would recurse or queue the steps once more instead
  // of executing them.
  LaterBinding binding = std::move(*later_);
  later_.reset();
  InitializeUserPane(binding.context, binding.parentPane, binding.bundle, binding.ppd);
  for (Kept& kept : binding.steps) switch (kept.step) {
      case KeptStep::kOpen: Open(kept.context); break;
      case KeptStep::kClose: Close(kept.context); break;
      case KeptStep::kCurrentValues: SetCurrentValueToUI(); break;
      case KeptStep::kPreferences: {
        const std::vector<CBaseControl*>& controls = Controls();
        // Remembered values are matched to controls by position. If 5 were kept and the panel has
        // since gained a sixth control, the loop stops at 5 and the sixth has nothing held for it.
        for (std::size_t i = 0; i < controls.size() && i < kept.remembered.size(); ++i)
          if (controls[i]) controls[i]->HoldRememberedValue(std::move(kept.remembered[i]));
        GetValueFromPreference();
        // Held values serve this one replayed read; dropping them keeps them out of later reads.
        for (CBaseControl* control : controls)
          if (control) control->DropRememberedValue();
        break;
      }
      case KeptStep::kResetStatus: ResetControlStatus(); break;
      case KeptStep::kIniData: SetUIDataToIniData(); break;
      case KeptStep::kPutAway: DisposeWindow(); break;
    }
}

bool CPopupWindowInPanel::Keep(KeptStep step, unsigned long context) {
  if (!later_) return false;
  // With 16 steps kept, a 17th request makes Bind replay those 16 and answers false, so the caller
  // runs the 17th directly and the order is preserved.
  if (later_->steps.size() >= kMaxKeptSteps) {
    Bind();
    return false;
  }
  Kept& kept = later_->steps.emplace_back(Kept{step, context, {}});
  // A null control still gets an entry, which keeps the positions aligned for the replay in Bind.
  if (step == KeptStep::kPreferences)
    for (CBaseControl* control : Controls())
      kept.remembered.emplace_back(control ? control->CopyRememberedValue() : nullptr);
  return true;
}

OSStatus CPopupWindowInPanel::Open(unsigned long context) {
  // A kept step answers 0 at once, the same answer the base fan-out gives.
  return Keep(KeptStep::kOpen, context) ? 0 : CBasePrintPanel::Open(context);
}

OSStatus CPopupWindowInPanel::Close(unsigned long context) {
  return Keep(KeptStep::kClose, context) ? 0 : CBasePrintPanel::Close(context);
}

OSStatus CPopupWindowInPanel::SetCurrentValueToUI() {
  return Keep(KeptStep::kCurrentValues) ? 0 : CBasePrintPanel::SetCurrentValueToUI();
}

OSStatus CPopupWindowInPanel::GetValueFromPreference() {
  return Keep(KeptStep::kPreferences) ? 0 : CBasePrintPanel::GetValueFromPreference();
}

OSStatus CPopupWindowInPanel::ResetControlStatus() {
  return Keep(KeptStep::kResetStatus) ? 0 : CBasePrintPanel::ResetControlStatus();
}

OSStatus CPopupWindowInPanel::SetUIDataToIniData() {
  return Keep(KeptStep::kIniData) ? 0 : CBasePrintPanel::SetUIDataToIniData();
}

OSStatus CPopupWindowInPanel::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  Bind();
  return CBasePrintPanel::GetSummaryText(titles, values);
}

OSStatus CPopupWindowInPanel::SetDefaultValueToUI() {
  Bind();
  return CBasePrintPanel::SetDefaultValueToUI();
}

OSStatus CPopupWindowInPanel::SetValueToTicket(PMTicketRef ticket, bool locked, CFArrayRef encodeArray) {
  // The kept steps are replayed before writing, so the ticket receives values that already include
  // them.
  Bind();
  return CBasePrintPanel::SetValueToTicket(ticket, locked, encodeArray);
}

OSStatus CPopupWindowInPanel::SetValueToTicket(PMTicketRef ticket, bool locked) {
  Bind();
  return CBasePrintPanel::SetValueToTicket(ticket, locked);
}

OSStatus CPopupWindowInPanel::SetValueFromUIToControl() {
  Bind();
  return CBasePrintPanel::SetValueFromUIToControl();
}

OSStatus CPopupWindowInPanel::SetValueToPreference() {
  Bind();
  return CBasePrintPanel::SetValueToPreference();
}

bool CPopupWindowInPanel::GetValueFromPreset() {
  Bind();
  return CBasePrintPanel::GetValueFromPreset();
}

OSStatus CPopupWindowInPanel::SetUIDataToDefault() {
  Bind();
  return CBasePrintPanel::SetUIDataToDefault();
}

bool CPopupWindowInPanel::ValidateUserPane() {
  Bind();
  return CBasePrintPanel::ValidateUserPane();
}

CBaseControl* CPopupWindowInPanel::GetPanelControl(const ControlID* id) {
  Bind();
  return CBasePrintPanel::GetPanelControl(id);
}

OSStatus CPopupWindowInPanel::DisablePanelControlConstrains() {
  Bind();
  return CBasePrintPanel::DisablePanelControlConstrains();
}

OSStatus CPopupWindowInPanel::DoPanelControlHideConstrain() {
  Bind();
  return CBasePrintPanel::DoPanelControlHideConstrain();
}

OSStatus CPopupWindowInPanel::DoPanelControlSelfUpdate() {
  Bind();
  return CBasePrintPanel::DoPanelControlSelfUpdate();
}

OSStatus CPopupWindowInPanel::DoPanelControlUpdateConstrain() {
  Bind();
  return CBasePrintPanel::DoPanelControlUpdateConstrain();
}

OSStatus CPopupWindowInPanel::Terminate(unsigned long, long) {
  // Dropped before the window is disposed of: a child that was never needed ends without loading
  // its window or replaying its steps.
  later_.reset();
  DisposeWindow();
  return 0;
}

OSStatus CPopupWindowInPanel::InitializeUserPane(unsigned long, ControlRef parentPane, CFBundleRef bundle,
                                                 ppd_file_t* ppd) {
  // Called directly, this first completes a postponed binding; called from Bind, it finds later_
  // empty and does nothing.
  Bind();
  LoadDueWindow();
  // The window is null here when it was put away before this call, and the controls are then
  // initialized without one.
  InitializeUserPaneControl(window_ ? window_->GetWindowRef() : nullptr, parentPane, bundle, ppd);
  SetControlEventHandler();
  return 0;
}

OSStatus CPopupWindowInPanel::ReInitializeUserPane(WindowRef window) {
  Bind();
  ReInitializeUserPaneControl(window);
  SetControlEventHandler();
  return 0;
}

void CPopupWindowInPanel::LoadWindowIfPutAway() {
  Bind();
  // A window still due has never been loaded, so it is only loaded here; the rebinding below is
  // for one that was put away.
  if (windowDue_) {
    LoadDueWindow();
    return;
  }
  if (window_) return;
  window_ = std::make_unique<ChildTWindow>(childNibName_.get(), childWindowName_.get(), GetBundle(), this);
  // The controls must refer to the new window's screen controls before the initial data is set on
  // them.
  ReInitializeUserPane(window_->GetWindowRef());
  SetUIDataToIniData();
}

OSStatus CPopupWindowInPanel::ActivateWindow() {
  LoadWindowIfPutAway();
  // No binding is pending after the load step, so this runs at once instead of being queued, and
  // the window appears with its current values already in place.
  SetCurrentValueToUI();
  window_->Show();
  return 0;
}

OSStatus CPopupWindowInPanel::DeactivateWindow() {
  // Replayed steps may themselves put the window away, which is why window_ is tested only
  // afterwards.
  Bind();
  if (!window_) {
    windowDue_ = false;
    return 0;
  }
  window_->Hide();
  DisposeWindow();
  return 0;
}

OSStatus CPopupWindowInPanel::ReleaseWindow() {
  // Queued while the binding is postponed, so a window is not loaded just to be put away; the
  // replay calls DisposeWindow at the same place in the order.
  if (Keep(KeptStep::kPutAway)) return 0;
  DisposeWindow();
  return 0;
}
