/*
 * Builds windows and their controls from XML definitions. LoadNib reads and parses a file, or
 * reuses the parsed document of an unchanged bundle file, and hands out a reference that stays
 * valid until DisposeNibReference. CreateWindowFromNib looks up a window element by name and runs
 * a Reader over it, which creates the window and then its controls, each parent before its
 * children. The first problem stops the Reader, and the half-built window is disposed instead of
 * handed out.
 */
#include "toolkit/Nib.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <unordered_set>

#include "core/SmallFile.h"
#include "toolkit/ToolkitModel.h"

using namespace toolkit;

struct OpaqueIBNibRef {
  std::string path;
  // Shared with the cache for bundle files: disposing a reference leaves the cached document
  // usable, and replacing a cache entry leaves older references with the document they were made
  // from.
  std::shared_ptr<const pugi::xml_document> document;
};

namespace {

std::unordered_set<OpaqueIBNibRef*>& Nibs() {
  static std::unordered_set<OpaqueIBNibRef*> nibs;
  return nibs;
}

// Compares the address only, so a disposed reference is refused without being read.
OpaqueIBNibRef* LiveNib(IBNibRef nib) { return nib && Nibs().count(nib) ? nib : nullptr; }

// Definitions read from bundles, by path, with the identity the file had then. A dialog builds
// every window of a pane from the same definition of an installed bundle, which does not change
// under it; a file replaced or rewritten since is read anew.
struct BundleNib {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
  std::shared_ptr<const pugi::xml_document> document;
};
std::map<std::string, BundleNib>& BundleNibs() {
  static std::map<std::string, BundleNib> nibs;
  return nibs;
}
// A replaced file normally shows up by its inode, one rewritten in place by its size or its
// modification time, which is compared down to the nanosecond.
bool SameFile(const BundleNib& nib, const struct stat& st) {
  return nib.device == st.st_dev && nib.inode == st.st_ino && nib.size == st.st_size &&
         nib.modified.tv_sec == st.st_mtim.tv_sec && nib.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The attributes the reader takes, by the place of their name in kAttributeNames.
enum Attr {
  kKind,
  kX,
  kY,
  kWidth,
  kHeight,
  kSignature,
  kID,
  kCommand,
  kTitle,
  kEnabled,
  kVisible,
  kText,
  kMin,
  kMax,
  kValue,
  kDefault,
  kCancel,
  kName,
  kClass,
  kAttrCount
};
// Must keep the order of Attr. A name left out at the end would be a null pointer, which the
// Attributes constructor dereferences.
constexpr const char* kAttributeNames[kAttrCount] = {
    "kind",    "x",    "y",   "width", "height", "signature", "id",     "command", "title", "enabled",
    "visible", "text", "min", "max",   "value",  "default",   "cancel", "name",    "class"};

// An element's attributes that the reader takes, each the first of its name (the one a lookup by
// name finds), gathered in one walk over them instead of one walk per name.
class Attributes {
 public:
  explicit Attributes(const pugi::xml_node& node) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      const char* name = a.name();
      for (int i = 0; i < kAttrCount; ++i)
        if (kAttributeNames[i][0] == name[0] && std::strcmp(kAttributeNames[i], name) == 0) {
          // The parser lets an element repeat an attribute; later ones of the same name are
          // ignored here.
          if (!found_[i]) found_[i] = a;
          break;
        }
    }
  }
  // An attribute that was not written comes back empty: it tests false and its value is "".
  pugi::xml_attribute operator[](Attr which) const { return found_[which]; }

 private:
  pugi::xml_attribute found_[kAttrCount];
};

// Reading one window's description; the first problem ends it with a reason.
struct Reader {
  std::string error;

  // Always returns false, so a check can fail and return in one statement. Only the first message
  // is kept. A control with signature "main" and x "4o" gives: control "main": attribute x is not
  // a 16-bit number: "4o".
  bool Fail(const pugi::xml_node& node, const std::string& what) {
    if (error.empty()) {
      std::string where = node.name();
      if (auto name = node.attribute("name")) where += " \"" + std::string(name.value()) + "\"";
      if (auto sig = node.attribute("signature")) where += " \"" + std::string(sig.value()) + "\"";
      error = where + ": " + what;
    }
    return false;
  }

