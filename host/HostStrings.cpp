#include "HostStrings.h"

#include "bundle/CFBundle.h"
#include "core/CFString.h"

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

namespace {

// A file's name need not be UTF-8; a title must be. A byte that is not part of a valid sequence
// shows as U+FFFD.
std::string ValidUTF8(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  char32_t character;
  while (at < text.size()) {
    const std::size_t from = at;
    if (NextUTF8CodePoint(text, at, character)) {
      out.append(text, from, at - from);
    } else {
      out += "\xEF\xBF\xBD";
      at = from + 1;
    }
  }
  return out;
}

}  // namespace

std::string PrintWindowTitle(const std::string& rawDocument, const std::string& rawQueue) {
  const std::string document = ValidUTF8(rawDocument), queue = ValidUTF8(rawQueue);
  if (!document.empty() && !queue.empty()) return HostText("Print “%1” on %2", {document, queue});
  if (!document.empty()) return HostText("Print “%1”", {document});
  if (!queue.empty()) return HostText("Print on %1", {queue});
  return HostText("Print");
}
