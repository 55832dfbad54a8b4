#include "controls/ControlRecords.h"

#include "prefs/CFPreferences.h"

ControlRecordsInit::ControlRecordsInit(std::initializer_list<PreferenceScopeEntry> entries) {
  for (const PreferenceScopeEntry& entry : entries) {
    entry.info->prefUser =
        entry.scope == PreferenceScope::kAnyUser ? kCFPreferencesAnyUser : kCFPreferencesCurrentUser;
  }
}

ControlRecordsInit::ControlRecordsInit(CFStringEncoding& encoding, CFStringEncoding (*source)(),
                                       std::initializer_list<PreferenceScopeEntry> entries)
    : ControlRecordsInit(entries) {
  encoding = source();
}
