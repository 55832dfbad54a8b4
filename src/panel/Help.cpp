/*
 * Maps a help button's page to the resource set's own page and opens pages in the bundle's help
 * book. GotoHelpPage does not register the book, so RegisterMyHelpBook has its own call to make
 * first.
 */
#include "panel/Help.h"

#include "help/HelpViewer.h"
#include "panel/Resources.h"

namespace {

constexpr OSStatus kNotFound = -43;
constexpr OSStatus kNotAString = -50;

}  // namespace

const HelpPagePair JBAHelpString[3] = {
    {"JBA_", "JBA.htm"},
    {"DetailedUS_", "DetailedUS.htm"},
    {"EnterUD_", "EnterUD.htm"},
};

CFStringRef CopyJBAHelpPageForResourceSet(CFStringRef page, CFStringRef tail) {
  if (!page) return nullptr;
  std::string name = CFStringGetUTF8(page);
  // With tail "X", "JBA.htm" becomes "JBA_X.htm". A match whose new name is too long returns null
  // and does not fall back to the default page.
  for (const auto& pair : JBAHelpString)
    if (tail && name == pair.page) return CopyResourceName(pair.prefix, tail, ".htm");
  return CFStringCreateCopy(page);
}

CFStringRef CopyPrintTypeHelpPageForResourceSet(CFStringRef tail) {
  return CopyResourceName("SelectJobType_", tail, ".htm");
}

OSStatus GotoHelpPage(CFStringRef page, CFStringRef anchor, CFStringRef bookKey) {
  CFBundleRef bundle = GetAppBundleRef();
  if (!bundle || !bookKey) return kNotFound;
  // The key doubles as the default value, so a missing translation yields the key itself as the
  // book name.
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
