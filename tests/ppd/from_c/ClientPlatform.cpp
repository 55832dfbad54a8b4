/*
 * Puts plain C functions over the C++ platform layer, so that a C program can make arrays, read
 * strings and open popups.
 */
#include "ClientPlatform.h"

#include <vector>

#include "core/CFArray.h"
#include "core/CFString.h"
#include "toolkit/Toolkit.h"

namespace {
// Owns the popups' windows, since callers only receive the control.
std::vector<WindowRef> windows;
}

CFMutableArrayRef ClientArrayCreate(void) { return CFArrayCreateMutable(0, &kCFTypeArrayCallBacks); }

long ClientArrayCount(CFMutableArrayRef array) { return CFArrayGetCount(array); }

bool ClientStringText(CFStringRef string, char* text, size_t size) {
  return string && CFGetTypeID(string) == CFStringGetTypeID() &&
         CFStringGetCString(string, text, CFIndex(size), kCFStringEncodingUTF8);
}

// Checks the types of the entry and its field but not the indexes, which must be in range.
bool ClientListField(CFMutableArrayRef array, long item, long field, char* text, size_t size) {
  const void* entry = CFArrayGetValueAtIndex(array, item);
  if (!entry || CFGetTypeID(entry) != CFArrayGetTypeID()) return false;
  return ClientStringText(static_cast<CFStringRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(entry), field)), text,
                          size);
}

void ClientRelease(const void* object) { CFRelease(object); }

ControlRef ClientPopupCreate(const char* const* items, int count) {
  const Rect bounds{40, 40, 240, 440}, popupBounds{10, 10, 30, 200};
  WindowRef window = nullptr;
  ControlRef popup = nullptr;
  if (CreateNewWindow(0, 0, &bounds, &window) != noErr) return nullptr;
  // Recorded before the popup is made, so the window is disposed even when that step fails.
  windows.push_back(window);
  if (CreateControlOfKind(window, &popupBounds, kControlKindPopupButton, &popup) != noErr) return nullptr;
  for (int i = 0; i < count; ++i) {
    CFRef<CFStringRef> text(CFStringCreateWithUTF8(items[i]));
    AppendMenuItemTextWithCFString(GetControlPopupMenuHandle(popup), text.get(), 0, 0, nullptr);
  }
  // Menu items count from 1, so the control's range is 1 to count.
  SetControlMinimum(popup, 1);
  SetControlMaximum(popup, count);
  return popup;
}

// Popups handed out earlier must not be used after this.
void ClientWindowsDispose(void) {
  for (WindowRef window : windows) DisposeWindow(window);
  windows.clear();
}
