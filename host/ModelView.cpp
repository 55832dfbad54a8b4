/*
 * Builds a snapshot of a window and its tree of controls. ViewWindow reads the window's own state,
 * Walk then descends from the root control and appends to one flat vector, and NameControls runs
 * last because it compares finished entries with one another. Indexes into that vector, not
 * pointers, link a control to its parent, so the vector may grow during the walk. Strings from the
 * toolkit's Copy calls pass through TakeString, which releases them.
 */
#include "ModelView.h"

#include <climits>

namespace {

// Takes over the caller's reference: owned releases the string on return, after its UTF-8 copy is
// made. Pass it strings the caller owns, not borrowed ones; null gives an empty text.
std::string TakeString(CFStringRef string) {
  if (!string) return {};
  CFRef<CFStringRef> owned(string);
  return CFStringGetUTF8(string);
}

std::string TitleOf(ControlRef control) {
  CFStringRef title = nullptr;
  return CopyControlTitleAsCFString(control, &title) == noErr ? TakeString(title) : std::string();
}

// "cfst" answers a password field with its mask.
std::string TextOf(ControlRef control) {
  CFStringRef text = nullptr;
  return GetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text, nullptr) ==
                 noErr
             ? TakeString(text)
             : std::string();
}

// Depth-first: a control is appended before its children, so its index is known when they need it
// as parent. origin is taken by value on purpose: the caller passes the frame of
// view.controls.back(), and a reference to it would dangle once a deeper push_back reallocates the
// vector.
void Walk(ControlRef control, int parent, Rect origin, WindowView& view, ControlRef focus, ControlRef defaultButton,
          ControlRef cancelButton) {
  std::uint16_t count = 0;
  CountSubControls(control, &count);
  // Subcontrol indexes start at 1. One that cannot be fetched is skipped with whatever it embeds,
  // and its siblings are still read.
  for (std::uint16_t i = 1; i <= count; ++i) {
    ControlRef sub = nullptr;
    if (GetIndexedSubControl(control, i, &sub) != noErr) continue;
    ControlView c;
    c.ref = sub;
    c.serial = GetControlSerialNumber(sub);
    c.parent = parent;
    ControlKind kind{};
    GetControlKind(sub, &kind);
    c.kind = kind.kind;
    GetControlID(sub, &c.id);
    c.name = FormatControlID(c.id);
    GetControlBounds(sub, &c.bounds);
    // Rect is ordered top, left, bottom, right. With an origin at top 20, left 10, bounds of {5,
    // 5, 25, 105} give a frame of {25, 15, 45, 115}. The sums are made in int, hence the casts
    // back.
    c.frame = {std::int16_t(origin.top + c.bounds.top), std::int16_t(origin.left + c.bounds.left),
               std::int16_t(origin.top + c.bounds.bottom), std::int16_t(origin.left + c.bounds.right)};
    c.visible = IsControlVisible(sub);
    c.active = IsControlActive(sub);
    c.value = GetControlValue(sub);
    c.minimum = GetControlMinimum(sub);
    c.maximum = GetControlMaximum(sub);
    c.title = TitleOf(sub);
    CFStringRef tag = nullptr;
    if (CopyControlHelpTag(sub, &tag) == noErr) c.helpTag = TakeString(tag);
    if (c.kind == kControlKindEditText || c.kind == kControlKindPasswordText || c.kind == kControlKindStaticText)
      c.text = TextOf(sub);
    if (IsFieldKind(c.kind) && c.kind != kControlKindPopupButton) {
      // Starts at 0, 0 so that a failed read leaves an empty selection at the start of the text.
      ControlEditTextSelectionRec selection{0, 0};
      GetControlData(sub, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
      c.selectionStart = selection.selStart;
      c.selectionEnd = selection.selEnd;
    }
    if (MenuRef menu = GetControlPopupMenuHandle(sub))
      for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
        CFStringRef text = nullptr;
        // An item whose text cannot be read still gets an empty entry, so menu item n stays at
        // items[n - 1].
        c.items.push_back(CopyMenuItemTextAsCFString(menu, item, &text) == noErr ? TakeString(text) : std::string());
      }
    c.focused = sub == focus;
    c.isDefault = sub == defaultButton;
    c.isCancel = sub == cancelButton;
    view.controls.push_back(std::move(c));
    Walk(sub, int(view.controls.size()) - 1, view.controls.back().frame, view, focus, defaultButton, cancelButton);
  }
}

