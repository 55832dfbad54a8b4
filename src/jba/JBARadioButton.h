// The job-accounting radio buttons: a change is refused while a field of the button's validate
// list holds a text it would reject, and the button that is on reports itself under its group's
// common summary heading.
#pragma once

#include "controls/RadioButton.h"

class CJBAWndRadioButton : public CRadioButton {
 public:
  // validateList (null-terminated, may be null) is held by reference.
  CJBAWndRadioButton(const ControlID* controlID, const RadioButtonIniData* iniData, const ConstrainInfo* constrainInfo,
                     const ControlAccessInfo* accessInfo, const ControlID* const* validateList);
  ~CJBAWndRadioButton() override;  // 32, 33

  // A refused change puts the button back; no constraint pass runs.
  bool UIEventHandler() override;  // 6
  // Heading: the record's summary key; value: the button's title key.
  OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;  // 15

  // Each field of the validate list checks its text; false at the first that refuses.
  virtual bool ValidateConstrains();  // 66
  virtual bool ToGetSummaryText();    // 67

 private:
  const ControlID* const* validateList_;
};
