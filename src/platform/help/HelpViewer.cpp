/*
 * Keeps a table of help books, from book name to bundle path and folder, and turns a page request
 * into a file found among that bundle's resources. Registration has to come first, since a request
 * for a name not in the table fails. A request that finds its page is recorded as an event before
 * the opener, if one is set, is called, so the log has it with or without a front end.
 */
#include "help/HelpViewer.h"

#include <map>

#include "bundle/CFBundle.h"
#include "events/EventLog.h"

namespace {

// A book is kept by its bundle's location, so registering does not keep the bundle open.
struct Book {
  std::string bundlePath;
  std::string folder;
};

std::map<std::string, Book>& Books() {
  static std::map<std::string, Book> books;
  return books;
}

std::function<void(const AHPageRequest&)>& Opener() {
  // Allocated once and not deleted, so it outlives the destructors of static objects at exit.
  static auto* opener = new std::function<void(const AHPageRequest&)>();
  return *opener;
}

// The result is borrowed from the bundle's info dictionary, so the bundle must outlive its use. A
// missing, empty or non-string value gives null.
CFStringRef InfoString(CFBundleRef bundle, CFStringRef key) {
  CFTypeRef v = CFBundleGetValueForInfoDictionaryKey(bundle, key);
  return v && CFGetTypeID(v) == CFStringGetTypeID() && CFStringGetLength(static_cast<CFStringRef>(v)) > 0
             ? static_cast<CFStringRef>(v)
             : nullptr;
}

// A file name inside the folder: no separators, no parent or current directory.
bool IsPageName(const std::string& page) {
  // The explicit length 3 keeps the NUL in the set; without it the literal would end at the
  // backslash. "a/b.htm" is refused, "a..b.htm" passes.
  return !page.empty() && page != "." && page != ".." &&
         page.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

OSStatus AHRegisterHelpBook(const FSRef* bundleLocation) {
  if (!bundleLocation) return kAHBadName;
  CFRef<CFBundleRef> bundle(CFBundleCreateWithPath(bundleLocation->path, nullptr));
  if (!bundle) return kAHNotFound;
  CFStringRef name = InfoString(bundle.get(), CFSTR("CFBundleHelpBookName"));
  CFStringRef folder = InfoString(bundle.get(), CFSTR("CFBundleHelpBookFolder"));
  if (!name || !folder) return kAHNotFound;
  // Registering a name again replaces its earlier bundle and folder.
  Books()[CFStringGetUTF8(name)] = Book{bundleLocation->path, CFStringGetUTF8(folder)};
  return kAHNoError;
}

OSStatus AHGotoPage(CFStringRef bookName, CFStringRef page, CFStringRef anchor) {
  if (!bookName) return kAHBadName;
  std::string book = CFStringGetUTF8(bookName);
  auto found = Books().find(book);
  if (found == Books().end()) return kAHNotFound;
  std::string pageName = page ? CFStringGetUTF8(page) : "";
  if (page && !IsPageName(pageName)) return kAHBadName;

  CFRef<CFBundleRef> bundle(CFBundleCreateWithPath(found->second.bundlePath, nullptr));
  CFRef<CFStringRef> folder(CFStringCreateWithUTF8(found->second.folder));
  CFRef<CFURLRef> url;
  if (page) {
    url.reset(CFBundleCopyResourceURL(bundle.get(), page, nullptr, folder.get()));
  } else {
    for (CFStringRef front : {CFSTR("index.html"), CFSTR("index.htm")})
      if (!url) url.reset(CFBundleCopyResourceURL(bundle.get(), front, nullptr, folder.get()));
  }
  if (!url) return kAHNotFound;

  // The front page is logged as null, while the opener gets an empty page name for it.
  const EventValue shownPage = page ? EventValue(pageName) : EventValue(nullptr);
  if (anchor)
    RecordEvent("help", {{"book", book}, {"page", shownPage}, {"anchor", CFStringGetUTF8(anchor)}});
  else
    RecordEvent("help", {{"book", book}, {"page", shownPage}});
  if (Opener()) Opener()({book, pageName, anchor ? CFStringGetUTF8(anchor) : "", CFURLGetPath(url.get())});
  return kAHNoError;
}

void AHSetPageOpener(std::function<void(const AHPageRequest&)> opener) { Opener() = std::move(opener); }
