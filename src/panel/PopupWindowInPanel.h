// A panel whose controls live in a window of their own, loaded from the bundle's interface
// definition and shown modally over the pane that holds it as a child window. Values live in the
// controls, so they survive putting the window away; the window is loaded again when shown.
//
// The window is loaded when it is first bound, not when the child is made. A pane may also leave
// the binding for later (BindWhenNeeded): the child then keeps the pane's steps that only set up
// its values, and loads, binds and replays them in the same order the first time anything needs
// its controls (a value for the ticket, the summary or the stores, a lookup, showing it). Whatever
// it answers then is what it would have answered bound at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "panel/BasePrintPanel.h"

class TWindow;

class CPopupWindowInPanel : public CBasePrintPanel {
 public:
  // The window is due; it is loaded hidden when first bound or asked for.
  CPopupWindowInPanel(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle);
  ~CPopupWindowInPanel() override;

  // Kept for later while the binding is: they set up values only.
  OSStatus Open(unsigned long context) override;
  OSStatus Close(unsigned long context) override;
  OSStatus SetCurrentValueToUI() override;
  OSStatus GetValueFromPreference() override;
  OSStatus ResetControlStatus() override;
  OSStatus SetUIDataToIniData() override;
  // The rest of the pane's passes need the controls bound.
  OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;
  OSStatus SetDefaultValueToUI() override;
  OSStatus SetValueToTicket(PMTicketRef ticket, bool locked, CFArrayRef encodeArray) override;
  OSStatus SetValueToTicket(PMTicketRef ticket, bool locked) override;
  OSStatus SetValueFromUIToControl() override;
  OSStatus SetValueToPreference() override;
  bool GetValueFromPreset() override;
  OSStatus SetUIDataToDefault() override;
  bool ValidateUserPane() override;
  CBaseControl* GetPanelControl(const ControlID* id) override;
  OSStatus DisablePanelControlConstrains() override;
  OSStatus DoPanelControlHideConstrain() override;
  OSStatus DoPanelControlSelfUpdate() override;
  OSStatus DoPanelControlUpdateConstrain() override;
  // Puts the window away (without hiding it first); a binding left for later is dropped.
  OSStatus Terminate(unsigned long context, long status) override;
  // Binds the controls to the child's own window; nothing is embedded in the pane.
  OSStatus InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                              ppd_file_t* ppd) override;
  // Binds the controls again to a window loaded anew.
  virtual OSStatus ReInitializeUserPane(WindowRef window);  // 31

  // InitializeUserPane with these arguments, left for the first moment the controls are needed.
  // The PPD and the parent pane must outlive the child's use of them, as for InitializeUserPane.
  void BindWhenNeeded(unsigned long context, ControlRef parentPane, CFBundleRef bundle, ppd_file_t* ppd);
  // Makes the binding left for later now, with the steps kept since; nothing without one.
  void Bind();

  // Shows the window, loading it first when it was put away; initial data, then current values.
  OSStatus ActivateWindow();
  // Hides the window and puts it away.
  OSStatus DeactivateWindow();
  // Puts the window away; the Print button does this to every child window.
  OSStatus ReleaseWindow();

  // Null once the window was put away.
  TWindow* GetWindow();

 protected:
  // The first step of showing: a window that was put away is loaded again, its controls bound to
  // it and given their initial data.
  void LoadWindowIfPutAway();

 private:
  // What the pane asked of a child whose binding it left for later, in order.
  enum class KeptStep : std::uint8_t { kOpen, kClose, kCurrentValues, kPreferences, kResetStatus, kIniData, kPutAway };
  struct Kept {
    KeptStep step;
    unsigned long context;  // of Open and Close
    // Of a read of the stores: what they held then for each control, in the panel's order. The
    // read is made when asked for, so the values are those of that moment (of the printer then,
    // before anything the print writes), whenever the controls take them.
    std::vector<CFRef<CFTypeRef>> remembered;
  };
  struct LaterBinding {
    unsigned long context;
    ControlRef parentPane;
    CFBundleRef bundle;
    ppd_file_t* ppd;
    std::vector<Kept> steps;
  };
  // True when the step was kept for the binding; false when it is to run now.
  bool Keep(KeptStep step, unsigned long context = 0);
  // Loads the window the constructor left due, if nothing put it away since.
  void LoadDueWindow();
  void DisposeWindow();

  std::optional<LaterBinding> later_;
  bool windowDue_ = true;
  std::unique_ptr<TWindow> window_;
  CFRef<CFStringRef> childWindowName_;
  CFRef<CFStringRef> childNibName_;
};
