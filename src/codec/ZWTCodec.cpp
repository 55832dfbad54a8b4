#include "codec/ZWTCodec.h"

#include <cstddef>

#include "codec/CodecKey.h"

namespace {

// The key as the device reads it: a little-endian word, so the first character is key byte 0.
constexpr std::uint32_t KeyWord() {
  std::uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = (word << 8) | std::uint8_t(kCodecKeyText[i]);
  return word;
}
constexpr std::uint32_t zwtkey = KeyWord();

constexpr char B64CHR[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr struct DecodeTable {
  std::uint8_t value[128];
  constexpr DecodeTable() : value() {
    // 0xFF marks characters outside the alphabet, '=' among them; real values stop at 63.
    for (auto& v : value) v = 0xFF;
    for (int i = 0; i < 64; ++i) value[std::uint8_t(B64CHR[i])] = std::uint8_t(i);
  }
} B64TBL;

std::uint8_t B64Value(char c) {
  auto code = std::uint8_t(c);
  return code < 128 ? B64TBL.value[code] : 0xFF;
}

bool IsB64Space(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// A failure here returns before the caller's output length is touched.
std::int32_t CheckArguments(const void* in, std::int32_t inLen, const void* out, const std::int32_t* outLen,
                            std::int32_t outMax) {
  if (!in || !out || !outLen) return -1;
  if (inLen < 1 || outMax < 1) return -2;
  return 0;
}

}  // namespace

// Input and output may be the same buffer, because each word is read whole before it is written.
extern "C" std::int32_t ZWTEncrypt(const unsigned char* lpInData, std::int32_t nInLen, unsigned char* lpOutData,
                                   std::int32_t* nOutLen, std::int32_t nOutMax) {
  if (std::int32_t status = CheckArguments(lpInData, nInLen, lpOutData, nOutLen, nOutMax)) return status;
  *nOutLen = 0;

  std::int32_t i = 0;
  for (; nInLen - i >= 4; i += 4) {
    // Room is checked block by block, so -3 can follow partial output: 6 bytes into room for 5
    // leaves 4 written and *nOutLen at 4.
    if (*nOutLen > nOutMax - 4) return -3;
    std::uint32_t word = 0;
    for (int b = 3; b >= 0; --b) word = (word << 8) | lpInData[i + b];
    word ^= zwtkey;
    for (int b = 0; b < 4; ++b) lpOutData[i + b] = std::uint8_t(word >> (8 * b));
    *nOutLen += 4;
  }
  const std::int32_t rest = nInLen - i;
  if (rest > 0) {
    if (*nOutLen > nOutMax - rest) return -3;
    // i is a multiple of 4 here, so the tail starts again at key byte 0, in step with the whole
    // words.
    for (std::int32_t b = 0; b < rest; ++b) lpOutData[i + b] = lpInData[i + b] ^ std::uint8_t(kCodecKeyText[b]);
    *nOutLen += rest;
  }
  return 0;
}

extern "C" std::int32_t ZWTBinToB64(const unsigned char* lpInData, std::int32_t nInLen, char* lpOutBuf,
                                    std::int32_t* nOutLen, std::int32_t nOutMax) {
  if (std::int32_t status = CheckArguments(lpInData, nInLen, lpOutBuf, nOutLen, nOutMax)) return status;
  const std::int64_t needed = 4 * ((std::int64_t(nInLen) + 2) / 3);
  if (needed > nOutMax) return -3;
  *nOutLen = 0;

  char* out = lpOutBuf;
  std::int32_t i = 0;
  for (; nInLen - i >= 3; i += 3) {
    const std::uint32_t group =
        std::uint32_t(lpInData[i]) << 16 | std::uint32_t(lpInData[i + 1]) << 8 | lpInData[i + 2];
    *out++ = B64CHR[group >> 18];
    *out++ = B64CHR[(group >> 12) & 0x3F];
    *out++ = B64CHR[(group >> 6) & 0x3F];
    *out++ = B64CHR[group & 0x3F];
  }
  if (const std::int32_t rest = nInLen - i; rest > 0) {
    const std::uint32_t group =
        std::uint32_t(lpInData[i]) << 16 | (rest == 2 ? std::uint32_t(lpInData[i + 1]) << 8 : 0);
    *out++ = B64CHR[group >> 18];
    *out++ = B64CHR[(group >> 12) & 0x3F];
    *out++ = rest == 2 ? B64CHR[(group >> 6) & 0x3F] : '=';
    *out++ = '=';
  }
  *nOutLen = std::int32_t(out - lpOutBuf);
  return 0;
}

// The text must end in NUL: nInLen only limits where a group may start, and skipped spaces count
// towards that offset.
extern "C" std::int32_t ZWTB64ToBin(const char* lpInData, std::int32_t nInLen, unsigned char* lpOutBuf,
                                    std::int32_t* nOutLen, std::int32_t nOutMax) {
  if (std::int32_t status = CheckArguments(lpInData, nInLen, lpOutBuf, nOutLen, nOutMax)) return status;
  *nOutLen = 0;
  // Room is asked for whole groups, so "QUI=" needs 3 bytes though it decodes to 2.
  const std::int64_t groups = (std::int64_t(nInLen) + 3) / 4;
  if (3 * groups > nOutMax) return -3;

  // Every group that starts before offset 4 * groups takes at least four characters, so at most
  // `groups` groups are decoded and the output stays within the 3 * groups bytes checked above.
  const char* p = lpInData;
  auto next = [&p]() {
    while (IsB64Space(*p)) ++p;
    return p;
  };
  unsigned char* out = lpOutBuf;
  for (;;) {
    const char* c0 = next();
    if (*c0 == '\0' || c0 - lpInData >= 4 * groups) break;
    ++p;
    const char c1 = *next();
    if (c1 == '\0') break;
    ++p;
    const char c2 = *next();
    if (c2 == '\0') break;
    ++p;
    *out++ = std::uint8_t(B64Value(*c0) << 2 | B64Value(c1) >> 4);
    const char c3 = *next();
    // "QQ==" stops here with one byte.
    if (c3 == '\0' || c2 == '=') break;
    ++p;
    *out++ = std::uint8_t(B64Value(c1) << 4 | B64Value(c2) >> 2);
    if (c3 == '=') break;
    *out++ = std::uint8_t(B64Value(c2) << 6 | B64Value(c3));
  }
  *nOutLen = std::int32_t(out - lpOutBuf);
  return 0;
}
