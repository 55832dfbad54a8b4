// The root of every control of the panes, as the panels drive it. A panel knows its controls only
// through these virtual operations; the concrete kinds override them. The slot order is fixed:
// every subclass keeps it and appends its own operations after the last slot.
//
// A control keeps its value twice: the stored value, which goes to the preferences and the ticket
// and is what the screen shows, and the UI value, last read from the screen (-1 for a choice
// control before its first showing, so that showing counts as a change). Other controls disable
// and hide it by counted requests, so several of them can act on it without knowing of each
// other.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "bundle/CFBundle.h"
#include "controls/ControlRecords.h"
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
  // clang-format off
  virtual bool InitializeCtrl(WindowRef window);                                             // 0
  virtual bool ReInitializeCtrl(WindowRef window);                                           // 1
  // Controls whose ControlID the encode array names write scrambled, the others plain.
  virtual bool SetValueToTicket(PMTicketRef ticket, bool locked, CFArrayRef encodeArray);    // 2
  virtual bool SetValueToTicketWithZWTEnc(PMTicketRef ticket, bool locked);                  // 3
  virtual bool SetValueToTicket(PMTicketRef ticket, bool locked);                            // 4
  virtual bool SetControlValueToUI();                                                        // 5
  // The user changed the control (6) or code set its value (7): the update, self-update, hide
  // and disable passes, in that order.
  virtual bool UIEventHandler();                                                             // 6
  virtual bool SimulationUIEventHandler();                                                   // 7
  virtual bool TerminateCtrl();                                                              // 8
  virtual bool SetControlValueToDefault();                                                   // 9
  virtual bool SetUIValueToIniData();                                                        // 10
  virtual bool SetUIValueToDefault();                                                        // 11
  virtual bool SetValueToPreference();                                                       // 12
  // False when nothing usable is stored; the panel then gives the control its default.
  virtual bool GetValueToPreference();                                                       // 13
  virtual bool SetControlData(void* data);                                                   // 14
  virtual OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values);       // 15
  virtual OSStatus Open(unsigned long flags);                                                // 16
  virtual OSStatus Close(unsigned long flags);                                               // 17
  virtual OSStatus DoControlConstrain();                                                     // 18
  virtual OSStatus DoControlHideConstrain();                                                 // 19
  virtual OSStatus DoControlUpdateConstrain();                                               // 20
  virtual OSStatus DoSelfUpdate();                                                           // 21
  virtual OSStatus HideControlConstrains();                                                  // 22
  virtual OSStatus ShowControlConstrains();                                                  // 23
  // Both counts back to 0 and the screen control active; visibility is left as it is.
  virtual OSStatus ResetStatus();                                                            // 24
  virtual bool SetExternalValueToUI(const void* block, std::int32_t size);                   // 25
  virtual bool SetDefaultValueToUI();                                                        // 26
  virtual bool GetValueToPreset();                                                           // 27
  virtual bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                              ppd_file_t* ppd);                                              // 28
  virtual bool EmbedUserControl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                                ppd_file_t* ppd);                                            // 29
  virtual OSStatus ConstrainPanelControlFromPPD(ppd_file_t* ppd);                            // 30
  virtual OSStatus UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd);                      // 31
  virtual ~CBaseControl();                                                                   // 32, 33
  // The list operations: each control of the list that the owner panel can find gets one
  // request. A null list, and an ID found nowhere, do nothing.
  virtual OSStatus EnableControlConstrains(ConstraintList list);                             // 34
  virtual OSStatus DisableControlConstrains(ConstraintList list);                            // 35
  virtual OSStatus ShowControlConstrains(ConstraintList list);                               // 36
  virtual OSStatus HideControlConstrains(ConstraintList list);                               // 37
  virtual const void* GetDefaultDataBlk();                                                   // 38
  virtual std::int32_t GetDefaultDataSize();                                                 // 39
  virtual const void* GetIniDataBlk();                                                       // 40
  virtual std::int32_t GetIniDataSize();                                                     // 41
  virtual std::int32_t GetDataBlkSize();                                                     // 42
  // Counted, and not clamped: an Enable on a count of 0 leaves -1, which the next Disable only
  // brings back to 0.
  virtual void Enable();                                                                     // 43
  virtual void Disable();                                                                    // 44
  virtual void Show();                                                                       // 45
  virtual void Hide();                                                                       // 46
  // buffer holds 256 bytes.
  virtual bool ConvertToTickectData(char* buffer);                                           // 47
  virtual bool ConvertFromPreferenceString(const char* text);                                // 48
  // buffer holds 255 bytes.
  virtual bool ConvertToPreferenceString(char* buffer);                                      // 49
  // Another control's update pass names this one.
  virtual OSStatus Update();                                                                 // 50
  virtual OSStatus DisableControlConstrains();                                               // 51
  virtual OSStatus EnableControlConstrains();                                                // 52
  // The constraint-table index of the value the screen shows.
  virtual std::int32_t GetCurrentControlArrayNumber();                                       // 53
  virtual void* GetValueFromUI();                                                            // 54
  virtual void* GetValueFromControl();                                                       // 55
  virtual bool SetValueFromUIToControl();                                                    // 56
  virtual bool InvalidateData();                                                             // 57
  virtual bool PreInvalidateData();                                                          // 58
  // Direct, outside the hide count.
  virtual void PPDCtrlShow();                                                                // 59
  virtual void PPDCtrlHide();                                                                // 60
  // clang-format on

  // The decimal digits of value (0 and up) right-aligned in buffer, its NUL at buffer[size - 1];
  // answers the first digit.
  static char* itoa(std::int32_t value, char* buffer, std::int32_t size);
  // Undoes the ticket escaping in place: "/97/44/98" becomes "a,b". A text that does not begin
  // with "/" stays; nothing at or past size is read or written.
  static void numstrtochar(char* text, std::int32_t size);

  // Set by the panel that adds the control; the control finds its neighbours and the printer
  // string through it.
  void SetOwnerPanel(CBasePrintPanel* panel) { ownerPanel_ = panel; }
  CBasePrintPanel* GetOwnerPanel() const { return ownerPanel_; }
  // The owner panel's bundle; a control not yet added to a panel takes the bundle found by its
  // identifier.
  CFBundleRef GetBundle() const;
  // Null for controls without a screen control (radio group, installable option).
  const ControlID* GetControlID() const { return controlID_; }
  // The bound screen control, or null before binding and after its window went.
  ControlRef GetControlRef() const { return controlRef_; }
  // The window that held the screen control is gone; later passes keep to the stored values.
  void ForgetControlRef() { controlRef_ = nullptr; }
  std::int32_t GetDisableCount() const { return disableCount_; }
  std::int32_t GetHideCount() const { return hideCount_; }
  const ConstrainInfo* GetConstrainInfo() const { return constrainInfo_; }
  const ControlAccessInfo* GetAccessInfo() const { return accessInfo_; }
  // A secret value (a password) is remembered in the credential store instead of the preference
  // files and shown masked in the summary; its row says so (ControlTable.h), which also puts it
  // into the pane's encode array.
  void KeepSecret() { secret_ = true; }
  bool IsSecret() const { return secret_; }
  // What the stores hold for the control now, as GetValueToPreference reads it: null when they
  // hold nothing, or the control keeps nothing or has no owner panel yet. The caller releases it.
  CFTypeRef CopyRememberedValue() const;
  // A read of the stores made earlier (null: they held nothing), which the next
  // GetValueToPreference takes instead of reading them then, so that a panel binding its controls
  // late gives them the values of the moment it was asked to read them. Dropped unused by
  // DropRememberedValue.
  void HoldRememberedValue(CFRef<CFTypeRef> value) { heldValue_ = std::move(value); }
  void DropRememberedValue() { heldValue_.reset(); }

 protected:
  explicit CBaseControl(const ControlID* controlID, const ConstrainInfo* constrainInfo = nullptr,
                        const ControlAccessInfo* accessInfo = nullptr);

  // Copies size bytes of block into buffer (one of the value buffers); nothing without the stored
  // value, the buffer or the block.
  void CopyValueBlock(unsigned char* buffer, const void* block, std::int32_t size);
  // The value buffers, zero-filled; replaces any there were.
  void AllocateValueBuffers(std::size_t size);
  bool HasValueBuffers() const { return value_ && uiValue_; }
  // Looks the screen control up in window; false, and no screen control, when it is not there.
  bool FindScreenControl(WindowRef window);
  // The control with that ID in the owner panel, its installable controls or its child windows.
  CBaseControl* FindPanelControl(const ControlID* id) const;
  // The entry of table at index, or null when the table is missing or the index negative.
  static ConstraintList TableEntry(ConstraintTable table, std::int32_t index);
  // The four passes of UIEventHandler and SimulationUIEventHandler.
  void RunConstraintPasses();
  // The passes of the choice kinds (popup, check box, radio button), which act only when the
  // screen value differs from the UI value; index maps a value to its place in the tables
  // (ItemIndex, SwitchIndex). The update pass is the base one. The hide pass hides the new value's
  // list and shows the old one's. The disable pass of a popup releases the old value's list,
  // takes the new value as its UI value and then applies the new list; that of a check box or
  // radio button applies the new list before it releases the old, and its UI value follows later,
  // from GetValueFromUI.
  enum class DisableOrder { kReleaseFirst, kApplyFirst };
  OSStatus ChoiceUpdatePass();
  OSStatus ChoiceHidePass(std::int32_t (*index)(std::int32_t value));
  OSStatus ChoiceDisablePass(std::int32_t (*index)(std::int32_t value), DisableOrder order);

  CBasePrintPanel* ownerPanel_ = nullptr;
  const ControlID* controlID_ = nullptr;
  std::int32_t disableCount_ = 0;
  std::int32_t hideCount_ = 0;
  // The size of the value, in the control's own unit: 4 bytes for the choice controls, set once;
  // a text field's length in the printer's count (TextEditControl.h says where it is written).
  std::int32_t dataSize_ = 0;
  std::unique_ptr<unsigned char[]> value_;
  std::unique_ptr<unsigned char[]> uiValue_;
  const ConstrainInfo* constrainInfo_ = nullptr;
  const ControlAccessInfo* accessInfo_ = nullptr;
  ControlRef controlRef_ = nullptr;
  bool secret_ = false;

 private:
  std::optional<CFRef<CFTypeRef>> heldValue_;
};
