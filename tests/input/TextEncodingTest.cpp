/*
 * Checks that the plain and the JBA encoding queries both answer UTF-8.
 */
#include <gtest/gtest.h>

#include "input/TextEncoding.h"

namespace {

TEST(PaneEncodingTest, BothPanesUseUtf8) {
  EXPECT_EQ(GetCurrentPDEEncoding(), kCFStringEncodingUTF8);
  EXPECT_EQ(GetCurrentPDEEncodingJBA(), kCFStringEncodingUTF8);
}

}  // namespace
