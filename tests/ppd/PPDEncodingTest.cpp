/*
 * Checks how the LanguageEncoding a PPD declares becomes a CFStringEncoding. Names must match
 * exactly, in case and in length, and whatever does not match gives MacRoman, as do an absent name
 * and an absent PPD. The PPD record is built by hand, with only the encoding name filled in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ppd/PPDText.h"

namespace {

struct DeclaredCase {
  const char* declared;  // null: the PPD has no LanguageEncoding
  CFStringEncoding expected;
};

class PPDEncoding : public ::testing::TestWithParam<DeclaredCase> {};

TEST_P(PPDEncoding, MapsTheDeclaredNameExactly) {
  ppd_file_t ppd;
  std::memset(&ppd, 0, sizeof ppd);
  std::string declared = GetParam().declared ? GetParam().declared : "";
  // The field takes a writable char pointer, so it points into the local string, which must
  // outlive the call. A null declaration stays null, apart from the empty-string case.
  ppd.lang_encoding = GetParam().declared ? declared.data() : nullptr;
  // Starts at a value no case expects, so a call that leaves the output alone fails.
  CFStringEncoding encoding = kCFStringEncodingInvalidId;
  GetCFStringEncodingFromPPD(&ppd, &encoding);
  EXPECT_EQ(encoding, GetParam().expected);
}

// UTF-8 is known with and without the hyphen, but a lower-case spelling or a trailing space falls
// back to MacRoman.
INSTANTIATE_TEST_SUITE_P(Table, PPDEncoding,
                         ::testing::Values(DeclaredCase{"ISOLatin1", kCFStringEncodingISOLatin1},
                                           DeclaredCase{"WindowsANSI", kCFStringEncodingWindowsLatin1},
                                           DeclaredCase{"JIS83-RKSJ", kCFStringEncodingMacJapanese},
                                           DeclaredCase{"UTF-8", kCFStringEncodingUTF8},
                                           DeclaredCase{"UTF8", kCFStringEncodingUTF8},
                                           DeclaredCase{"utf-8", kCFStringEncodingMacRoman},
                                           DeclaredCase{"isolatin1", kCFStringEncodingMacRoman},
                                           DeclaredCase{"UTF-8 ", kCFStringEncodingMacRoman},
                                           DeclaredCase{"MacStandard", kCFStringEncodingMacRoman},
                                           DeclaredCase{"", kCFStringEncodingMacRoman},
                                           DeclaredCase{nullptr, kCFStringEncodingMacRoman}));

TEST(PPDEncodingTest, NoPPDGivesMacRoman) {
  // Starts at something other than MacRoman to show that the fallback is written.
  CFStringEncoding encoding = kCFStringEncodingUTF8;
  GetCFStringEncodingFromPPD(nullptr, &encoding);
  EXPECT_EQ(encoding, kCFStringEncodingMacRoman);
}

}  // namespace