  // An absent attribute gives the fallback, which is not an error. A written one must be a decimal
  // number from its first character to its last, so "12 " and "+5" fail. It is parsed as long long
  // and checked against the range of Int before the cast, so "40000" for a 16-bit field is refused
  // instead of wrapping to a negative number.
  template <class Int>
  bool Number(const pugi::xml_node& node, const Attributes& attributes, Attr which, Int fallback, Int& out) {
    const char* name = kAttributeNames[which];
    pugi::xml_attribute a = attributes[which];
    if (!a) {
      out = fallback;
      return true;
    }
    std::string_view text = a.value();
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
        value < static_cast<long long>(std::numeric_limits<Int>::min()) ||
        value > static_cast<long long>(std::numeric_limits<Int>::max()))
      return Fail(node, std::string("attribute ") + name + " is not a " + std::to_string(sizeof(Int) * 8) +
                            "-bit number: \"" + std::string(text) + "\"");
    out = static_cast<Int>(value);
    return true;
  }

  // An absent attribute gives 0. The length is counted in UTF-8 bytes, and the first byte ends up
  // highest: "ok  " becomes 0x6F6B2020, the same order FormatControlID reads back.
  bool FourChars(const pugi::xml_node& node, const Attributes& attributes, Attr which, OSType& out) {
    const char* name = kAttributeNames[which];
    pugi::xml_attribute a = attributes[which];
    out = 0;
    if (!a) return true;
    std::string_view text = a.value();
    if (text.size() != 4) return Fail(node, std::string("attribute ") + name + " must be four characters");
    for (char c : text) out = (out << 8) | static_cast<unsigned char>(c);
    return true;
  }

  // Only the exact words count; "1" or "TRUE" is an error, not a false.
  bool Flag(const pugi::xml_node& node, const Attributes& attributes, Attr which, bool fallback, bool& out) {
    const char* name = kAttributeNames[which];
    pugi::xml_attribute a = attributes[which];
    if (!a) {
      out = fallback;
      return true;
    }
    std::string_view text = a.value();
    if (text == "true")
      out = true;
    else if (text == "false")
      out = false;
    else
      return Fail(node, std::string("attribute ") + name + " must be true or false");
    return true;
  }

  // Unlike the other readers, this one leaves out untouched when the attribute is absent.
  bool Text(const pugi::xml_node& node, const Attributes& attributes, Attr which, std::u16string& out) {
    const char* name = kAttributeNames[which];
    pugi::xml_attribute a = attributes[which];
    if (!a) return true;
    if (!UTF8ToUTF16(a.value(), out)) return Fail(node, std::string("attribute ") + name + " is not UTF-8");
    return true;
  }

  // Absent values count as 0, and a negative x or y is allowed. The sums are made as int, so an
  // edge beyond 16 bits is caught before it is narrowed. Rect takes top, left, bottom, right: x
  // 10, y 20, width 100 and height 30 give {20, 10, 50, 110}.
  bool Bounds(const pugi::xml_node& node, const Attributes& a, Rect& out) {
    std::int16_t x, y, width, height;
    if (!Number(node, a, kX, std::int16_t(0), x) || !Number(node, a, kY, std::int16_t(0), y) ||
        !Number(node, a, kWidth, std::int16_t(0), width) || !Number(node, a, kHeight, std::int16_t(0), height))
      return false;
    if (width < 0 || height < 0) return Fail(node, "negative width or height");
    if (int(x) + width > 0x7FFF || int(y) + height > 0x7FFF) return Fail(node, "bounds beyond 16 bits");
    out = Rect{y, x, std::int16_t(y + height), std::int16_t(x + width)};
    return true;
  }

  // The root kind has no name here, so a definition cannot ask for a second root.
  static bool KindFromName(std::string_view name, OSType& kind) {
    static const std::pair<const char*, OSType> kinds[] = {
        {"userpane", kControlKindUserPane},     {"popup", kControlKindPopupButton},
        {"checkbox", kControlKindCheckBox},     {"radio", kControlKindRadioButton},
        {"edittext", kControlKindEditText},     {"password", kControlKindPasswordText},
        {"statictext", kControlKindStaticText}, {"button", kControlKindPushButton},
        {"groupbox", kControlKindGroupBox},
    };
    for (const auto& [n, k] : kinds)
      if (name == n) {
        kind = k;
        return true;
      }
    return false;
  }

  // Real definitions nest a few levels; the limit keeps the reader and every later walk of the
  // control tree off the end of the stack.
  static constexpr int kMaxNesting = 100;

  // Reads one control element and, by recursion, the controls inside it. The window's own children
  // have depth 1. Items are read before the range, because a popup's default maximum is its number
  // of items.
  bool Control(const pugi::xml_node& node, OpaqueWindowPtr* window, OpaqueControlRef* parent, int depth) {
    if (depth > kMaxNesting)
      return Fail(node, "controls nested deeper than " + std::to_string(kMaxNesting) + " levels");
    const Attributes a(node);
    OSType kind;
    if (!a[kKind]) return Fail(node, "no kind");
    if (!KindFromName(a[kKind].value(), kind))
      return Fail(node, "unknown kind \"" + std::string(a[kKind].value()) + "\"");
    Rect bounds;
    if (!Bounds(node, a, bounds)) return false;
    auto control = NewControl(window, kind, bounds);
    OpaqueControlRef* c = control.get();
    // Attached before the rest is read, so that the parent's child list keeps c valid after the
    // move, and a control that fails later already belongs to the window that gets disposed.
    AttachControl(parent, std::move(control));
    if (!FourChars(node, a, kSignature, c->id.signature) || !Number(node, a, kID, std::int32_t(0), c->id.id) ||
        !FourChars(node, a, kCommand, c->command) || !Text(node, a, kTitle, c->title) ||
        !Flag(node, a, kEnabled, true, c->active) || !Flag(node, a, kVisible, true, c->visible))
      return false;
    if (a[kText]) {
      if (!IsTextKind(kind)) return Fail(node, "text on a control that holds no text");
      std::u16string text;
      if (!Text(node, a, kText, text)) return false;
      // SetFieldText stores the length as a 16-bit selection position, so longer text would not
      // fit.
      if (text.size() > 0x7FFF) return Fail(node, "text too long");
      SetFieldText(c, std::move(text));
    }
    for (pugi::xml_node item : node.children("item")) {
      if (kind != kControlKindPopupButton) return Fail(node, "items on a control that is not a popup");
      std::u16string text;
      if (!UTF8ToUTF16(item.text().get(), text)) return Fail(node, "item is not UTF-8");
      // The item count becomes the popup's 16-bit maximum below.
      if (c->menu->items.size() >= 0x7FFF) return Fail(node, "too many items");
      c->menu->items.push_back({std::move(text), 0});
    }
    // Other kinds fall back to the range NewControl gave them, such as a maximum of 1 for a
    // checkbox. Popup values count items from 1, so three items give 1 to 3.
    std::int16_t fallbackMin = c->minimum, fallbackMax = c->maximum;
    if (kind == kControlKindPopupButton) {
      fallbackMin = 1;
      fallbackMax = std::int16_t(c->menu->items.size());
    }
    std::int16_t minimum, maximum, value;
    if (!Number(node, a, kMin, fallbackMin, minimum) || !Number(node, a, kMax, fallbackMax, maximum)) return false;
    // Only a contradiction the definition spells out is an error. If one side is a fallback, the
    // minimum is lowered to the maximum: a popup without items has 1 and 0 and ends up with 0 and
    // 0. Either way ClampValue gets a valid range.
    if (maximum < minimum && (a[kMin] && a[kMax])) return Fail(node, "max below min");
    c->minimum = std::min(minimum, maximum);
    c->maximum = maximum;
    if (!Number(node, a, kValue, c->minimum, value)) return false;
    c->value = value;
    // A value outside the range is moved to the nearest end, not refused: 9 in a popup of three
    // items becomes 3.
    ClampValue(c);
    bool isDefault, isCancel;
    if (!Flag(node, a, kDefault, false, isDefault) || !Flag(node, a, kCancel, false, isCancel)) return false;
    if ((isDefault || isCancel) && kind != kControlKindPushButton)
      return Fail(node, "only a button can be a window's default or cancel button");
    // If several buttons claim the role, the last one read gets it.
    if (isDefault) window->defaultButton = c;
    if (isCancel) window->cancelButton = c;
    for (pugi::xml_node child : node.children()) {
      // Skips comments and stray text between elements, and the items already read above.
      if (child.type() != pugi::node_element || std::strcmp(child.name(), "item") == 0) continue;
      if (std::strcmp(child.name(), "control") != 0) return Fail(child, "unknown element");
      if (!IsEmbedderKind(kind)) return Fail(node, "only userpane and groupbox hold controls");
      if (!Control(child, window, c, depth + 1)) return false;
    }
    return true;
  }

  // Without a class attribute the window is a document window; a name that is not in the table is
  // an error.
  bool WindowClassFromName(const pugi::xml_node& node, const Attributes& attributes, WindowClass& out) {
    static const std::pair<const char*, WindowClass> classes[] = {
        {"document", kDocumentWindowClass},
        {"modal", kModalWindowClass},
        {"movablemodal", kMovableModalWindowClass},
        {"alert", kAlertWindowClass},
        {"movablealert", kMovableAlertWindowClass},
        {"floating", kFloatingWindowClass},
        {"sheet", kSheetWindowClass},
        {"plain", kPlainWindowClass},
    };
    pugi::xml_attribute a = attributes[kClass];
    out = kDocumentWindowClass;
    if (!a) return true;
    for (const auto& [n, c] : classes)
      if (std::strcmp(a.value(), n) == 0) {
        out = c;
        return true;
      }
    return Fail(node, "unknown window class \"" + std::string(a.value()) + "\"");
  }

  // Returns null after any failure, with the reason in error. Attributes that decide the window's
  // class and bounds are checked before anything is created, so those failures have nothing to
  // undo.
  WindowRef Window(const pugi::xml_node& node) {
    const Attributes a(node);
    WindowClass windowClass;
    std::int16_t x, y, width, height;
    if (!WindowClassFromName(node, a, windowClass) || !Number(node, a, kX, std::int16_t(0), x) ||
        !Number(node, a, kY, std::int16_t(0), y) || !Number(node, a, kWidth, std::int16_t(-1), width) ||
        !Number(node, a, kHeight, std::int16_t(-1), height))
      return nullptr;
    // The fallback of -1 makes a missing size fail here, while a control's missing size counts as
    // 0. A written 0 passes.
    if (width < 0 || height < 0) return Fail(node, "width and height required"), nullptr;
    if (int(x) + width > 0x7FFF || int(y) + height > 0x7FFF) return Fail(node, "bounds beyond 16 bits"), nullptr;
    Rect bounds{y, x, std::int16_t(y + height), std::int16_t(x + width)};
    WindowRef window = nullptr;
    CreateNewWindow(windowClass, kWindowNoAttributes, &bounds, &window);
    // Set before the children are read; WindowDisplayName prefers this name to the title in event
    // records.
    window->nibName = a[kName].value();
    bool ok = Text(node, a, kTitle, window->title);
    for (pugi::xml_node child : node.children()) {
      if (!ok) break;
      if (child.type() != pugi::node_element) continue;
      if (std::strcmp(child.name(), "control") != 0)
        ok = Fail(child, "unknown element");
      else
        ok = Control(child, window, window->root.get(), 1);
    }
    if (!ok) {
      DisposeWindow(window);
      return nullptr;
    }
    return window;
  }
};

