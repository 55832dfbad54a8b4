// Radio buttons and the group that makes them exclusive. The screen buttons are independent
// toolkit controls; exclusivity comes from the group's current index and the buttons' update
// lists, which name their partners: when a button becomes the current one, its update pass asks
// each partner to Update(), and a partner that is on but not current turns itself off and
// applies its "off" constraints.
#pragma once

#include <vector>

#include "controls/BaseControl.h"

class CRadioGroup;

class CRadioButton : public CBaseControl {
 public:
  CRadioButton(const ControlID* controlID, const RadioButtonIniData* iniData, const ConstrainInfo* constrainInfo,
               const ControlAccessInfo* accessInfo);
  // clang-format off
  ~CRadioButton() override;                                                                   // 32, 33

  using CBaseControl::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override;                                           // 1
  // A button stored on becomes the group's current one before it is shown.
  bool SetControlValueToUI() override;                                                        // 5
  // The user selected the button: it becomes current, the passes run, the group reads back.
  bool UIEventHandler() override;                                                             // 6
  // A group without a current button takes its first one.
  bool SimulationUIEventHandler() override;                                                   // 7
  OSStatus DoControlConstrain() override;                                                     // 18
  OSStatus DoControlHideConstrain() override;                                                 // 19
  OSStatus DoControlUpdateConstrain() override;                                               // 20
  bool SetExternalValueToUI(const void* block, std::int32_t size) override;                   // 25
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override;                                              // 28
  const void* GetDefaultDataBlk() override;                                                   // 38
  std::int32_t GetDefaultDataSize() override;                                                 // 39
  const void* GetIniDataBlk() override;                                                       // 40
  std::int32_t GetIniDataSize() override;                                                     // 41
  bool ConvertToTickectData(char* buffer) override;                                           // 47
  bool ConvertFromPreferenceString(const char* text) override;                                // 48
  bool ConvertToPreferenceString(char* buffer) override;                                      // 49
  // A partner became current: a button that is on and is not the current one turns off.
  OSStatus Update() override;                                                                 // 50
  void* GetValueFromUI() override;                                                            // 54
  void* GetValueFromControl() override;                                                       // 55
  bool SetValueFromUIToControl() override;                                                    // 56

  virtual bool InitializeTitle(CFBundleRef bundle);                                           // 61
  virtual std::int32_t GetCtrlDataSize();                                                     // 62
  virtual void SetGrpcurRadio();                                                              // 63
  // This button's position in its group, by ControlID; -1 without a group or when not there.
  virtual std::int32_t GetRadioIndex();                                                       // 64
  virtual bool InitializeTitle(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                               ppd_file_t* ppd);                                              // 65
  // clang-format on

  // Set by the group that takes the button.
  void SetGroup(CRadioGroup* group) { group_ = group; }
  CRadioGroup* GetGroup() const { return group_; }

 protected:
  CRadioGroup* group_ = nullptr;
  const RadioButtonIniData* iniData_;
};

// Not one of a panel's controls: the pane creates it, adds its buttons and deletes it. It holds
// the buttons by reference only.
class CRadioGroup : public CBaseControl {
 public:
  CRadioGroup();
  // clang-format off
  ~CRadioGroup() override;                                                                    // 32, 33

  // Every button's UI value follows its screen control; null, so a panel copies nothing for the
  // group itself.
  void* GetValueFromUI() override;                                                            // 54

  // Takes the button into the group and answers its position.
  virtual std::int32_t RunTimeAddNewControl(CRadioButton* button);                            // 61
  // -1 until a button has become current; never reset to -1.
  virtual std::int32_t GetcurRadio();                                                         // 62
  // Ignores an index outside the group.
  virtual void SetcurRadio(std::int32_t index);                                               // 63
  // clang-format on

  std::int32_t GetCount() const { return count_; }
  CRadioButton* GetRadioButton(std::int32_t index) const;

 private:
  std::vector<CRadioButton*> buttons_;
  std::int32_t count_ = 0;
  std::int32_t current_ = -1;
};
