// A check box: 0 off, 1 on, with a constraint list for each state and its title from a
// localized key.
#pragma once

#include "controls/BaseControl.h"

class CCheckBoxControl : public CBaseControl {
 public:
  CCheckBoxControl(const ControlID* controlID, const CheckBoxIniData* iniData, const ConstrainInfo* constrainInfo,
                   const ControlAccessInfo* accessInfo);
  // clang-format off
  ~CCheckBoxControl() override;                                                               // 32, 33

  using CBaseControl::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override;                                           // 1
  bool SetControlValueToUI() override;                                                        // 5
  // The passes, then the UI value follows the screen.
  bool SimulationUIEventHandler() override;                                                   // 7
  OSStatus DoControlConstrain() override;                                                     // 18
  OSStatus DoControlHideConstrain() override;                                                 // 19
  OSStatus DoControlUpdateConstrain() override;                                               // 20
  // Sets the box even while it is inactive, and then answers false.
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
  void* GetValueFromUI() override;                                                            // 54
  void* GetValueFromControl() override;                                                       // 55
  bool SetValueFromUIToControl() override;                                                    // 56

  // False for a record without a title key, which leaves the control without value buffers.
  virtual bool ReInitializeTitle(CFBundleRef bundle);                                         // 61
  virtual bool InitializeTitle(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                               ppd_file_t* ppd);                                              // 62
  // clang-format on

 protected:
  const CheckBoxIniData* iniData_;
};
