// Decodes arbitrary text into a heap buffer of exactly the size ZWTB64ToBin says it needs, so any
// write past it is reported; then checks that encoded bytes decode back to themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codec/ZWTCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the declared length relative to the text, which the decoder may not
  // trust beyond where a group starts.
  const std::uint8_t pick = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::int32_t textLen = std::int32_t(std::strlen(text.c_str()));
  const std::int32_t inLen = pick < 128 ? textLen : std::int32_t(pick % (textLen + 8));
  if (inLen >= 1) {
    const std::int32_t outMax = 3 * ((inLen + 3) / 4);
    auto out = std::make_unique<unsigned char[]>(std::size_t(outMax));
    std::int32_t outLen = -1;
    if (ZWTB64ToBin(text.c_str(), inLen, out.get(), &outLen, outMax) != 0) std::abort();
    if (outLen < 0 || outLen > outMax) std::abort();
    // One byte less than it asked for is refused before anything is written.
    if (outMax > 1 && ZWTB64ToBin(text.c_str(), inLen, out.get(), &outLen, outMax - 1) != -3) std::abort();
  }

  const auto* bytes = data + 1;
  const std::int32_t n = std::int32_t(size - 1);
  if (n >= 1) {
    const std::int32_t textMax = 4 * ((n + 2) / 3);
    auto encoded = std::make_unique<char[]>(std::size_t(textMax) + 1);
    std::int32_t encodedLen = -1;
    if (ZWTBinToB64(bytes, n, encoded.get(), &encodedLen, textMax) != 0 || encodedLen != textMax) std::abort();
    encoded[std::size_t(encodedLen)] = '\0';
    const std::int32_t binMax = 3 * ((encodedLen + 3) / 4);
    auto decoded = std::make_unique<unsigned char[]>(std::size_t(binMax));
    std::int32_t decodedLen = -1;
    if (ZWTB64ToBin(encoded.get(), encodedLen, decoded.get(), &decodedLen, binMax) != 0) std::abort();
    if (decodedLen != n || std::memcmp(decoded.get(), bytes, std::size_t(n)) != 0) std::abort();
  }
  return 0;
}
