/*
 * Looks for a PPD's model name among the items of a popup menu. CheckPPDCompatible converts the
 * name to a CFString, and ISPrintSupported compares it with one item after another until a text
 * matches.
 */
#include "ppd/PPDCompatible.h"

#include <cstring>
#include <string>

#include "ppd/PPDText.h"
#include "toolkit/Controls.h"

namespace {

// The framework's texts are at most 255 bytes.
constexpr std::size_t kMaxModelName = 255;

bool ISPrintSupported(ControlRef popup, CFStringRef model) {
  MenuRef menu = GetControlPopupMenuHandle(popup);
  const int last = GetControlMaximum(popup);
  for (int item = 1; item <= last; ++item) {
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, MenuItemIndex(item), &text) != 0) continue;
    // The copied text belongs to this pass of the loop and is released on a match too.
    CFRef<CFStringRef> owned(text);
    if (CFStringCompare(text, model, 0) == kCFCompareEqualTo) return true;
  }
  return false;
}

}  // namespace

OSStatus CheckPPDCompatible(ppd_file_t* ppd, ControlRef popup) {
  if (!ppd || !ppd->modelname) return kPPDNotCompatible;
  const std::string name(ppd->modelname, strnlen(ppd->modelname, kMaxModelName));
  CFRef<CFStringRef> model(PPDCreateString(name.c_str(), PPDTextEncoding(ppd)));
  return ISPrintSupported(popup, model.get()) ? 0 : kPPDNotCompatible;
}
