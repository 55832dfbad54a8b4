// A label whose text is the localized text of its title key. It has no value buffers.
#pragma once

#include "controls/BaseControl.h"

class CStaticTextControl : public CBaseControl {
 public:
  // Keeps its own copy of titleKey (may be null).
  CStaticTextControl(const ControlID* controlID, const TextEditIniData* iniData, const ConstrainInfo* constrainInfo,
                     const TextEditFilterData* filterData, const ControlAccessInfo* accessInfo, CFStringRef titleKey);
  // clang-format off
  ~CStaticTextControl() override;                                                             // 32, 33

  using CBaseControl::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override;                                           // 1
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override;                                              // 28

  // True without a bundle; false without a title key.
  virtual bool InitializeTitle(CFBundleRef bundle);                                           // 61
  // clang-format on

 protected:
  const TextEditIniData* iniData_;
  const TextEditFilterData* filterData_;
  CFRef<CFStringRef> titleKey_;
};
