// The help viewer: bundles register their help book (a folder of HTML pages named in Info.plist
// by CFBundleHelpBookName and CFBundleHelpBookFolder), and code asks for a page of a book by
// the book's name. Every page opened is recorded as a help event; showing it is the front end's
// job (a desktop front end starts a browser with an argument vector, never through a shell).
#pragma once

#include <functional>
#include <string>

#include "bundle/CFURL.h"
#include "core/CFString.h"

enum : OSStatus {
  kAHNoError = 0,
  kAHBadName = -50,   // a page name that would leave the book's folder, or a missing argument
  kAHNotFound = -43,  // no such book, no such page, or a bundle without a help book
};

// Registers (or registers again) the help book of the bundle at the location.
OSStatus AHRegisterHelpBook(const FSRef* bundleLocation);
// Opens page (a file name such as "JBA_B.htm"; null: the book's front page) of the book,
// at anchor (may be null), and records {"event":"help","book":...,"page":...[,"anchor":...]}.
OSStatus AHGotoPage(CFStringRef bookName, CFStringRef page, CFStringRef anchor);

struct AHPageRequest {
  std::string book;
  std::string page;    // "" for the front page
  std::string anchor;  // "" for none
  std::string path;    // the page's file
};
// The front end's way to show what AHGotoPage found; none by default. Null removes it.
void AHSetPageOpener(std::function<void(const AHPageRequest&)> opener);
