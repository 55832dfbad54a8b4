/*
 * Uses a text field as a label: the inherited text-edit binding runs first, then the localized
 * text of the title key is written to the control it found.
 */
#include "controls/TextLabel.h"

#include "controls/ChoiceValue.h"

CTextLabel::CTextLabel(const ControlID* controlID, const TextEditIniData* iniData, const ConstrainInfo* constrainInfo,
                       const TextEditFilterData* filterData, const ControlAccessInfo* accessInfo, CFStringRef titleKey)
    : CTextEditControl(controlID, iniData, constrainInfo, filterData, accessInfo),
      titleKey_(titleKey ? CFStringCreateCopy(titleKey) : nullptr) {}

CTextLabel::~CTextLabel() = default;

bool CTextLabel::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle, ppd_file_t* ppd) {
  // This step finds the screen control and allocates the value buffers; if it fails, no title is
  // attempted.
  if (!CTextEditControl::InitializeCtrl(window, paneControl, bundle, ppd)) return false;
  return InitializeTitle(GetBundle());
}

bool CTextLabel::ReInitializeCtrl(WindowRef window) {
  if (!CTextEditControl::ReInitializeCtrl(window)) return false;
  return InitializeTitle(GetBundle());
}

// Unlike a static text, this label is not redrawn when its text is set.
bool CTextLabel::InitializeTitle(CFBundleRef bundle) {
  // The false leaves out the redraw.
  return ShowLocalizedLabel(bundle, titleKey_.get(), controlRef_, false);
}
