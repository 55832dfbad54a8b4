// A control whose title is the localized text of its title key, set when the control is bound and
// again whenever its window is rebuilt: the panes' titled buttons and group boxes. The key is a
// constant that outlives the control; it is held, not copied. Base is the class the pane's class
// derives from (CBaseButton, CBaseControl); the slots stay those of Base.
#pragma once

#include "controls/BaseControl.h"
#include "controls/ChoiceValue.h"

template <class Base>
class CTitledControl : public Base {
 public:
  CTitledControl() : Base(nullptr) {}
  CTitledControl(const ControlID* controlID, CFStringRef titleKey) : Base(controlID), titleKey_(titleKey) {}

  using Base::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override {  // 1
    if (!CBaseControl::ReInitializeCtrl(window)) return false;
    return InitializeTitle();
  }
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override {  // 28
    if (!CBaseControl::InitializeCtrl(window, paneControl, bundle, ppd)) return false;
    return InitializeTitle();
  }

  // The title key's text from the owner's bundle becomes the title; false without a key or a text.
  bool InitializeTitle() {
    return ShowLocalizedTitle(this->GetBundle(), titleKey_, this->controlRef_) == TitleShown::kShown;
  }

 private:
  CFStringRef titleKey_ = nullptr;
};
