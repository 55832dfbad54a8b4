// The owner of a set of controls: a pane of the print dialog or a child window shown over one.
// Every pane-level operation is a pass over the panel's controls in the order they were added,
// then, where it applies, over its child windows. The lists only refer to the controls and child
// windows; the derived panel creates and deletes them. The virtual slot order is fixed: derived
// panels keep it and append their own operations after slot 30.
#pragma once

#include <cups/ppd.h>

#include <vector>

#include "bundle/CFBundle.h"
#include "core/CFArray.h"
#include "core/CFString.h"
#include "printing/PMPrinting.h"
#include "toolkit/Controls.h"
#include "toolkit/Events.h"
#include "toolkit/Nib.h"
#include "toolkit/Windows.h"

class CBaseControl;
class CPopupWindowInPanel;

// Which pane callback is running; the callbacks set it, Sync and some controls read it.
enum PanelCallbackState : std::int32_t {
  kPanelStateIdle = 0,
  kPanelStateInitializing = 1,
  kPanelStateSyncToUI = 2,
  kPanelStateSyncToTicket = 3,
  kPanelStateTerminated = 6,
  kPanelStateSummary = 7,
  kPanelStateCreated = 8,
};

class CBasePrintPanel {
 public:
  CBasePrintPanel();
  CBasePrintPanel(const CBasePrintPanel&) = delete;
  CBasePrintPanel& operator=(const CBasePrintPanel&) = delete;

  // The unsigned long of Open, Close, Terminate and the two initializers is the pane context,
  // passed through unchanged. Fan-outs answer 0 (GetValueFromPreset: true) whatever single
  // controls answer.
  virtual OSStatus Open(unsigned long context);                                                 // 0
  virtual OSStatus Close(unsigned long context);                                                // 1
  virtual OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values);          // 2
  virtual OSStatus Terminate(unsigned long context, long status);                               // 3
  virtual OSStatus SetDefaultValueToUI();                                                       // 4
  virtual OSStatus SetCurrentValueToUI();                                                       // 5
  // Controls named in the encode array write their value scrambled; without an array every
  // control writes plain, and the child windows still get the (missing) array.
  virtual OSStatus SetValueToTicket(PMTicketRef ticket, bool locked, CFArrayRef encodeArray);   // 6
  virtual OSStatus SetValueToTicket(PMTicketRef ticket, bool locked);                           // 7
  virtual OSStatus SetValueFromUIToControl();                                                   // 8
  virtual OSStatus SetValueToPreference();                                                      // 9
  virtual OSStatus GetValueFromPreference();                                                    // 10
  virtual OSStatus ResetControlStatus();                                                        // 11
  virtual bool GetValueFromPreset();                                                            // 12
  virtual OSStatus SetUIDataToDefault();                                                        // 13
  virtual OSStatus SetUIDataToIniData();                                                        // 14
  virtual CFArrayRef GetPrinterSupporttedListRef();                                             // 15
  // Asked when the user presses Print; false keeps the dialog open.
  virtual bool OnClickPrintCommand();                                                           // 16
  virtual bool ValidateUserPane();                                                              // 17
  virtual ~CBasePrintPanel();                                                                   // 18, 19
  // The panel's own controls first, then its installable controls, then each child window's.
  virtual CBaseControl* GetPanelControl(const ControlID* id);                                   // 20
  virtual OSStatus DisablePanelControlConstrains();                                             // 21
  virtual OSStatus DoPanelControlHideConstrain();                                               // 22
  virtual OSStatus DoPanelControlSelfUpdate();                                                  // 23
  virtual OSStatus DoPanelControlUpdateConstrain();                                             // 24
  // Builds the pane into the dialog's parent pane: binds every control, wires the events and
  // the Print button, moves the definition's container into the pane.
  virtual OSStatus InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                      ppd_file_t* ppd);                                         // 25
  virtual OSStatus InitilaizeChildWindow(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                         ppd_file_t* ppd);                                      // 26
  virtual OSStatus InitializeUserPaneControl(WindowRef window, ControlRef parentPane, CFBundleRef bundle,
                                             ppd_file_t* ppd);                                  // 27
  virtual OSStatus ReInitializeUserPaneControl(WindowRef window);                               // 28
  virtual OSStatus SetControlEventHandler();                                                    // 29
  virtual CFArrayRef GetPrintSupporttedListRef();                                               // 30

  // Applies the PPD's installable options through the installable controls.
  OSStatus ConstrainPanelControlFromPPD(ppd_file_t* ppd);
  // Control hits of every control: the control reacts, then reads its new value back.
  static OSStatus Control_DefaultCommandHandler(EventHandlerCallRef call, EventRef event, void* control);
  // The dialog's Print button: the pane may stop printing; otherwise values are taken from the
  // screen and child windows are put away before the dialog's own action runs.
  static OSStatus Control_DefaultPrintBtnHandler(EventHandlerCallRef call, EventRef event, void* panel);
  // Puts every child window's window away; false at the first that refuses.
  bool ReleaseChildWindow();

  // Each answers the index the new entry got.
  std::int32_t RunTimeAddNewControl(CBaseControl* control);
  std::int32_t RunTimeAddNewInstallableControl(CBaseControl* control);
  std::int32_t RunTimeAddNewWindow(CPopupWindowInPanel* child);

  // Keeps the session and sets the printer string to its current printer's ID, here and in every
  // child window; false when a session has no current printer.
  bool SetCurrentPrinterString(PMPrintSession session);
  CFStringRef GetCurrentPrinterString() const { return printerString_.get(); }
  // The current session's PPD, or null.
  ppd_file_t* GetPPDRefFromCurrentPrintSession() const;

  std::int32_t GetCallbackState() const { return callbackState_; }
  void SetCallbackState(std::int32_t state) { callbackState_ = state; }
  CBasePrintPanel* GetParentPane() const { return parentPane_; }
  std::int32_t GetControlCount() const { return std::int32_t(controls_.size()); }
  std::int32_t GetInstallableControlCount() const { return std::int32_t(installableControls_.size()); }
  std::int32_t GetChildWindowCount() const { return std::int32_t(childWindows_.size()); }

 protected:
  const std::vector<CBaseControl*>& Controls() const { return controls_; }
  const std::vector<CPopupWindowInPanel*>& ChildWindows() const { return childWindows_; }

  // The pane description, filled in by the derived panel's constructor.
  ControlID containerID_{};
  CFStringRef nibName_ = nullptr;
  CFStringRef windowName_ = nullptr;
  std::int16_t extraHeight_ = 0;

 private:
  std::vector<CBaseControl*> controls_;
  std::vector<CBaseControl*> installableControls_;
  std::vector<CPopupWindowInPanel*> childWindows_;
  CBasePrintPanel* parentPane_ = nullptr;
  CFRef<CFMutableStringRef> printerString_;
  std::int32_t callbackState_ = kPanelStateIdle;
  EventHandlerUPP printButtonHandlerProc_ = nullptr;
  EventHandlerRef printButtonHandler_ = nullptr;
  WindowRef definitionWindow_ = nullptr;
  PMPrintSession currentSession_ = nullptr;
};

// Moves control into the middle of pane horizontally and down by pane's top.
void AdjustControlBoundsCenter(ControlRef control, const Rect* pane);
// Makes control a visible sub-control of parent.
OSStatus EmbedAndShowControl(ControlRef control, ControlRef parent);

// The per-printer preference key: the printer's ID immediately followed by the reference key.
// False, and no key, when any of the three is missing; the caller releases *key.
bool CreateKeyWithCurrentPrinter(CFStringRef referenceKey, CFStringRef printerString, CFMutableStringRef* key);
