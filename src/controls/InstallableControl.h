// An invisible control for a PPD installable option (the printer's hard disk): the option's
// marked choice disables, through the same counted requests as the constraint engine, the
// controls that the choice rules out. It never enables anything; the pane's status reset clears
// the counts and the panel applies the option again.
#pragma once

#include "controls/BaseControl.h"

class CInstallableControl : public CBaseControl {
 public:
  // Holds all three by reference. Each control a choice disables gets the text of
  // lockReasonKey (when given) as its help tag, so the person sees why it is locked.
  CInstallableControl(const char* optionKeyword, const InstallableOptionConstrainInfo* constraints,
                      CFStringRef lockReasonKey = nullptr);
  // clang-format off
  ~CInstallableControl() override;                                                            // 32, 33

  // kInstallableOptionApplied when a row matched the marked choice (its list applied), else 0.
  OSStatus ConstrainPanelControlFromPPD(ppd_file_t* ppd) override;                            // 30
  // clang-format on

  // kInstallableOptionMatches when a row matches, else 0; applies nothing.
  OSStatus IsOptionNeedConstrain(ppd_file_t* ppd);

 private:
  // The first row whose choice keyword starts the marked choice, or null.
  const InstallableOptionChoiceRow* MatchingRow(ppd_file_t* ppd) const;

  const char* optionKeyword_;
  const InstallableOptionConstrainInfo* constraints_;
  CFStringRef lockReasonKey_;
};

enum : OSStatus {
  kInstallableOptionApplied = 1000,
  kInstallableOptionMatches = 1001,
};
