// The owner of a set of controls: a pane of the print dialog or a child window shown over one.
// Every pane-level operation is a pass over the panel's controls in the order they were added,
// then, where it applies, over its child windows. A panel builds its controls from its window's
// table (BuildControls) and owns them; the lists only refer to them, and to child windows, which
// the derived panel creates and deletes. The virtual slot order is fixed: derived panels keep it
// and append their own operations after slot 30.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <vector>

#include "bundle/CFBundle.h"
#include "controls/ControlTable.h"
#include "core/CFArray.h"
#include "core/CFString.h"
#include "printing/PMPrinting.h"
#include "toolkit/Controls.h"
#include "toolkit/Events.h"
#include "toolkit/Nib.h"
#include "toolkit/Windows.h"

class CBaseControl;
class CPopupWindowInPanel;
class CRadioGroup;

// Where a pane sits in its interface definition and how much room it takes in the dialog.
struct PaneDescription {
  ControlID containerID;  // the control of the definition that is moved into the dialog's pane
  CFStringRef nibName;
  CFStringRef windowName;
  std::int16_t extraHeight;  // added to the height of the dialog's pane area
};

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
  // clang-format off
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
  // clang-format on

  // Applies the PPD's installable options through the installable controls.
  OSStatus ConstrainPanelControlFromPPD(ppd_file_t* ppd);
  // Control hits of every control: the control reacts, then reads its new value back.
  static OSStatus Control_DefaultCommandHandler(EventHandlerCallRef call, EventRef event, void* control);
  // The dialog's Print button: the pane may stop printing; otherwise values are taken from the
  // screen and child windows are put away before the dialog's own action runs.
  static OSStatus Control_DefaultPrintBtnHandler(EventHandlerCallRef call, EventRef event, void* panel);
  // Takes the panel's hook off the Print button again, for a pane that failed to initialize
  // after installing it: a pane that is not in the dialog must not decide whether it prints.
  void RemovePrintButtonHook();
  // Whether the last InitializeUserPane moved the definition's container into the dialog's pane.
  bool ContainerShown() const { return containerShown_; }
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
  // The bundle the panel was built with, or its parent pane's; before either, the bundle found by
  // its identifier. Controls and child windows take their texts and definitions from it.
  CFBundleRef GetBundle() const;
  std::int32_t GetControlCount() const { return std::int32_t(controls_.size()); }
  std::int32_t GetInstallableControlCount() const { return std::int32_t(installableControls_.size()); }
  std::int32_t GetChildWindowCount() const { return std::int32_t(childWindows_.size()); }

  // The ControlIDs of the secret rows of this panel's table, then of each child window's, in
  // that order: the pane's encode array.
  void GetScrambledControls(std::vector<ControlID>& ids) const;

 protected:
  const std::vector<CBaseControl*>& Controls() const { return controls_; }
  const std::vector<CPopupWindowInPanel*>& ChildWindows() const { return childWindows_; }
  // Creates one control per row of table, in row order, adds it to the panel and keeps it: rows
  // marked for it also join the panel's radio group, and each installable row becomes an
  // installable control. A panel has one table, which outlives it.
  void BuildControls(const ControlTable& table);
  // The control built from the row with that ControlID, as its row's class; null when there is
  // none or it is of another class. For a panel that talks to one of its controls.
  template <class C>
  C* BuiltControl(const ControlID& id) const {
    for (const auto& control : builtControls_)
      if (control->GetControlID() && *control->GetControlID() == id) return dynamic_cast<C*>(control.get());
    return nullptr;
  }
  // Null unless a row put a radio button into it.
  CRadioGroup* GetRadioGroup() const { return radioGroup_.get(); }
  // Takes the pane's description (the fields below).
  void Describe(const PaneDescription& description);

  // Set by InitializeUserPane, and by a child window's constructor.
  CFBundleRef bundle_ = nullptr;
  // The pane description, filled in by the derived panel's constructor.
  ControlID containerID_{};
  CFStringRef nibName_ = nullptr;
  CFStringRef windowName_ = nullptr;
  std::int16_t extraHeight_ = 0;

 private:
  const ControlTable* table_ = nullptr;
  std::vector<std::unique_ptr<CBaseControl>> builtControls_;
  std::unique_ptr<CRadioGroup> radioGroup_;
  std::vector<CBaseControl*> controls_;
  std::vector<CBaseControl*> installableControls_;
  std::vector<CPopupWindowInPanel*> childWindows_;
  CBasePrintPanel* parentPane_ = nullptr;
  CFRef<CFMutableStringRef> printerString_;
  std::int32_t callbackState_ = kPanelStateIdle;
  EventHandlerUPP printButtonHandlerProc_ = nullptr;
  EventHandlerRef printButtonHandler_ = nullptr;
  bool containerShown_ = false;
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
