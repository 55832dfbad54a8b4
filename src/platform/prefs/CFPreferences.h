// Preferences: property-list values by key, kept per application, user scope and host. Set
// values are seen by CopyValue at once; Synchronize merges them into the stored file, so that
// two processes writing different keys both keep theirs.
//
// Files: "<preferences>/<application>.plist" for any host and
// "<preferences>/ByHost/<application>.<host name>.plist" for the current host, where
// <preferences> is StoreDirectory(scope, "preferences") (stores/StoreRoot.h). The any-application
// domain is ".GlobalPreferences".
#pragma once

#include "core/CFBase.h"
#include "core/CFString.h"
#include "core/ScopedBatch.h"

extern const CFStringRef kCFPreferencesAnyApplication;
extern const CFStringRef kCFPreferencesCurrentApplication;
// The user who runs the process; files private to that user.
extern const CFStringRef kCFPreferencesCurrentUser;
// All users of the computer; one file that everyone reads and only administrators write
// (stores/StoreRoot.h, StoreScopeWritable).
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentHost;
extern const CFStringRef kCFPreferencesAnyHost;

// Sets the value of key (a string) to a copy of value, which must be a property-list object;
// a null value removes the key. Other user or host names than the constants are ignored.
void CFPreferencesSetValue(CFStringRef key, CFTypeRef value, CFStringRef applicationID, CFStringRef userName,
                           CFStringRef hostName);
// The value of key, or null; the caller releases it.
CFTypeRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName,
                                 CFStringRef hostName);
// Writes the changes made in this process since the last synchronize into the file, under the
// file's lock, keeping every key another process wrote meanwhile, and reads back the result.
// False when the changes could not be written (they stay pending and visible here), which is
// always so for the shared scope of a user who is not an administrator. A merge that leaves the
// file as it was writes nothing.
bool CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);

// Our own addition for callers that synchronize once per value (the panes' controls do): between
// Begin and the matching End, a synchronize only notes its domain and answers true, and the
// outermost End synchronizes each noted domain once, as above, so a dialog's print writes each
// file once. End answers false when a domain could not be written; its changes stay pending and
// visible, and the next synchronize tries again. Batches nest.
void CFPreferencesBeginBatch();
bool CFPreferencesEndBatch();

// The batch of one scope; see ScopedBatch.
using CFPreferencesBatch = ScopedBatch<CFPreferencesBeginBatch, CFPreferencesEndBatch>;