// Sets *nib only on full success; until then it is null and the unique_ptr frees the half-made
// reference on every early return. error may be null. fromBundle decides whether the cache is
// used: a file loaded by path is parsed each time.
OSStatus LoadNib(const std::string& path, IBNibRef* nib, std::string* error, bool fromBundle) {
  if (!nib) return paramErr;
  *nib = nullptr;
  auto loaded = std::make_unique<OpaqueIBNibRef>();
  loaded->path = path;
  // A device or a pipe could be endless; a definition is a few kilobytes. The file is judged
  // and read through one descriptor, so one swapped for a pipe after the look cannot be read.
  SmallFile file(path, std::size_t(16) << 20);
  if (file.status() == SmallFileRead::CannotOpen) {
    if (error) *error = path + ": cannot be read";
    return nibFileNotFoundErr;
  }
  if (file.status() != SmallFileRead::Read) {
    if (error)
      *error = path + (file.status() == SmallFileRead::TooLarge ? ": larger than 16 MiB"
                                                                : ": cannot be read (not a regular file)");
    return nibFileNotFoundErr;
  }
  // The identity comes from the file already opened, so the cache comparison speaks of the same
  // file that would be read.
  const struct stat& st = file.info();
  auto cached = fromBundle ? BundleNibs().find(path) : BundleNibs().end();
  if (cached != BundleNibs().end() && SameFile(cached->second, st)) {
    loaded->document = cached->second.document;
  } else {
    std::string bytes;
    if (file.Read(bytes) != SmallFileRead::Read) {
      if (error) *error = path + ": cannot be read";
      return nibFileNotFoundErr;
    }
    auto document = std::make_shared<pugi::xml_document>();
    // load_buffer makes its own copy, so the document does not depend on bytes, which goes away at
    // the end of this block.
    pugi::xml_parse_result result = document->load_buffer(bytes.data(), bytes.size());
    if (!result) {
      if (error) *error = path + ": " + result.description() + " at byte " + std::to_string(result.offset);
      return nibMalformedErr;
    }
    if (std::strcmp(document->document_element().name(), "nib") != 0) {
      if (error) *error = path + ": the root element is not <nib>";
      return nibMalformedErr;
    }
    // Reached only after parsing and the root check, so a malformed file is never cached and is
    // tried anew next time. A stale entry for the path is overwritten. It must precede the move
    // below, which empties document.
    if (fromBundle) BundleNibs()[path] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, document};
    loaded->document = std::move(document);
  }
  *nib = loaded.release();
  // From here the caller owns the reference and gives it back through DisposeNibReference.
  Nibs().insert(*nib);
  return noErr;
}

}  // namespace

