// "ver." and the bundle's short version, so that a support call can tell which release prints:
// the version text of both panes.
#pragma once

#include "controls/StaticTextControl.h"

class CVersionText : public CStaticTextControl {
 public:
  using CStaticTextControl::CStaticTextControl;
  ~CVersionText() override;  // 32, 33

  // False without a bundle or a version; the definition's text then stays.
  bool InitializeTitle(CFBundleRef bundle) override;  // 61

  // The bundle's CFBundleShortVersionString, owned by the bundle; false when there is none.
  bool GetBundleShortVersionString(CFStringRef& version);
};