// Not symmetric: the middle of a must fall within b. A label from 10 to 26 has its middle at 18
// and so is on the row of a field from 8 to 30.
bool OnSameRow(const Rect& a, const Rect& b) {
  const int middle = (a.top + a.bottom) / 2;
  return middle >= b.top && middle <= b.bottom;
}

// A field is labelled by the nearest static text on its row that ends left of it, or failing
// that by the nearest one just above it that overlaps it across; only texts that are shown with
// it count.
void NameControls(WindowView& view) {
  for (ControlView& c : view.controls) {
    if (!IsFieldKind(c.kind)) {
      c.accessibleName = c.kind == kControlKindStaticText ? c.text : c.title;
      continue;
    }
    const ControlView* best = nullptr;
    int bestDistance = INT_MAX;
    for (const ControlView& label : view.controls) {
      if (label.kind != kControlKindStaticText || label.text.empty() || label.visible != c.visible) continue;
      int distance = INT_MAX;
      // The label may reach up to 4 units into the field. One ending at 92 before a field starting
      // at 100 has distance 8.
      if (OnSameRow(label.frame, c.frame) && label.frame.right <= c.frame.left + 4)
        distance = c.frame.left - label.frame.right;
      else if (label.frame.bottom <= c.frame.top + 2 && label.frame.left < c.frame.right &&
               label.frame.right > c.frame.left && c.frame.top - label.frame.bottom < 30)
        distance = 1000 + c.frame.top - label.frame.bottom;
      // The 1000 added for texts above puts them behind labels on the row at ordinary distances: a
      // gap of 6 above counts 1006, against 8 on the row. On a tie the earlier control in tree
      // order stays.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = &label;
      }
    }
    std::string name = best ? best->text : c.title;
    // A label's closing colon is punctuation for the eye, not part of the name.
    while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
    // This ending is three bytes of UTF-8, so it is compared and cut as a whole; the loop before
    // it handles single bytes.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "\xEF\xBC\x9A") == 0) name.resize(name.size() - 3);
    c.accessibleName = name;
  }
}

}  // namespace

bool IsFieldKind(OSType kind) {
  return kind == kControlKindEditText || kind == kControlKindPasswordText || kind == kControlKindPopupButton;
}

WindowView ViewWindow(WindowRef window) {
  WindowView view;
  view.ref = window;
  view.serial = GetWindowSerialNumber(window);
  CFStringRef title = nullptr;
  if (CopyWindowTitleAsCFString(window, &title) == noErr) view.title = TakeString(title);
  view.name = GetWindowNibName(window);
  // Must follow the reading of the title, which stands in when the window has no nib name.
  if (view.name.empty()) view.name = view.title;
  GetWindowBounds(window, &view.bounds);
  view.visible = IsWindowVisible(window);
  // These stay null when the window has no such control, and then no control is marked.
  ControlRef root = nullptr, focus = nullptr, defaultButton = nullptr, cancelButton = nullptr;
  GetKeyboardFocus(window, &focus);
  GetWindowDefaultButton(window, &defaultButton);
  GetWindowCancelButton(window, &cancelButton);
  if (GetRootControl(window, &root) == noErr)
    Walk(root, -1, Rect{0, 0, 0, 0}, view, focus, defaultButton, cancelButton);
  NameControls(view);
  return view;
}

std::vector<WindowView> ViewAllWindows() {
  std::vector<WindowView> views;
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) views.push_back(ViewWindow(w));
  return views;
}
