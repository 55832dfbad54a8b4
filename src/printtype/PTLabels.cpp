#include "printtype/PTLabels.h"

#include "controls/ChoiceValue.h"

namespace {

// Labels and the version text are text controls; their text goes into the edit-text part.
void SetLabelText(ControlRef control, CFStringRef text) {
  if (!control) return;
  ::SetControlData(control, kControlEditTextPart, kControlStaticTextCFStringTag, sizeof text, &text);
}

}  // namespace

// --- Group box ---------------------------------------------------------------------------------

CGroupBoxCtrl::CGroupBoxCtrl() : CBaseControl(nullptr) {}

CGroupBoxCtrl::CGroupBoxCtrl(const ControlID* controlID, CFStringRef titleKey)
    : CBaseControl(controlID), titleKey_(titleKey) {}

CGroupBoxCtrl::~CGroupBoxCtrl() = default;

bool CGroupBoxCtrl::InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle, ppd_file_t* ppd) {
  if (!CBaseControl::InitializeCtrl(window, paneControl, bundle, ppd)) return false;
  return InitializeTitle();
}

bool CGroupBoxCtrl::ReInitializeCtrl(WindowRef window) {
  if (!CBaseControl::ReInitializeCtrl(window)) return false;
  return InitializeTitle();
}

bool CGroupBoxCtrl::InitializeTitle() {
  if (!titleKey_) return false;
  CFRef<CFStringRef> title(CopyLocalizedControlText(GetBundle(), titleKey_));
  if (!title) return false;
  if (controlRef_) SetControlTitleWithCFString(controlRef_, title.get());
  return true;
}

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

bool CPTStaticTextEditControl::InitializeTitle(CFBundleRef bundle) {
  if (!bundle) return true;
  if (!titleKey_) return false;
  CFRef<CFStringRef> text(CopyLocalizedControlText(bundle, titleKey_.get()));
  if (text) SetLabelText(controlRef_, text.get());
  return true;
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
