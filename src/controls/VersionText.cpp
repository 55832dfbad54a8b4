/*
 * Builds a version label from the short version string in the bundle's Info.plist and writes it to
 * the screen control.
 */
#include "controls/VersionText.h"

#include "controls/ChoiceValue.h"

CVersionText::~CVersionText() = default;

bool CVersionText::GetBundleShortVersionString(CFStringRef& version) {
  CFBundleRef bundle = GetBundle();
  if (!bundle) return false;
  // The value still belongs to the bundle, so callers must not release it.
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString"));
  // A version that is not a string (a hand-edited Info.plist) counts as none.
  version = value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
  return version != nullptr;
}

bool CVersionText::InitializeTitle(CFBundleRef bundle) {
  // The argument only decides whether to go on; the version is read from GetBundle().
  if (!bundle) return false;
  CFStringRef version = nullptr;
  if (!GetBundleShortVersionString(version)) return false;
  CFRef<CFMutableStringRef> text(CFStringCreateMutable(255));
  // A version of 1.2 is shown as ver.1.2.
  CFStringAppend(text.get(), CFSTR("ver."));
  CFStringAppend(text.get(), version);
  SetLabelText(controlRef_, text.get());
  return true;
}
