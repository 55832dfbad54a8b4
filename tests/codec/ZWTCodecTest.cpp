/*
 * Tests the C codec calls that scramble bytes with a repeating key and turn them into Base64 and
 * back. A table drives all three through one adapter to pin the order of the argument checks and
 * what the length output holds after a refusal. Further tests compare scrambling with a separate
 * XOR, encode and decode known texts and every length from 1 to 256, and feed the decoder
 * malformed text. The last one loads the built bundle and looks the calls up by plain name.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec/CodecKey.h"
#include "codec/ZWTCodec.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The three functions share one argument shape; the cases below run each through it.
enum class Fn { Encrypt, BinToB64, B64ToBin };

std::int32_t Call(Fn fn, const char* in, std::int32_t inLen, unsigned char* out, std::int32_t* outLen,
                  std::int32_t outMax) {
  auto bytes = reinterpret_cast<const unsigned char*>(in);
  switch (fn) {
    case Fn::Encrypt: return ZWTEncrypt(bytes, inLen, out, outLen, outMax);
    case Fn::BinToB64: return ZWTBinToB64(bytes, inLen, reinterpret_cast<char*>(out), outLen, outMax);
    case Fn::B64ToBin: return ZWTB64ToBin(in, inLen, out, outLen, outMax);
  }
  return 99;
}

// Put into the length before a call. No row expects it as a written length, so finding it
// afterwards means that the function left the length alone.
constexpr std::int32_t kUntouched = 777;

struct ArgumentCase {
  const char* name;
  Fn fn;
  bool nullIn, nullOut, nullOutLen;
  std::int32_t inLen, outMax;
  std::int32_t result;
  std::int32_t outLen;  // kUntouched: the function must not have written it
  friend void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }
};

class CodecArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CodecArguments, ChecksInOrderAndSetsOutLenAsDocumented) {
  const auto& c = GetParam();
  const char input[] = "YWJjYWJj";  // eight bytes, valid Base64 as well
  unsigned char out[64] = {};
  std::int32_t outLen = kUntouched;
  std::int32_t result = Call(c.fn, c.nullIn ? nullptr : input, c.inLen, c.nullOut ? nullptr : out,
                             c.nullOutLen ? nullptr : &outLen, c.outMax);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(outLen, c.outLen);
}

// The -3 rows differ in what they report. Encrypting 8 bytes into 7 gives 4, the one whole group
// that fitted; encoding leaves the length alone; decoding 8 characters into 5 bytes gives 0,
// because two groups count as 2 * 3 = 6 bytes. The row names become part of the test names, so
// they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodecArguments,
    ::testing::Values(
        // -1 comes before -2: a null pointer with bad lengths still answers -1.
        ArgumentCase{"encryptNullIn", Fn::Encrypt, true, false, false, 0, 0, -1, kUntouched},
        ArgumentCase{"encryptNullOut", Fn::Encrypt, false, true, false, 8, 64, -1, kUntouched},
        ArgumentCase{"encryptNullOutLen", Fn::Encrypt, false, false, true, 8, 64, -1, kUntouched},
        ArgumentCase{"encryptZeroIn", Fn::Encrypt, false, false, false, 0, 64, -2, kUntouched},
        ArgumentCase{"encryptNegativeIn", Fn::Encrypt, false, false, false, -3, 64, -2, kUntouched},
        ArgumentCase{"encryptZeroMax", Fn::Encrypt, false, false, false, 8, 0, -2, kUntouched},
        ArgumentCase{"encryptTooSmall", Fn::Encrypt, false, false, false, 8, 7, -3, 4},
        ArgumentCase{"encryptFits", Fn::Encrypt, false, false, false, 8, 8, 0, 8},
        ArgumentCase{"b64NullIn", Fn::BinToB64, true, false, false, 3, 64, -1, kUntouched},
        ArgumentCase{"b64NullOut", Fn::BinToB64, false, true, false, 3, 64, -1, kUntouched},
        ArgumentCase{"b64NullOutLen", Fn::BinToB64, false, false, true, 3, 64, -1, kUntouched},
        ArgumentCase{"b64ZeroIn", Fn::BinToB64, false, false, false, 0, 64, -2, kUntouched},
        ArgumentCase{"b64NegativeMax", Fn::BinToB64, false, false, false, 3, -1, -2, kUntouched},
        // ZWTBinToB64 sets nOutLen only once the capacity check has passed.
        ArgumentCase{"b64TooSmall", Fn::BinToB64, false, false, false, 3, 3, -3, kUntouched},
        ArgumentCase{"b64OnePaddedTooSmall", Fn::BinToB64, false, false, false, 1, 3, -3, kUntouched},
        ArgumentCase{"b64Fits", Fn::BinToB64, false, false, false, 3, 4, 0, 4},
        ArgumentCase{"binNullIn", Fn::B64ToBin, true, false, false, 8, 64, -1, kUntouched},
        ArgumentCase{"binNullOut", Fn::B64ToBin, false, true, false, 8, 64, -1, kUntouched},
        ArgumentCase{"binNullOutLen", Fn::B64ToBin, false, false, true, 8, 64, -1, kUntouched},
        ArgumentCase{"binZeroIn", Fn::B64ToBin, false, false, false, 0, 64, -2, kUntouched},
        ArgumentCase{"binZeroMax", Fn::B64ToBin, false, false, false, 8, 0, -2, kUntouched},
        // Two groups may need six bytes, whatever they actually decode to.
        ArgumentCase{"binTwoGroupsTooSmall", Fn::B64ToBin, false, false, false, 8, 5, -3, 0},
        ArgumentCase{"binTwoGroupsFit", Fn::B64ToBin, false, false, false, 8, 6, 0, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// Works out the expected result without the codec: byte i is XORed with key byte i % 4, so byte 5
// uses key byte 1 again.
Bytes Scrambled(const Bytes& in) {
  Bytes out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i] ^ std::uint8_t(kCodecKeyText[i % 4]);
  return out;
}

// The lengths cover a part group (1 to 3), one full group (4), a group and one byte over (5) and
// two groups and one over (9). The output limit equals the input length, so no slack may be
// needed.
TEST(ZWTEncryptTest, XorsEachByteWithTheKeyByteOfItsPosition) {
  for (std::string_view text : {"1", "12", "123", "1234", "12345", "123456789"}) {
    Bytes in = ToBytes(text);
    Bytes out(in.size());
    std::int32_t outLen = kUntouched;
    ASSERT_EQ(ZWTEncrypt(in.data(), std::int32_t(in.size()), out.data(), &outLen, std::int32_t(out.size())), 0) << text;
    EXPECT_EQ(outLen, std::int32_t(in.size()));
    EXPECT_EQ(out, Scrambled(in)) << text;

    Bytes back(in.size());
    // XOR with the same key undoes itself, so the same call restores the text. outLen serves as
    // input length and as output; the length is passed by value before the call can overwrite it.
    ASSERT_EQ(ZWTEncrypt(out.data(), outLen, back.data(), &outLen, std::int32_t(back.size())), 0);
    EXPECT_EQ(back, in) << text;
  }
}

// Output is given up by whole groups of four: with room for 4 the fifth byte is missing, and with
// room for 3 nothing is written although three bytes would fit.
TEST(ZWTEncryptTest, ShortOutputKeepsTheWholeGroupsThatFitted) {
  const Bytes in = ToBytes("12345");
  const Bytes expected = Scrambled(in);
  struct Case {
    std::int32_t outMax, result, outLen;
  };
  for (Case c : {Case{5, 0, 5}, Case{4, -3, 4}, Case{3, -3, 0}}) {
    Bytes out(8, 0xEE);
    std::int32_t outLen = kUntouched;
    EXPECT_EQ(ZWTEncrypt(in.data(), 5, out.data(), &outLen, c.outMax), c.result) << c.outMax;
    EXPECT_EQ(outLen, c.outLen) << c.outMax;
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + c.outLen, out.begin())) << c.outMax;
    // Nothing past what nOutLen counts is written.
    EXPECT_TRUE(std::all_of(out.begin() + c.outLen, out.end(), [](auto b) { return b == 0xEE; })) << c.outMax;
  }
}

struct B64Case {
  std::string bin;
  std::string b64;
};

class Base64 : public ::testing::TestWithParam<B64Case> {};

TEST_P(Base64, EncodesAndDecodesTheStandardForm) {
  const auto& c = GetParam();
  char text[64];
  // '#' is outside the Base64 alphabet, so a NUL or an extra character written after the text
  // would show.
  std::memset(text, '#', sizeof text);
  std::int32_t outLen = kUntouched;
  ASSERT_EQ(ZWTBinToB64(reinterpret_cast<const unsigned char*>(c.bin.data()), std::int32_t(c.bin.size()), text, &outLen,
                        std::int32_t(c.b64.size())),
            0);
  ASSERT_EQ(std::string(text, outLen), c.b64);
  EXPECT_EQ(text[outLen], '#');  // no terminating NUL

  unsigned char bin[64];
  ASSERT_EQ(ZWTB64ToBin(c.b64.c_str(), std::int32_t(c.b64.size()), bin, &outLen, sizeof bin), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bin), outLen), c.bin);
}

// The last row is built with a length because its first byte is NUL. Its bytes also bring out both
// '/' and '+' of the alphabet.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64,
                         ::testing::Values(B64Case{"a", "YQ=="}, B64Case{"ab", "YWI="}, B64Case{"abc", "YWJj"},
                                           B64Case{"foobar", "Zm9vYmFy"}, B64Case{"fooba", "Zm9vYmE="},
                                           B64Case{std::string("\x00\xFF\xFE\x3E\x3F", 5), "AP/+Pj8="}));

TEST(Base64Test, RoundTripsEveryByteValueAndLength) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = std::uint8_t(i);
  for (std::int32_t n = 1; n <= 256; ++n) {
    // Every started group of three bytes takes four characters: n = 4 gives 4 * (6 / 3) = 8.
    const std::int32_t textMax = 4 * ((n + 2) / 3);
    std::string text(textMax + 1, '\0');
    std::int32_t textLen = 0;
    ASSERT_EQ(ZWTBinToB64(all.data(), n, text.data(), &textLen, textMax), 0) << n;
    ASSERT_EQ(textLen, textMax);
    // The decoder wants room for three bytes a group whatever the padding, so n = 1 still needs 3
    // bytes here for a result of 1.
    Bytes back(3 * ((textLen + 3) / 4));
    std::int32_t backLen = 0;
    ASSERT_EQ(ZWTB64ToBin(text.c_str(), textLen, back.data(), &backLen, std::int32_t(back.size())), 0) << n;
    ASSERT_EQ(backLen, n);
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + n, back.begin())) << n;
  }
}

struct DecodeCase {
  const char* name;
  std::string text;
  std::int32_t inLen;  // -1: the text's length
  std::string bin;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class Base64Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, DecodesWhatItCan) {
  const auto& c = GetParam();
  unsigned char bin[64];
  std::int32_t outLen = kUntouched;
  std::int32_t inLen = c.inLen < 0 ? std::int32_t(c.text.size()) : c.inLen;
  // Malformed text is expected to answer 0 as well, so a caller learns of a loss only from the
  // length and the bytes.
  ASSERT_EQ(ZWTB64ToBin(c.text.c_str(), inLen, bin, &outLen, sizeof bin), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bin), outLen), c.bin);
}

// Text without padding loses its tail: YWJ gives one byte and YQ none. For *A== the star counts as
// 63 and A as 0, so the byte is 63 * 4 + 0 = 252, or 0xFC. The highByte literal is split because A
// is a hex digit and would otherwise join the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decode,
    ::testing::Values(DecodeCase{"blanksBetween", "Y W J j", -1, "abc"},
                      DecodeCase{"leadingAndLineBreaks", " \tYW\r\nJj\n", -1, "abc"},
                      DecodeCase{"unpaddedThree", "YWJ", -1, "a"}, DecodeCase{"unpaddedTwo", "YQ", -1, ""},
                      DecodeCase{"single", "Y", -1, ""}, DecodeCase{"onlyBlanks", "   ", -1, ""},
                      DecodeCase{"paddingEndsTheText", "YQ==YWJj", -1, "a"},
                      // The declared length bounds where a group may start, not what a group reads.
                      DecodeCase{"groupPastDeclaredLength", "YWJjYWJj", 4, "abc"},
                      DecodeCase{"groupStraddlesDeclaredLength", "YWJjYWJj", 2, "abc"},
                      // Characters outside the alphabet decode as all ones, unreported.
                      DecodeCase{"outsideAlphabet", "*A==", -1, "\xFC"},
                      DecodeCase{"highByte",
                                 "\xC3"
                                 "A==",
                                 -1, "\xFC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodecExportTest, BundleExportsTheCodecWithCLinkage) {
  // The names are looked up unmangled: a function built with C++ linkage would be exported under
  // another name, and dlsym would return null.
  void* bundle = dlopen(VQPDE_BUNDLE_DIR "/Contents/MacOS/VQPDE", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(bundle, nullptr) << dlerror();
  for (const char* name : {"ZWTEncrypt", "ZWTBinToB64", "ZWTB64ToBin"}) EXPECT_NE(dlsym(bundle, name), nullptr) << name;
  dlclose(bundle);
}

}  // namespace
