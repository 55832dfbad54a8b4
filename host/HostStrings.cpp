#include "HostStrings.h"

#include "bundle/CFBundle.h"

namespace {

// Kept for the whole run: released at exit it would outlive the platform's own registries.
CFBundleRef gBundle = nullptr;

}  // namespace

void UseHostStrings(const std::string& bundlePath) {
  std::string error;
  if (gBundle) CFRelease(gBundle);
  gBundle = CFBundleCreateWithPath(bundlePath, &error);
}

std::string HostText(const char* key, std::initializer_list<std::string> arguments) {
  std::string text = key;
  if (gBundle) {
    CFRef<CFStringRef> keyString(CFStringCreateWithUTF8(key));
    CFRef<CFStringRef> translated(CFBundleCopyLocalizedString(gBundle, keyString.get(), nullptr, CFSTR("Host")));
    if (translated) text = CFStringGetUTF8(translated.get());
  }
  // One pass from left to right, so that an argument holding "%2" is never replaced itself.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t n = i + 1 < text.size() ? std::size_t(text[i + 1] - '1') : arguments.size();
    if (text[i] == '%' && n < arguments.size()) {
      out += *(arguments.begin() + n);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string PrintWindowTitle(const std::string& document, const std::string& queue) {
  if (!document.empty() && !queue.empty()) return HostText("Print “%1” on %2", {document, queue});
  if (!document.empty()) return HostText("Print “%1”", {document});
  if (!queue.empty()) return HostText("Print on %1", {queue});
  return HostText("Print");
}
