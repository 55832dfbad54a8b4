#include "jba/JBALabels.h"

#include "controls/ChoiceValue.h"
#include "panel/Resources.h"

CJBAStaticTextEditControl::CJBAStaticTextEditControl(const ControlID* controlID, const TextEditIniData* iniData,
                                                     const ConstrainInfo* constrainInfo,
                                                     const TextEditFilterData* filterData,
                                                     const ControlAccessInfo* accessInfo, CFStringRef titleKey)
    : CTextEditControl(controlID, iniData, constrainInfo, filterData, accessInfo),
      titleKey_(titleKey ? CFStringCreateCopy(titleKey) : nullptr) {}

CJBAStaticTextEditControl::~CJBAStaticTextEditControl() = default;

bool CJBAStaticTextEditControl::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                                               ppd_file_t* ppd) {
  if (!CTextEditControl::InitializeCtrl(window, paneControl, bundle, ppd)) return false;
  return InitializeTitle(GetBundle());
}

bool CJBAStaticTextEditControl::ReInitializeCtrl(WindowRef window) {
  if (!CTextEditControl::ReInitializeCtrl(window)) return false;
  return InitializeTitle(GetBundle());
}

bool CJBAStaticTextEditControl::InitializeTitle(CFBundleRef bundle) {
  if (!bundle) return true;
  if (!titleKey_) return false;
  CFRef<CFStringRef> text(CopyLocalizedControlText(bundle, titleKey_.get()));
  if (text) SetLabelText(controlRef_, text.get());
  return true;
}

CJBAVerStringSText::~CJBAVerStringSText() = default;

bool CJBAVerStringSText::GetBundleShortVersionString(CFStringRef& version) {
  CFBundleRef bundle = GetBundle();
  if (!bundle) return false;
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString"));
  // A version that is not a string (a hand-edited Info.plist) counts as none.
  version = value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
  return version != nullptr;
}

bool CJBAVerStringSText::InitializeTitle(CFBundleRef bundle) {
  if (!bundle) return false;
  CFStringRef version = nullptr;
  if (!GetBundleShortVersionString(version)) return false;
  CFRef<CFMutableStringRef> text(CFStringCreateMutable(255));
  CFStringAppend(text.get(), CFSTR("ver."));
  CFStringAppend(text.get(), version);
  SetLabelText(controlRef_, text.get());
  return true;
}
