#include "printtype/PTLabels.h"

#include "controls/ChoiceValue.h"

// --- Group box ---------------------------------------------------------------------------------

CGroupBoxCtrl::~CGroupBoxCtrl() = default;

// --- Labels ------------------------------------------------------------------------------------

CPTStaticTextEditControl::CPTStaticTextEditControl(const ControlID* controlID, const TextEditIniData* iniData,
                                                   const ConstrainInfo* constrainInfo,
                                                   const TextEditFilterData* filterData,
                                                   const ControlAccessInfo* accessInfo, CFStringRef titleKey)
    : CTextEditControl(controlID, iniData, constrainInfo, filterData, accessInfo),
      titleKey_(titleKey ? CFStringCreateCopy(titleKey) : nullptr) {}

CPTStaticTextEditControl::~CPTStaticTextEditControl() = default;

bool CPTStaticTextEditControl::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                                              ppd_file_t* ppd) {
  if (!CTextEditControl::InitializeCtrl(window, paneControl, bundle, ppd)) return false;
  return InitializeTitle(GetBundle());
}

bool CPTStaticTextEditControl::ReInitializeCtrl(WindowRef window) {
  if (!CTextEditControl::ReInitializeCtrl(window)) return false;
  return InitializeTitle(GetBundle());
}

// Unlike a static text, this label is not redrawn when its text is set.
bool CPTStaticTextEditControl::InitializeTitle(CFBundleRef bundle) {
  return ShowLocalizedLabel(bundle, titleKey_.get(), controlRef_, false);
}

// --- Version text ------------------------------------------------------------------------------

CPTVerStringSText::~CPTVerStringSText() = default;

bool CPTVerStringSText::GetBundleShortVersionString(CFStringRef& version) {
  CFBundleRef bundle = GetBundle();
  if (!bundle) return false;
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString"));
  // A version that is not a string (a hand-edited Info.plist) counts as none.
  version = value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
  return version != nullptr;
}

bool CPTVerStringSText::InitializeTitle(CFBundleRef bundle) {
  if (!bundle) return false;
  CFStringRef version = nullptr;
  if (!GetBundleShortVersionString(version)) return false;
  CFRef<CFMutableStringRef> text(CFStringCreateMutable(255));
  CFStringAppend(text.get(), CFSTR("ver."));
  CFStringAppend(text.get(), version);
  SetLabelText(controlRef_, text.get());
  return true;
}
