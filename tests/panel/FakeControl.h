// A control that records every operation a panel calls on it, in one log shared by all controls
// of a test, as "name.Operation". Answers can be set per operation. Like a real control, it binds
// to the screen control with its ControlID in the window it is initialized with.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "controls/BaseControl.h"

// Overloads that share a C++ name are logged under different names, for example SetValueToTicket2
// and SetValueToTicket3 for the two and three argument forms. A test has to use the logged name
// both when it reads the log and when it sets an answer.
class FakeControl : public CBaseControl {
 public:
  // The log is borrowed and has to outlive the control. It must not be null, since Note writes
  // through it unchecked; a null id is tolerated and leaves the control unbound.
  FakeControl(std::string name, const ControlID* id, std::vector<std::string>* log)
      : CBaseControl(id), name_(std::move(name)), log_(log) {}

  // Answers of the operations that return something: bool operations answer true unless set.
  std::map<std::string, bool> answers;
  // Handed back unchanged by GetValueFromUI; the fake does not own what it points to.
  void* valueFromUI = nullptr;
  // Sets the screen control directly, without a window. A later ReInitializeCtrl or four argument
  // InitializeCtrl replaces it, because BindIn clears the reference first.
  void Bind(ControlRef control) { controlRef_ = control; }
  // The window last passed to the four argument InitializeCtrl. The one argument form and
  // ReInitializeCtrl leave it alone.
  WindowRef initializedWith = nullptr;

// The signature may contain commas because they stand inside its parentheses, so the preprocessor
// still sees one argument. The name is passed separately since it becomes the logged text and must
// differ between overloads.
#define FAKE_BOOL(signature, name) \
  bool signature override { return Note(#name); }
// Status operations return 0 whatever is in answers; an entry there only affects operations that
// return Note's result.
#define FAKE_STATUS(signature, name) \
  OSStatus signature override {      \
    Note(#name);                     \
    return 0;                        \
  }
#define FAKE_VOID(signature, name) \
  void signature override { Note(#name); }

  // This overload only logs. It neither binds the screen control nor sets initializedWith, unlike
  // the four argument form.
  FAKE_BOOL(InitializeCtrl(WindowRef), InitializeCtrl)
  bool ReInitializeCtrl(WindowRef window) override {
    // Binding comes before the answer is looked up, so the control is bound even when a test makes
    // this operation answer false.
    BindIn(window);
    return Note("ReInitializeCtrl");
  }
  FAKE_BOOL(SetValueToTicket(PMTicketRef, bool, CFArrayRef), SetValueToTicket3)
  FAKE_BOOL(SetValueToTicketWithZWTEnc(PMTicketRef, bool), SetValueToTicketWithZWTEnc)
  FAKE_BOOL(SetValueToTicket(PMTicketRef, bool), SetValueToTicket2)
  FAKE_BOOL(SetControlValueToUI(), SetControlValueToUI)
  FAKE_BOOL(UIEventHandler(), UIEventHandler)
  FAKE_BOOL(SimulationUIEventHandler(), SimulationUIEventHandler)
  FAKE_BOOL(TerminateCtrl(), TerminateCtrl)
  FAKE_BOOL(SetControlValueToDefault(), SetControlValueToDefault)
  FAKE_BOOL(SetUIValueToIniData(), SetUIValueToIniData)
  FAKE_BOOL(SetUIValueToDefault(), SetUIValueToDefault)
  FAKE_BOOL(SetValueToPreference(), SetValueToPreference)
  FAKE_BOOL(GetValueToPreference(), GetValueToPreference)
  FAKE_BOOL(SetControlData(void*), SetControlData)
  FAKE_STATUS(GetSummaryText(CFMutableArrayRef, CFMutableArrayRef), GetSummaryText)
  FAKE_STATUS(Open(unsigned long), Open)
  FAKE_STATUS(Close(unsigned long), Close)
  FAKE_STATUS(DoControlConstrain(), DoControlConstrain)
  FAKE_STATUS(DoControlHideConstrain(), DoControlHideConstrain)
  FAKE_STATUS(DoControlUpdateConstrain(), DoControlUpdateConstrain)
  FAKE_STATUS(DoSelfUpdate(), DoSelfUpdate)
  FAKE_STATUS(HideControlConstrains(), HideControlConstrains)
  FAKE_STATUS(ShowControlConstrains(), ShowControlConstrains)
  FAKE_STATUS(ResetStatus(), ResetStatus)
  FAKE_BOOL(SetExternalValueToUI(const void*, std::int32_t), SetExternalValueToUI)
  FAKE_BOOL(SetDefaultValueToUI(), SetDefaultValueToUI)
  FAKE_BOOL(GetValueToPreset(), GetValueToPreset)
  bool InitializeCtrl(WindowRef window, ControlRef, CFBundleRef, ppd_file_t*) override {
    initializedWith = window;
    BindIn(window);
    return Note("InitializeCtrl4");
  }
  FAKE_BOOL(EmbedUserControl(WindowRef, ControlRef, CFBundleRef, ppd_file_t*), EmbedUserControl)
  FAKE_STATUS(ConstrainPanelControlFromPPD(ppd_file_t*), ConstrainPanelControlFromPPD)
  FAKE_STATUS(UpdateConflictsPanelControlFromPPD(ppd_file_t*), UpdateConflictsPanelControlFromPPD)
  FAKE_STATUS(EnableControlConstrains(const ControlID* const*), EnableControlConstrainsList)
  FAKE_STATUS(DisableControlConstrains(const ControlID* const*), DisableControlConstrainsList)
  FAKE_STATUS(ShowControlConstrains(const ControlID* const*), ShowControlConstrainsList)
  FAKE_STATUS(HideControlConstrains(const ControlID* const*), HideControlConstrainsList)
  const void* GetDefaultDataBlk() override { return nullptr; }
  // The sizes are 0 to agree with the null data blocks, and these getters leave no trace in the
  // log.
  std::int32_t GetDefaultDataSize() override { return 0; }
  const void* GetIniDataBlk() override { return nullptr; }
  std::int32_t GetIniDataSize() override { return 0; }
  std::int32_t GetDataBlkSize() override { return 0; }
  FAKE_VOID(Enable(), Enable)
  FAKE_VOID(Disable(), Disable)
  FAKE_VOID(Show(), Show)
  FAKE_VOID(Hide(), Hide)
  FAKE_BOOL(ConvertToTickectData(char*), ConvertToTickectData)
  FAKE_BOOL(ConvertFromPreferenceString(const char*), ConvertFromPreferenceString)
  FAKE_BOOL(ConvertToPreferenceString(char*), ConvertToPreferenceString)
  FAKE_STATUS(Update(), Update)
  FAKE_STATUS(DisableControlConstrains(), DisableControlConstrains)
  FAKE_STATUS(EnableControlConstrains(), EnableControlConstrains)
  std::int32_t GetCurrentControlArrayNumber() override { return 0; }
  // The bool from Note is dropped here, so the result is set through valueFromUI and not through
  // answers.
  void* GetValueFromUI() override {
    Note("GetValueFromUI");
    return valueFromUI;
  }
  void* GetValueFromControl() override { return nullptr; }
  FAKE_BOOL(SetValueFromUIToControl(), SetValueFromUIToControl)
  FAKE_BOOL(InvalidateData(), InvalidateData)
  FAKE_BOOL(PreInvalidateData(), PreInvalidateData)
  FAKE_VOID(PPDCtrlShow(), PPDCtrlShow)
  FAKE_VOID(PPDCtrlHide(), PPDCtrlHide)

#undef FAKE_BOOL
#undef FAKE_STATUS
#undef FAKE_VOID

 private:
  void BindIn(WindowRef window) {
    // Cleared first so that a null window or a null ID leaves the control unbound instead of tied
    // to the control of an earlier window.
    controlRef_ = nullptr;
    if (window && controlID_) GetControlByID(window, controlID_, &controlRef_);
  }
  // Logs before looking up the answer, so refused calls are recorded too. For a control named "a",
  // Note("Show") appends "a.Show", while the key in answers is just "Show".
  bool Note(const char* operation) {
    log_->push_back(name_ + "." + operation);
    // Uses find because operator[] would insert a false entry for an unknown operation and turn
    // the default answer of true into false.
    auto answer = answers.find(operation);
    return answer == answers.end() || answer->second;
  }

  std::string name_;
  std::vector<std::string>* log_;
};
