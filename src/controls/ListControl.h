// A popup list: its value is the 1-based number of the item shown, its menu comes from the
// localized texts of the record's keys, and each item has its own constraint lists (index: item
// number - 1).
#pragma once

#include "controls/BaseControl.h"

// The pointers from GetDefaultDataBlk and GetIniDataBlk lead straight into the record given to the
// constructor, so that record must outlive the control and whoever still uses those blocks.
class CListControl : public CBaseControl {
 public:
  // iniData may be null: the menu is then left alone, and the default and initial blocks are null
  // with size 0.
  CListControl(const ControlID* controlID, const ListPopupIniData* iniData, const ConstrainInfo* constrainInfo,
               const ControlAccessInfo* accessInfo);
  // clang-format off
  ~CListControl() override;                                                                   // 32, 33

  using CBaseControl::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override;                                           // 1
  bool SetControlValueToUI() override;                                                        // 5
  OSStatus DoControlConstrain() override;                                                     // 18
  OSStatus DoControlHideConstrain() override;                                                 // 19
  OSStatus DoControlUpdateConstrain() override;                                               // 20
  // The size is ignored; the block is read as a choice value whatever its stated length.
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
  // Answers -1 without a screen control; otherwise the position comes from what the screen shows
  // now, not from the stored value.
  std::int32_t GetCurrentControlArrayNumber() override;                                       // 53
  void* GetValueFromUI() override;                                                            // 54
  // Hands out the control's own buffer, not a copy, so it must not be freed, and writing through
  // it changes the stored choice.
  void* GetValueFromControl() override;                                                       // 55
  bool SetValueFromUIToControl() override;                                                    // 56

  // Replaces the menu's items with the localized texts of the record's keys.
  virtual bool InitializeMenu(CFBundleRef bundle);                                            // 61
  // First setup calls this form, which by default drops all but the bundle and forwards to the one
  // above. ReInitializeCtrl calls the one-argument form directly, so an override that builds its
  // menu from the PPD is bypassed there.
  virtual bool InitializeMenu(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                              ppd_file_t* ppd);                                               // 62
  // clang-format on

 protected:
  // Not owned. Its menuKeys array must end with a null entry, because both the menu filling and
  // the counting of items stop there.
  const ListPopupIniData* iniData_;
};
