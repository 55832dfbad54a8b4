/*
 * Finds a label's screen control and writes the localized text of its title key into it, in the
 * same way for first binding and for a rebuilt window.
 */
#include "controls/StaticTextControl.h"

#include "controls/ChoiceValue.h"

CStaticTextControl::CStaticTextControl(const ControlID* controlID, const TextEditIniData* iniData,
                                       const ConstrainInfo* constrainInfo, const TextEditFilterData* filterData,
                                       const ControlAccessInfo* accessInfo, CFStringRef titleKey)
    : CBaseControl(controlID, constrainInfo, accessInfo),
      iniData_(iniData),
      filterData_(filterData),
      titleKey_(titleKey ? CFStringCreateCopy(titleKey) : nullptr) {}

CStaticTextControl::~CStaticTextControl() = default;

// Labels take the texts of their owner's bundle, both when bound and when their window is rebuilt.
bool CStaticTextControl::InitializeCtrl(WindowRef window, ControlRef, CFBundleRef, ppd_file_t*) {
  if (!FindScreenControl(window)) return false;
  return InitializeTitle(GetBundle());
}

bool CStaticTextControl::ReInitializeCtrl(WindowRef window) {
  // The control has to be looked up first, because the text is written through controlRef_.
  if (!FindScreenControl(window)) return false;
  return InitializeTitle(GetBundle());
}

bool CStaticTextControl::InitializeTitle(CFBundleRef bundle) {
  // The last argument asks for a redraw once the text is set.
  return ShowLocalizedLabel(bundle, titleKey_.get(), controlRef_, true);
}
