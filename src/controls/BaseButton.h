// The root of the push buttons. The pane classes give each button its action by overriding
// UIEventHandler; the base one runs the passes, which do nothing without constraint records.
#pragma once

#include "controls/BaseControl.h"

class CBaseButton : public CBaseControl {
 public:
  CBaseButton();
  explicit CBaseButton(const ControlID* controlID);
  // clang-format off
  ~CBaseButton() override;                                                                    // 32, 33

  virtual bool SimulateUIEventHandler();                                                      // 61
  // clang-format on
};
