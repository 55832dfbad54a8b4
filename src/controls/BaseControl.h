// The root of every control of the panes, as the panels drive it. A panel knows its controls only
// through these virtual operations; the concrete kinds override them. The slot order is fixed:
// every subclass keeps it and appends its own operations after the last slot.
#pragma once

#include <cups/ppd.h>

#include "bundle/CFBundle.h"
#include "core/CFArray.h"
#include "printing/PMPrinting.h"
#include "toolkit/Controls.h"

class CBasePrintPanel;

class CBaseControl {
 public:
  CBaseControl(const CBaseControl&) = delete;
  CBaseControl& operator=(const CBaseControl&) = delete;

  // Binding to the screen control of a window. A control list (constraint list) is a
  // null-terminated array of ControlID references; an encode array holds ControlID references.
  virtual bool InitializeCtrl(WindowRef window) = 0;                                             // 0
  virtual bool ReInitializeCtrl(WindowRef window) = 0;                                           // 1
  virtual bool SetValueToTicket(PMTicketRef ticket, bool locked, CFArrayRef encodeArray) = 0;    // 2
  virtual bool SetValueToTicketWithZWTEnc(PMTicketRef ticket, bool locked) = 0;                  // 3
  virtual bool SetValueToTicket(PMTicketRef ticket, bool locked) = 0;                            // 4
  virtual bool SetControlValueToUI() = 0;                                                        // 5
  virtual bool UIEventHandler() = 0;                                                             // 6
  virtual bool SimulationUIEventHandler() = 0;                                                   // 7
  virtual bool TerminateCtrl() = 0;                                                              // 8
  virtual bool SetControlValueToDefault() = 0;                                                   // 9
  virtual bool SetUIValueToIniData() = 0;                                                        // 10
  virtual bool SetUIValueToDefault() = 0;                                                        // 11
  virtual bool SetValueToPreference() = 0;                                                       // 12
  virtual bool GetValueToPreference() = 0;                                                       // 13
  virtual bool SetControlData(void* data) = 0;                                                   // 14
  virtual OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) = 0;       // 15
  virtual OSStatus Open(unsigned long flags) = 0;                                                // 16
  virtual OSStatus Close(unsigned long flags) = 0;                                               // 17
  virtual OSStatus DoControlConstrain() = 0;                                                     // 18
  virtual OSStatus DoControlHideConstrain() = 0;                                                 // 19
  virtual OSStatus DoControlUpdateConstrain() = 0;                                               // 20
  virtual OSStatus DoSelfUpdate() = 0;                                                           // 21
  virtual OSStatus HideControlConstrains() = 0;                                                  // 22
  virtual OSStatus ShowControlConstrains() = 0;                                                  // 23
  virtual OSStatus ResetStatus() = 0;                                                            // 24
  virtual bool SetExternalValueToUI(const void* block, std::int32_t size) = 0;                         // 25
  virtual bool SetDefaultValueToUI() = 0;                                                        // 26
  virtual bool GetValueToPreset() = 0;                                                           // 27
  virtual bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                              ppd_file_t* ppd) = 0;                                              // 28
  virtual bool EmbedUserControl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                                ppd_file_t* ppd) = 0;                                            // 29
  virtual OSStatus ConstrainPanelControlFromPPD(ppd_file_t* ppd) = 0;                            // 30
  virtual OSStatus UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) = 0;                      // 31
  virtual ~CBaseControl() = default;                                                             // 32, 33
  virtual OSStatus EnableControlConstrains(const ControlID* const* list) = 0;                    // 34
  virtual OSStatus DisableControlConstrains(const ControlID* const* list) = 0;                   // 35
  virtual OSStatus ShowControlConstrains(const ControlID* const* list) = 0;                      // 36
  virtual OSStatus HideControlConstrains(const ControlID* const* list) = 0;                      // 37
  virtual const void* GetDefaultDataBlk() = 0;                                                   // 38
  virtual std::int32_t GetDefaultDataSize() = 0;                                                       // 39
  virtual const void* GetIniDataBlk() = 0;                                                       // 40
  virtual std::int32_t GetIniDataSize() = 0;                                                           // 41
  virtual std::int32_t GetDataBlkSize() = 0;                                                           // 42
  virtual void Enable() = 0;                                                                     // 43
  virtual void Disable() = 0;                                                                    // 44
  virtual void Show() = 0;                                                                       // 45
  virtual void Hide() = 0;                                                                       // 46
  virtual bool ConvertToTickectData(char* buffer) = 0;                                           // 47
  virtual bool ConvertFromPreferenceString(const char* text) = 0;                                // 48
  virtual bool ConvertToPreferenceString(char* buffer) = 0;                                      // 49
  virtual OSStatus Update() = 0;                                                                 // 50
  virtual OSStatus DisableControlConstrains() = 0;                                               // 51
  virtual OSStatus EnableControlConstrains() = 0;                                                // 52
  virtual std::int32_t GetCurrentControlArrayNumber() = 0;                                             // 53
  virtual void* GetValueFromUI() = 0;                                                            // 54
  virtual void* GetValueFromControl() = 0;                                                       // 55
  virtual bool SetValueFromUIToControl() = 0;                                                    // 56
  virtual bool InvalidateData() = 0;                                                             // 57
  virtual bool PreInvalidateData() = 0;                                                          // 58
  virtual void PPDCtrlShow() = 0;                                                                // 59
  virtual void PPDCtrlHide() = 0;                                                                // 60

  // Set by the panel that adds the control; the control finds its neighbours and the printer
  // string through it.
  void SetOwnerPanel(CBasePrintPanel* panel) { ownerPanel_ = panel; }
  CBasePrintPanel* GetOwnerPanel() const { return ownerPanel_; }
  // Null for controls without a screen control (radio group, installable option).
  const ControlID* GetControlID() const { return controlID_; }
  // The bound screen control, or null before binding and after its window went.
  ControlRef GetControlRef() const { return controlRef_; }
  // The window that held the screen control is gone; later passes keep to the stored values.
  void ForgetControlRef() { controlRef_ = nullptr; }

 protected:
  explicit CBaseControl(const ControlID* controlID) : controlID_(controlID) {}

  CBasePrintPanel* ownerPanel_ = nullptr;
  const ControlID* controlID_ = nullptr;
  ControlRef controlRef_ = nullptr;
};
