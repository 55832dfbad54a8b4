// The pane's fixed texts: the group box's title, the labels beside its fields and popups, and the
// version text. Each takes its text from the bundle's localized strings when the pane is built.
#pragma once

#include "controls/BaseControl.h"
#include "controls/StaticTextControl.h"
#include "controls/TextLabel.h"
#include "controls/TitledControl.h"
#include "controls/VersionText.h"

class CGroupBoxCtrl : public CTitledControl<CBaseControl> {
 public:
  using CTitledControl::CTitledControl;
  ~CGroupBoxCtrl() override;  // 32, 33
};

// A label beside the pane's fields and popups.
class CPTStaticTextEditControl : public CTextLabel {
 public:
  using CTextLabel::CTextLabel;
  ~CPTStaticTextEditControl() override;  // 32, 33
};

// The pane's version text.
class CPTVerStringSText : public CVersionText {
 public:
  using CVersionText::CVersionText;
  ~CPTVerStringSText() override;  // 32, 33
};
