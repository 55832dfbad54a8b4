#include <gtest/gtest.h>

#include "controls/ControlRecords.h"
#include "input/TextEncoding.h"
#include "prefs/CFPreferences.h"

namespace {

CFStringEncoding currentPDEEncoding = kCFStringEncodingInvalidId;
const ControlRecordsInit recordsInit(currentPDEEncoding, GetCurrentPDEEncoding);

TEST(ControlRecordsTest, LoadTimeInitialisationSetsTheFilesEncoding) {
  EXPECT_EQ(currentPDEEncoding, kCFStringEncodingUTF8);
}

TEST(ControlRecordsTest, EachScopeNamesItsPreferenceUser) {
  EXPECT_EQ(PreferenceUserOf(PreferenceScope::kCurrentUser), kCFPreferencesCurrentUser);
  EXPECT_EQ(PreferenceUserOf(PreferenceScope::kAnyUser), kCFPreferencesAnyUser);
  EXPECT_EQ(PreferenceUserOf(PreferenceScope::kNone), nullptr);
}

}  // namespace
