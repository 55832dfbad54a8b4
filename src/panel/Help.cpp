#include "panel/Help.h"

#include "help/HelpViewer.h"
#include "panel/Resources.h"

namespace {

constexpr OSStatus kNotFound = -43;
constexpr OSStatus kNotAString = -50;
constexpr CFIndex kMaxPageUnits = 255;

CFStringRef Page(const char* prefix, CFStringRef tail) {
  if (!tail) return nullptr;
  CFRef<CFMutableStringRef> page(CFStringCreateMutable(0));
  CFStringAppendCString(page.get(), prefix, kCFStringEncodingUTF8);
  CFStringAppend(page.get(), tail);
  CFStringAppendCString(page.get(), ".htm", kCFStringEncodingUTF8);
  if (CFStringGetLength(page.get()) > kMaxPageUnits) return nullptr;
  return CFStringCreateCopy(page.get());
}

}  // namespace

const HelpPagePair JBAHelpString[3] = {
    {"JBA_", "JBA.htm"},
    {"DetailedUS_", "DetailedUS.htm"},
    {"EnterUD_", "EnterUD.htm"},
};

CFStringRef CopyJBAHelpPageForResourceSet(CFStringRef page, CFStringRef tail) {
  if (!page) return nullptr;
  std::string name = CFStringGetUTF8(page);
  for (const auto& pair : JBAHelpString)
    if (tail && name == pair.page) return Page(pair.prefix, tail);
  return CFStringCreateCopy(page);
}

CFStringRef CopyPrintTypeHelpPageForResourceSet(CFStringRef tail) { return Page("SelectJobType_", tail); }

OSStatus GotoHelpPage(CFStringRef page, CFStringRef anchor, CFStringRef bookKey) {
  CFBundleRef bundle = GetAppBundleRef();
  if (!bundle || !bookKey) return kNotFound;
  CFRef<CFStringRef> book(CFBundleCopyLocalizedString(bundle, bookKey, bookKey, nullptr));
  if (!book) return kNotFound;
  if (CFGetTypeID(book.get()) != CFStringGetTypeID()) return kNotAString;
  return AHGotoPage(book.get(), page, anchor);
}

OSStatus RegisterMyHelpBook() {
  CFBundleRef bundle = GetAppBundleRef();
  if (!bundle) return kNotFound;
  CFRef<CFURLRef> location(CFBundleCopyBundleURL(bundle));
  FSRef ref;
  if (!location || !CFURLGetFSRef(location.get(), &ref)) return kNotFound;
  return AHRegisterHelpBook(&ref);
}
