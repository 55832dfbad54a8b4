/*
 * Writes the preference user into access records, either for a single record or for a list of
 * entries while the bundle loads.
 */
#include "controls/ControlRecords.h"

#include "prefs/CFPreferences.h"

void SetPreferenceScope(ControlAccessInfo& info, PreferenceScope scope) {
  switch (scope) {
    case PreferenceScope::kCurrentUser: info.prefUser = kCFPreferencesCurrentUser; break;
    case PreferenceScope::kAnyUser: info.prefUser = kCFPreferencesAnyUser; break;
    case PreferenceScope::kNone: info.prefUser = nullptr; break;
  }
}

ControlRecordsInit::ControlRecordsInit(std::initializer_list<PreferenceScopeEntry> entries) {
  for (const PreferenceScopeEntry& entry : entries) SetPreferenceScope(*entry.info, entry.scope);
}

ControlRecordsInit::ControlRecordsInit(CFStringEncoding& encoding, CFStringEncoding (*source)(),
                                       std::initializer_list<PreferenceScopeEntry> entries)
    : ControlRecordsInit(entries) {
  // The delegated constructor has filled in the scopes by now; with no entries, only the encoding
  // is set.
  encoding = source();
}
