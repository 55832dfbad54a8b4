// What an administrator keeps for all users of the computer: the job-accounting pane's account
// mode ("1": one set of settings for all users, "2": each user's own) and the administrators'
// password, read and written through the stores as a dialog does.
#pragma once

#include <string>

#include "core/CFString.h"
#include "credentials/CredentialStore.h"
#include "prefs/CFPreferences.h"
#include "stores/StoreRoot.h"
#include "support/Administrators.h"
#include "support/Children.h"

namespace vqtest {

// Keys of the sample PPD's printer.
inline const CFStringRef kSharedModeKey = CFSTR("VQZ_Officecom.corvane.mrt.printsettings.JBAManageTypeListReference");
inline const CFStringRef kSharedPasswordKey =
    CFSTR("VQZ_Officecom.corvane.mrt.printsettings.JBAAdminUserPasswordTextEditReference");

inline std::string SharedMode() {
  CFRef<CFTypeRef> value(CFPreferencesCopyValue(kSharedModeKey, kCFPreferencesAnyApplication, kCFPreferencesAnyUser,
                                                kCFPreferencesCurrentHost));
  return value && CFGetTypeID(value.get()) == CFStringGetTypeID()
             ? CFStringGetUTF8(static_cast<CFStringRef>(value.get()))
             : "<none>";
}

inline bool SaveSharedMode(const char* mode) {
  CFRef<CFStringRef> value(CFStringCreateWithUTF8(mode));
  CFPreferencesSetValue(kSharedModeKey, value.get(), kCFPreferencesAnyApplication, kCFPreferencesAnyUser,
                        kCFPreferencesCurrentHost);
  return CFPreferencesSynchronize(kCFPreferencesAnyApplication, kCFPreferencesAnyUser, kCFPreferencesCurrentHost);
}

inline std::string SharedPassword() {
  CFRef<CFStringRef> text(CredentialStoreCopyText(kSharedPasswordKey, kCFPreferencesAnyUser));
  return text ? CFStringGetUTF8(text.get()) : "<none>";
}

inline bool SaveSharedPassword(const char* password) {
  CFRef<CFStringRef> text(CFStringCreateWithUTF8(password));
  return CredentialStoreSetText(kSharedPasswordKey, text.get(), kCFPreferencesAnyUser);
}

// The administrators' password the tests choose.
inline constexpr const char* kSharedPassword = "adm1nPw";

// The stores under root as an administrator's dialog leaves them after choosing one set of
// settings for all users (with that password), written from a process of its own so that this
// one keeps no cached copy and no administrator's rights.
inline void SeedAllUsersMode(const std::string& root, const char* password) {
  RunInChildren(1, [&](int) {
    StoresSetRootDirectory(root);
    ScopedAdministrator administrator;
    return SaveSharedMode("1") && SaveSharedPassword(password);
  });
}

}  // namespace vqtest
