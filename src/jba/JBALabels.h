// The job-accounting pane's and windows' fixed texts: the labels beside its popups and fields, and
// the version text. Each takes its text from the bundle's localized strings when it is bound.
#pragma once

#include "controls/StaticTextControl.h"
#include "controls/TextEditControl.h"

// A label drawn by a text control of the definition; its text is set, never read back.
class CJBAStaticTextEditControl : public CTextEditControl {
 public:
  // Keeps its own copy of titleKey (may be null).
  CJBAStaticTextEditControl(const ControlID* controlID, const TextEditIniData* iniData,
                            const ConstrainInfo* constrainInfo, const TextEditFilterData* filterData,
                            const ControlAccessInfo* accessInfo, CFStringRef titleKey);
  ~CJBAStaticTextEditControl() override;                                                      // 32, 33

  using CTextEditControl::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override;                                           // 1
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override;                                              // 28

  // True without a bundle, and when the key has no text (the definition's text stays); false
  // without a key.
  bool InitializeTitle(CFBundleRef bundle);

 private:
  CFRef<CFStringRef> titleKey_;
};

// "ver." and the bundle's short version, so that a support call can tell which release prints.
class CJBAVerStringSText : public CStaticTextControl {
 public:
  using CStaticTextControl::CStaticTextControl;
  ~CJBAVerStringSText() override;                                                             // 32, 33

  // False without a bundle or a version; the definition's text then stays.
  bool InitializeTitle(CFBundleRef bundle) override;                                          // 61

  // The bundle's CFBundleShortVersionString, owned by the bundle; false when there is none.
  bool GetBundleShortVersionString(CFStringRef& version);
};
