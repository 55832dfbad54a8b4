// The pane's fixed texts: the group box's title, the labels beside its fields and popups, and the
// version text. Each takes its text from the bundle's localized strings when the pane is built.
#pragma once

#include "controls/BaseControl.h"
#include "controls/StaticTextControl.h"
#include "controls/TextEditControl.h"
#include "controls/TitledControl.h"

class CGroupBoxCtrl : public CTitledControl<CBaseControl> {
 public:
  using CTitledControl::CTitledControl;
  ~CGroupBoxCtrl() override;  // 32, 33
};

// A label drawn by a text control of the definition; its text is set, never read back.
class CPTStaticTextEditControl : public CTextEditControl {
 public:
  // Keeps its own copy of titleKey (may be null).
  CPTStaticTextEditControl(const ControlID* controlID, const TextEditIniData* iniData,
                           const ConstrainInfo* constrainInfo, const TextEditFilterData* filterData,
                           const ControlAccessInfo* accessInfo, CFStringRef titleKey);
  ~CPTStaticTextEditControl() override;                                                       // 32, 33

  using CTextEditControl::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override;                                           // 1
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override;                                              // 28

  // True without a bundle, and when the key has no text (the definition's text stays); false
  // without a key.
  virtual bool InitializeTitle(CFBundleRef bundle);                                           // 63

 private:
  CFRef<CFStringRef> titleKey_;
};

// "ver." and the bundle's short version, so that a support call can tell which release prints.
class CPTVerStringSText : public CStaticTextControl {
 public:
  using CStaticTextControl::CStaticTextControl;
  ~CPTVerStringSText() override;                                                              // 32, 33

  // False without a bundle or a version; the definition's text then stays.
  bool InitializeTitle(CFBundleRef bundle) override;                                          // 61

  // The bundle's CFBundleShortVersionString, owned by the bundle; false when there is none.
  bool GetBundleShortVersionString(CFStringRef& version);
};
