/*
 * Turns a "head-tail" value into resource names and checks that the bundle holds them.
 * GetAppResourceName cuts out a part, the pane-specific functions add their prefix through
 * FullName, and CopyResourceName enforces the length limit. BundleHasResourceSet runs that whole
 * path for both parts, passing null along from any step that fails. New strings belong to the
 * caller, while the bundle reference is borrowed.
 */
#include "panel/Resources.h"

#include <cstring>
#include <string_view>

#include "panel/Identity.h"

namespace {

constexpr std::size_t kMaxPartBytes = 254;
constexpr CFIndex kMaxNameUnits = 255;

CFStringRef FullName(CFStringRef name, int kind, const char* nibPrefix, const char* helpPrefix) {
  switch (kind) {
    case kResourceNameNib: return CopyResourceName(nibPrefix, name, "");
    case kResourceNameHelp: return CopyResourceName(helpPrefix, name, "");
    default: return name ? CFStringCreateCopy(name) : nullptr;
  }
}

}  // namespace

CFStringRef CopyResourceName(const char* prefix, CFStringRef name, const char* suffix) {
  if (!name) return nullptr;
  CFRef<CFMutableStringRef> full(CFStringCreateMutable(0));
  CFStringAppendCString(full.get(), prefix, kCFStringEncodingUTF8);
  CFStringAppend(full.get(), name);
  CFStringAppendCString(full.get(), suffix, kCFStringEncodingUTF8);
  // The limit covers the assembled name, so a part that passed the byte limit can still fail here:
  // "VQPrintJBA_" takes 11 units and leaves 244 for the name.
  if (CFStringGetLength(full.get()) > kMaxNameUnits) return nullptr;
  return CFStringCreateCopy(full.get());
}

CFBundleRef GetAppBundleRef() {
  CFRef<CFStringRef> identifier(CFStringCreateWithUTF8(kVQBundleIdentifier));
  return CFBundleGetBundleWithIdentifier(identifier.get());
}

CFStringRef GetAppResourceName(const char* value, int part) {
  if (!value || (part != 0 && part != 1)) return nullptr;
  std::string_view text(value);
  // Only the first dash splits: "A-B-C" gives head "A" and tail "B-C".
  std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return nullptr;
  std::string_view piece = part == 0 ? text.substr(0, dash) : text.substr(dash + 1);
  if (piece.size() > kMaxPartBytes) return nullptr;
  return CFStringCreateWithUTF8(piece);
}

CFStringRef GetAppFullResourceNameJBA(CFStringRef name, int kind) {
  return FullName(name, kind, "VQPrintJBA_", "JBA_");
}

CFStringRef GetAppFullResourceNamePrintType(CFStringRef name, int kind) {
  return FullName(name, kind, "VQPrintType_", "SelectJobType_");
}

bool BundleHasResourceSet(CFBundleRef bundle, const char* value, PaneKind pane) {
  auto full = pane == PaneKind::kJobAccounting ? GetAppFullResourceNameJBA : GetAppFullResourceNamePrintType;
  // The head names the interface definition and the tail the help page, so for job accounting
  // "A-B" needs "VQPrintJBA_A" and "JBA_B", each with its type passed separately below.
  CFRef<CFStringRef> head(GetAppResourceName(value, 0));
  CFRef<CFStringRef> tail(GetAppResourceName(value, 1));
  CFRef<CFStringRef> nib(full(head.get(), kResourceNameNib));
  CFRef<CFStringRef> help(full(tail.get(), kResourceNameHelp));
  if (!bundle || !nib || !help) return false;
  CFRef<CFURLRef> nibURL(CFBundleCopyResourceURL(bundle, nib.get(), CFSTR("nib"), nullptr));
  CFRef<CFURLRef> helpURL(CFBundleCopyResourceURL(bundle, help.get(), CFSTR("htm"), CFSTR("Help")));
  return nibURL && helpURL;
}

bool CopyResourceSetTail(ppd_file_t* ppd, const char* attribute, CFStringRef* tail) {
  // Cleared before any lookup, so a false return never leaves the caller a stale reference to
  // release.
  if (tail) *tail = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // libcups marks its PPD calls deprecated in favour of a destination API without attributes.
  ppd_attr_t* attr = ppd && attribute ? ppdFindAttr(ppd, attribute, nullptr) : nullptr;
#pragma GCC diagnostic pop
  if (!attr || !attr->value) return false;
  if (tail) *tail = GetAppResourceName(attr->value, 1);
  return true;
}
