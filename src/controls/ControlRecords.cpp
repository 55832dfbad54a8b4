#include "controls/ControlRecords.h"

#include "prefs/CFPreferences.h"

CFStringRef PreferenceUserOf(PreferenceScope scope) {
  switch (scope) {
    case PreferenceScope::kCurrentUser: return kCFPreferencesCurrentUser;
    case PreferenceScope::kAnyUser: return kCFPreferencesAnyUser;
    case PreferenceScope::kNone: break;
  }
  return nullptr;
}

ControlRecordsInit::ControlRecordsInit(CFStringEncoding& encoding, CFStringEncoding (*source)()) {
  encoding = source();
}
