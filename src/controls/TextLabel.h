// A label drawn by a text control of the definition, its text the localized text of its title
// key, set when the label is bound and whenever its window is rebuilt; it is never read back.
// The labels of both panes.
#pragma once

#include "controls/TextEditControl.h"

class CTextLabel : public CTextEditControl {
 public:
  // Keeps its own copy of titleKey (may be null).
  CTextLabel(const ControlID* controlID, const TextEditIniData* iniData, const ConstrainInfo* constrainInfo,
             const TextEditFilterData* filterData, const ControlAccessInfo* accessInfo, CFStringRef titleKey);
  ~CTextLabel() override;  // 32, 33

  using CTextEditControl::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override;  // 1
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override;  // 28

  // True without a bundle, and when the key has no text (the definition's text stays); false
  // without a key.
  virtual bool InitializeTitle(CFBundleRef bundle);  // 63

 private:
  CFRef<CFStringRef> titleKey_;
};