OSStatus CreateNibReferenceWithPath(const std::string& path, IBNibRef* nib, std::string* error) {
  return LoadNib(path, nib, error, false);
}

// A failure gives only a status, since no error text is requested from LoadNib. A missing resource
// gives nibFileNotFoundErr, like a file that cannot be read.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* nib) {
  if (!nib) return paramErr;
  *nib = nullptr;
  if (!bundle || !name) return paramErr;
  CFRef<CFURLRef> url(CFBundleCopyResourceURL(bundle, name, CFSTR("nib"), nullptr));
  if (!url) return nibFileNotFoundErr;
  return LoadNib(CFURLGetPath(url.get()), nib, nullptr, true);
}

// Null and already disposed references are ignored. Windows built from the reference do not need
// it any more, because their texts and values were copied into the controls.
void DisposeNibReference(IBNibRef nib) {
  if (!LiveNib(nib)) return;
  Nibs().erase(nib);
  delete nib;
}

// The definition is only read, so one reference can build the same window many times, each call
// giving a new one. *window is null on every failure: paramErr for a stale reference or null name,
// nibObjectNotFoundErr when no window has the name, nibMalformedErr when the Reader refuses its
// description.
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* window) {
  if (!window) return paramErr;
  *window = nullptr;
  OpaqueIBNibRef* n = LiveNib(nib);
  if (!n || !windowName) return paramErr;
  std::string name = CFStringGetUTF8(windowName);
  // Looks only at direct children of the root and takes the first match.
  pugi::xml_node node = n->document->document_element().find_child_by_attribute("window", "name", name.c_str());
  if (!node) return nibObjectNotFoundErr;
  Reader reader;
  *window = reader.Window(node);
  return *window ? noErr : nibMalformedErr;
}

// An empty result means either a stale window or one without a name.
std::string GetWindowNibName(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  return w ? w->nibName : std::string();
}

// Also changes how the window appears in later event records; an empty name makes them use the
// title again.
OSStatus SetWindowNibName(WindowRef window, const std::string& name) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return paramErr;
  w->nibName = name;
  return noErr;
}
