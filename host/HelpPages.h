// Which help pages the desktop's viewer may be given: only files of the bundle's own help book.
// A page is opened by handing its path to the viewer as one argument, never through a shell.
#pragma once

#include <string>

// True when the page's file, with every symbolic link followed, lies inside the bundle's
// directory (also followed) and is a regular file.
bool HelpPageInsideBundle(const std::string& pagePath, const std::string& bundlePath);
