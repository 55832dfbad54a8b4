// Arbitrary bytes through the text rules: the length rule, the UTF-8 conversion into a buffer of
// exactly the size the callers give it, the cut and the whole-text checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "input/TextRules.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  std::uint16_t Word() { return std::uint16_t(Byte() | Byte() << 8); }
};

// The case's filter. The count is taken as it stands, also negative or above 20.
TextEditFilterData FilterFrom(Reader& in) {
  TextEditFilterData filter{};
  filter.textRanges.count = std::int8_t(in.Byte());
  const int ranges = std::min<int>(std::abs(filter.textRanges.count), kInputFilterRanges);
  for (int i = 0; i < ranges; ++i) filter.textRanges.ranges[i] = {std::int16_t(in.Word()), std::int16_t(in.Word())};
  filter.keyRanges = filter.textRanges;
  return filter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const TextEditFilterData filter = FilterFrom(in);
  const std::string text(reinterpret_cast<const char*>(in.data), in.size);
  const char* c = text.c_str();
  const std::size_t bytes = std::strlen(c);

  const std::int32_t length = GetControlLength(c);
  if (length < 0 || std::size_t(length) > 2 * bytes) std::abort();

  // Callers size the buffer for as many units as the text has bytes, plus the terminator.
  auto units = std::make_unique<UniChar[]>(bytes + 1);
  const bool valid = ConvertUTF8ToUnicode(c, units.get(), bytes + 1);
  if (!valid && units[0] != 0) std::abort();
  if (valid && bytes > 0) {
    std::int32_t counted = 0;
    for (const UniChar* p = units.get(); *p; ++p) counted += *p < 0x100 ? 1 : 2;
    if (counted != length) std::abort();
    validateInput(units.get(), filter);
    IsAllSpace(units.get());

    CFRef<CFStringRef> s(CFStringCreateWithUTF8(c));
    for (CFIndex max : {CFIndex(0), CFIndex(1), CFIndex(50), CFIndex(length)}) {
      CFRef<CFStringRef> cut(CFStringCreateWithCopyCut(s.get(), max));
      if (!cut || CFStringGetLength(cut.get()) > max) std::abort();
    }
  }
  for (std::size_t i = 0; i < bytes; ++i) ISByteValid(std::uint8_t(c[i]), filter.keyRanges);
  return 0;
}
