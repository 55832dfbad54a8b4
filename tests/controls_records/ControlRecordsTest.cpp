/*
 * Checks that a static ControlRecordsInit completes a table of access records before main runs. It
 * sets the preference user of the records it is given and stores the text encoding; the test then
 * compares those values and confirms that a record not given to it is unchanged.
 */
#include <gtest/gtest.h>

#include "controls/ControlRecords.h"
#include "input/TextEncoding.h"
#include "prefs/CFPreferences.h"

namespace {

// A table file in miniature: records first, then the initialiser that names them.
ControlAccessInfo modeAccessInfo = {0, 0, nullptr, CFSTR("com.corvane.mrt.printsettings.Mode"),
                                    CFSTR("com.corvane.mrt.printsettings.ModeReference")};
ControlAccessInfo userIDAccessInfo = {FourCC("cfst"), FourCC("cfst"), nullptr,
                                      CFSTR("com.corvane.mrt.printsettings.UserID"),
                                      CFSTR("com.corvane.mrt.printsettings.UserIDReference")};
ControlAccessInfo labelAccessInfo = {FourCC("text"), FourCC("text"), nullptr, nullptr, nullptr};
// Starts out invalid, so finding UTF-8 later proves that the initialiser stored it.
CFStringEncoding currentPDEEncoding = kCFStringEncodingInvalidId;

// Must stay below the records and the encoding: globals in one source file are dynamically
// initialised in the order of their definition.
const ControlRecordsInit recordsInit(currentPDEEncoding, GetCurrentPDEEncoding,
                                     {{&modeAccessInfo, PreferenceScope::kAnyUser},
                                      {&userIDAccessInfo, PreferenceScope::kCurrentUser}});

TEST(ControlRecordsTest, LoadTimeInitialisationFillsScopesAndEncoding) {
  EXPECT_EQ(modeAccessInfo.prefUser, kCFPreferencesAnyUser);
  EXPECT_EQ(userIDAccessInfo.prefUser, kCFPreferencesCurrentUser);
  EXPECT_EQ(labelAccessInfo.prefUser, nullptr);  // named nowhere, left alone
  EXPECT_EQ(currentPDEEncoding, kCFStringEncodingUTF8);
  // The rest of each record is what the table says.
  EXPECT_TRUE(CFEqual(userIDAccessInfo.ticketKey, CFSTR("com.corvane.mrt.printsettings.UserID")));
  EXPECT_EQ(userIDAccessInfo.getTag, FourCC("cfst"));
}

}  // namespace
