// The job-accounting pane's and windows' fixed texts: the labels beside its popups and fields, and
// the version text. Each takes its text from the bundle's localized strings when it is bound.
#pragma once

#include "controls/TextLabel.h"
#include "controls/VersionText.h"

// A label beside the pane's and windows' fields and popups.
class CJBAStaticTextEditControl : public CTextLabel {
 public:
  using CTextLabel::CTextLabel;
  ~CJBAStaticTextEditControl() override;  // 32, 33
};

// The pane's version text.
class CJBAVerStringSText : public CVersionText {
 public:
  using CVersionText::CVersionText;
  ~CJBAVerStringSText() override;  // 32, 33
};
