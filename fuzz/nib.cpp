// Arbitrary bytes as an interface definition: opened, and every window it names (up to a few)
// loaded and disposed. A definition is a window or a status, never a crash.
#include "toolkit/Nib.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "core/CFString.h"
#include "toolkit/Windows.h"

namespace {

const std::string& ThePath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/vqpde-fuzz-nib-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(ThePath().c_str()); });
    return std::string(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ThePath();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
  IBNibRef nib = nullptr;
  std::string error;
  if (CreateNibReferenceWithPath(path, &nib, &error) != noErr) {
    if (nib || error.empty()) std::abort();
    return 0;
  }
  // The names the input gives its windows, and one it does not.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int tried = 0;
  for (std::size_t at = text.find("name=\""); at != std::string_view::npos && tried < 4;
       at = text.find("name=\"", at + 6), ++tried) {
    const std::size_t end = text.find('"', at + 6);
    if (end == std::string_view::npos) break;
    CFRef<CFStringRef> name(CFStringCreateWithUTF8(std::string(text.substr(at + 6, end - at - 6))));
    if (!name) continue;
    WindowRef window = nullptr;
    if (CreateWindowFromNib(nib, name.get(), &window) == noErr) {
      if (!window) std::abort();
      DisposeWindow(window);
    } else if (window) {
      std::abort();
    }
  }
  // A name the input does not give is not found. The input may give this one too (the fuzzer
  // learns it from the comparison), and then it is a window like any other.
  WindowRef window = nullptr;
  const OSStatus status = CreateWindowFromNib(nib, CFSTR("no such window"), &window);
  if (status == noErr) {
    if (!window) std::abort();
    DisposeWindow(window);
  } else if (window || (status != nibObjectNotFoundErr && text.find("no such window") == std::string_view::npos)) {
    std::abort();
  }
  DisposeNibReference(nib);
  return 0;
}
