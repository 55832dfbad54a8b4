#include "controls/InstallableControl.h"

#include <cstring>

// libcups marks the whole PPD API deprecated; it is still the one parser the panes share.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

CInstallableControl::CInstallableControl(const char* optionKeyword, const InstallableOptionConstrainInfo* constraints,
                                         CFStringRef lockReasonKey)
    : CBaseControl(nullptr), optionKeyword_(optionKeyword), constraints_(constraints), lockReasonKey_(lockReasonKey) {}

CInstallableControl::~CInstallableControl() = default;

// A row matches when the marked choice begins with the row's keyword, case-sensitive: "True"
// matches "True" and "TrueFast", while "Fa" matches neither "False" nor "True".
const InstallableOptionChoiceRow* CInstallableControl::MatchingRow(ppd_file_t* ppd) const {
  if (!ppd || !optionKeyword_) return nullptr;
  const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, optionKeyword_);
  if (!marked || !constraints_ || !constraints_->choiceTable) return nullptr;
  const char* choice = marked->choice;
  for (const InstallableOptionChoiceRow* row = constraints_->choiceTable; row->choice; ++row) {
    if (std::strncmp(choice, row->choice, std::strlen(row->choice)) == 0) return row;
  }
  return nullptr;
}

OSStatus CInstallableControl::ConstrainPanelControlFromPPD(ppd_file_t* ppd) {
  const InstallableOptionChoiceRow* row = MatchingRow(ppd);
  if (!row) return 0;
  DisableControlConstrains(row->list);
  if (lockReasonKey_) {
    CFRef<CFStringRef> reason(CFBundleCopyLocalizedString(GetBundle(), lockReasonKey_, lockReasonKey_, nullptr));
    for (ConstraintList list = row->list; list && *list; ++list)
      if (CBaseControl* control = FindPanelControl(*list); control && control->GetControlRef())
        SetControlHelpTag(control->GetControlRef(), reason.get());
  }
  return kInstallableOptionApplied;
}

OSStatus CInstallableControl::IsOptionNeedConstrain(ppd_file_t* ppd) {
  return MatchingRow(ppd) ? kInstallableOptionMatches : 0;
}
