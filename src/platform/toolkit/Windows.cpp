/*
 * Implements windows as records in one shared model: a map that owns them and a separate list that
 * gives their front-to-back order. A handle is passed through LiveWindow before it is used, so a
 * stale one gives an error code, a null or zero result, or no action. Changes of bounds go through
 * one helper that stores the new rectangle and then sends an event; showing and selecting also
 * send events. Handlers run inside those calls and may dispose of a window, so code that goes on
 * afterwards looks the handle up again. Redraw state is a single bounding rectangle with a pending
 * flag.
 */
#include <algorithm>

#include "toolkit/ToolkitModel.h"

using namespace toolkit;

namespace {

// Rect fields run top, left, bottom, right, so this screen is 1280 wide and 800 high.
constexpr Rect kMainScreen{0, 0, 800, 1280};
// Room for the menu bar at the top of the main screen.
constexpr std::int16_t kMenuBarHeight = 22;
// Added once to both axes from the origin's corner. Nothing counts earlier cascades, so two
// windows cascaded from the same origin land on the same spot.
constexpr std::int16_t kCascadeStep = 20;

std::int16_t Width(const Rect& r) { return std::int16_t(r.right - r.left); }
std::int16_t Height(const Rect& r) { return std::int16_t(r.bottom - r.top); }

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool Contains(const Rect& outer, const Rect& inner) {
  return outer.top <= inner.top && outer.left <= inner.left && outer.bottom >= inner.bottom &&
         outer.right >= inner.right;
}

Rect Union(const Rect& a, const Rect& b) {
  return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}

// The order list also holds hidden windows, so the first entry is not necessarily the answer.
OpaqueWindowPtr* FrontVisible() {
  for (OpaqueWindowPtr* w : TheModel().windowOrder)
    if (w->visible) return w;
  return nullptr;
}

// Expects window->bounds to hold the new rectangle already, with before as the old one. A move
// alone sets the origin flag, a resize from a fixed corner sets the size flag, and dragging the
// top-left corner sets both.
void SendBoundsChanged(OpaqueWindowPtr* window, const Rect& before) {
  std::uint32_t attributes = 0;
  if (Width(before) != Width(window->bounds) || Height(before) != Height(window->bounds))
    attributes |= kWindowBoundsChangeSizeChanged;
  if (before.top != window->bounds.top || before.left != window->bounds.left)
    attributes |= kWindowBoundsChangeOriginChanged;
  if (!attributes) return;
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanged, 0, kEventAttributeNone, &event);
  WindowRef ref = window;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
  SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
  SetEventParameter(event, kEventParamOriginalBounds, typeQDRectangle, sizeof before, &before);
  SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof window->bounds, &window->bounds);
  SendEventToEventTarget(event, window->target.get());
  ReleaseEvent(event);
}

// An unchanged rectangle sends nothing, so a handler that sets the same bounds again does not
// start another round of events. The window may be disposed of by the time this returns.
void ChangeBounds(OpaqueWindowPtr* window, const Rect& bounds) {
  Rect before = window->bounds;
  if (SameRect(before, bounds)) return;
  // Stored before the event goes out, so a handler that asks for the bounds gets the new ones.
  window->bounds = bounds;
  SendBoundsChanged(window, before);
}

// The member pointer chooses which button field to write, so the default and cancel buttons share
// one set of checks. A null button skips the ownership check and clears the field.
OSStatus SetButton(WindowRef window, ControlRef button, OpaqueControlRef* OpaqueWindowPtr::*slot) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  if (button) {
    OpaqueControlRef* c = LiveControl(button);
    if (!c || c->window != w) return errUnknownControl;
  }
  w->*slot = button;
  return noErr;
}

// The result is nulled before the window is checked, so a stale window leaves the caller with null
// and not an old pointer.
OSStatus GetButton(WindowRef window, ControlRef* button, OpaqueControlRef* OpaqueWindowPtr::*slot) {
  if (!button) return paramErr;
  *button = nullptr;
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  *button = w->*slot;
  return noErr;
}

OSStatus SetTitleString(WindowRef window, CFStringRef title, std::u16string OpaqueWindowPtr::*slot) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  if (!title) return paramErr;
  w->*slot = CFStringGetUTF16(title);
  return noErr;
}

// On success the caller owns the new string and must release it; on a stale window *title is null.
OSStatus CopyTitleString(WindowRef window, CFStringRef* title, std::u16string OpaqueWindowPtr::*slot) {
  if (!title) return paramErr;
  *title = nullptr;
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  *title = CFStringCreateWithUTF16(w->*slot);
  return noErr;
}

}  // namespace

namespace toolkit {

// The window must be live on entry, but a handler may dispose of it during the send. Callers that
// go on using it must check their handle again.
OSStatus SendWindowEvent(OpaqueWindowPtr* window, std::uint32_t kind) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kind, 0, kEventAttributeNone, &event);
  WindowRef ref = window;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
  // The status is kept in a local so that the event can be released before returning.
  OSStatus status = SendEventToEventTarget(event, window->target.get());
  ReleaseEvent(event);
  return status;
}

}  // namespace toolkit

Rect GetMainScreenBounds() { return kMainScreen; }

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* bounds, WindowRef* window) {
  if (!window) return paramErr;
  *window = nullptr;
  // Only inverted rectangles are refused; zero width or height is accepted.
  if (!bounds || bounds->bottom < bounds->top || bounds->right < bounds->left) return paramErr;
  auto w = std::make_shared<OpaqueWindowPtr>();
  w->serial = ++TheModel().lastSerial;
  w->windowClass = windowClass;
  w->attributes = attributes;
  w->bounds = *bounds;
  w->port.window = w.get();
  w->target = std::make_shared<OpaqueEventTargetRef>();
  w->target->window = w.get();
  // The root uses window-local coordinates: bounds {100, 50, 400, 650} give a root of {0, 0, 300,
  // 600}.
  w->root = NewControl(w.get(), kControlKindRoot, Rect{0, 0, Height(*bounds), Width(*bounds)});
  Model& model = TheModel();
  // The window enters the model only once its port, target and root are set, so nothing that walks
  // the model meets a half-built one.
  model.windows[w.get()] = w;
  model.windowOrder.insert(model.windowOrder.begin(), w.get());
  *window = w.get();
  return noErr;
}

void DisposeWindow(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return;
  Model& model = TheModel();
  // The map entry is an owning pointer that is erased at the end; this copy keeps w valid until
  // the function returns.
  std::shared_ptr<OpaqueWindowPtr> held = model.windows[w];
  if (w->visible) {
    w->visible = false;
    RecordWindowShown(w, false);
  }
  EndModalLoopsFor(w);
  // Cleared before the controls are killed, so the window never points at a control that has gone.
  w->focus = w->defaultButton = w->cancelButton = nullptr;
  KillControlTree(w->root.get());
  w->dead = true;
  // The target is shared and can outlast the window if something else holds it; the flag marks it
  // as finished for such a holder.
  w->target->dead = true;
  // Each handler is flagged and dropped from the model's registry while the target's list still
  // holds it. Clearing the list first would leave nothing to find the registry entries by.
  for (auto& handler : w->target->handlers) {
    handler->removed = true;
    model.handlers.erase(handler.get());
  }
  w->target->handlers.clear();
  model.windowOrder.erase(std::remove(model.windowOrder.begin(), model.windowOrder.end(), w), model.windowOrder.end());
  model.windows.erase(w);
}

bool IsValidWindowPtr(WindowRef window) { return LiveWindow(window) != nullptr; }

void ShowWindow(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w || w->visible) return;
  // Set before the draw event, so a handler sees the window as visible. The early return above
  // means showing it twice draws it once.
  w->visible = true;
  RecordWindowShown(w, true);
  SendWindowEvent(w, kEventWindowDrawContent);
}

// The window keeps its place in the order, so showing it again brings it back there. No other
// window is sent an activation.
void HideWindow(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w || !w->visible) return;
  w->visible = false;
  RecordWindowShown(w, false);
}

void SelectWindow(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return;
  // Must be read before the reordering; afterwards a visible w would itself be the frontmost. With
  // A in front of B, selecting B finds A here, then deactivates A and activates B.
  OpaqueWindowPtr* previous = FrontVisible();
  auto& order = TheModel().windowOrder;
  order.erase(std::remove(order.begin(), order.end(), w), order.end());
  order.insert(order.begin(), w);
  // A hidden window still moves to the head of the list but gets no events, and the visible front
  // window stays active.
  if (!w->visible || previous == w) return;
  // Either handler may dispose of a window; the second event goes only to one still there.
  WindowRef selected = w;
  if (previous) SendWindowEvent(previous, kEventWindowDeactivated);
  if (LiveWindow(selected)) SendWindowEvent(w, kEventWindowActivated);
}

bool IsWindowVisible(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  return w && w->visible;
}

WindowRef FrontWindow() { return FrontVisible(); }

WindowRef GetWindowList() {
  const auto& order = TheModel().windowOrder;
  return order.empty() ? nullptr : order.front();
}

WindowRef GetNextWindow(WindowRef window) {
  if (!LiveWindow(window)) return nullptr;
  const auto& order = TheModel().windowOrder;
  auto it = std::find(order.begin(), order.end(), window);
  // The iterator advances only if the window was found, and the second test catches the last
  // window, which has none behind it.
  return it == order.end() || ++it == order.end() ? nullptr : *it;
}

std::uint64_t GetWindowSerialNumber(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  return w ? w->serial : 0;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
  return SetTitleString(window, title, &OpaqueWindowPtr::title);
}
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* title) {
  return CopyTitleString(window, title, &OpaqueWindowPtr::title);
}
OSStatus SetWindowAlternateTitle(WindowRef window, CFStringRef title) {
  return SetTitleString(window, title, &OpaqueWindowPtr::alternateTitle);
}
OSStatus CopyWindowAlternateTitle(WindowRef window, CFStringRef* title) {
  return CopyTitleString(window, title, &OpaqueWindowPtr::alternateTitle);
}

void SetWindowKind(WindowRef window, std::int16_t kind) {
  if (OpaqueWindowPtr* w = LiveWindow(window)) w->kind = kind;
}
std::int16_t GetWindowKind(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  return w ? w->kind : 0;
}
void SetWRefCon(WindowRef window, SRefCon data) {
  if (OpaqueWindowPtr* w = LiveWindow(window)) w->refCon = data;
}
SRefCon GetWRefCon(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  return w ? w->refCon : nullptr;
}

// The port is a member of the window itself, so the pointer is good only as long as the window
// exists.
CGrafPtr GetWindowPort(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  return w ? &w->port : nullptr;
}

WindowRef GetWindowFromPort(CGrafPtr port) { return port ? LiveWindow(port->window) : nullptr; }

// As with the attributes and bounds getters, a stale window leaves the caller's output untouched,
// so the status must be checked before the value is read.
OSStatus GetWindowClass(WindowRef window, WindowClass* windowClass) {
  if (!windowClass) return paramErr;
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  *windowClass = w->windowClass;
  return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes) {
  if (!attributes) return paramErr;
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  *attributes = w->attributes;
  return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  // A bit in both masks has no clear meaning, so the whole call is refused and nothing changes.
  // Bits in neither mask keep their value.
  if (setThese & clearThese) return paramErr;
  w->attributes = (w->attributes | setThese) & ~clearThese;
  return noErr;
}

OSStatus SetWindowDefaultButton(WindowRef window, ControlRef button) {
  return SetButton(window, button, &OpaqueWindowPtr::defaultButton);
}
OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* button) {
  return GetButton(window, button, &OpaqueWindowPtr::defaultButton);
}
OSStatus SetWindowCancelButton(WindowRef window, ControlRef button) {
  return SetButton(window, button, &OpaqueWindowPtr::cancelButton);
}
OSStatus GetWindowCancelButton(WindowRef window, ControlRef* button) {
  return GetButton(window, button, &OpaqueWindowPtr::cancelButton);
}

OSStatus GetWindowBounds(WindowRef window, Rect* bounds) {
  if (!bounds) return paramErr;
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  *bounds = w->bounds;
  return noErr;
}

OSStatus SetWindowBounds(WindowRef window, const Rect* bounds) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  if (!bounds || bounds->bottom < bounds->top || bounds->right < bounds->left) return paramErr;
  ChangeBounds(w, *bounds);
  return noErr;
}

void MoveWindow(WindowRef window, std::int16_t h, std::int16_t v, bool front) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return;
  // The arguments come as horizontal then vertical, while Rect starts with the top. A 400 by 300
  // window moved to h 100, v 50 becomes {50, 100, 350, 500}.
  Rect moved{v, h, std::int16_t(v + Height(w->bounds)), std::int16_t(h + Width(w->bounds))};
  ChangeBounds(w, moved);
  // The bounds event may have led a handler to dispose of the window, hence the second lookup.
  if (front && LiveWindow(window)) SelectWindow(window);
}

void SizeWindow(WindowRef window, std::int16_t width, std::int16_t height, bool update) {
  OpaqueWindowPtr* w = LiveWindow(window);
  // Negative sizes are ignored without an error; zero is allowed.
  if (!w || width < 0 || height < 0) return;
  Rect sized{w->bounds.top, w->bounds.left, std::int16_t(w->bounds.top + height), std::int16_t(w->bounds.left + width)};
  ChangeBounds(w, sized);
  // Outside ChangeBounds on purpose of the flag: asking for an update marks the whole content for
  // redraw even when the size did not change. The rectangle replaces any earlier one and is
  // window-local.
  if (update && LiveWindow(window)) {
    w->invalid = Rect{0, 0, height, width};
    w->updatePending = true;
  }
}

OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  OpaqueWindowPtr* parent = parentWindow ? LiveWindow(parentWindow) : nullptr;
  // A stale parent is an error, unlike a null one, which falls back to the screen.
  if (parentWindow && !parent) return errInvalidWindowRef;
  // The usable screen starts below the menu bar, at {22, 0, 800, 1280}, so it is 778 high.
  Rect screen{std::int16_t(kMainScreen.top + kMenuBarHeight), kMainScreen.left, kMainScreen.bottom, kMainScreen.right};
  // Only these methods measure against the parent's own rectangle; the parent-screen forms of
  // centre and alert use the screen.
  bool onParent = parent && (method == kWindowCenterOnParentWindow || method == kWindowCascadeOnParentWindow ||
                             method == kWindowAlertPositionOnParentWindow);
  Rect frame = onParent ? parent->bounds : screen;
  int width = Width(w->bounds), height = Height(w->bounds);
  int left = frame.left + (Width(frame) - width) / 2;
  int top;
  switch (method) {
    case kWindowCenterOnMainScreen:
    case kWindowCenterOnParentWindow:
    // A 400 by 300 window centred on the screen gets left (1280 - 400) / 2 = 440 and top 22 + (778
    // - 300) / 2 = 261.
    case kWindowCenterOnParentWindowScreen: top = frame.top + (Height(frame) - height) / 2; break;
    case kWindowAlertPositionOnMainScreen:
    case kWindowAlertPositionOnParentWindow:
    // The spare height is split one third above and two thirds below: the same window gets top 22
    // + 478 / 3 = 181.
    case kWindowAlertPositionOnParentWindowScreen: top = frame.top + (Height(frame) - height) / 3; break;
    case kWindowCascadeOnMainScreen:
    case kWindowCascadeOnParentWindow:
    case kWindowCascadeOnParentWindowScreen:
    case kWindowCascadeStartAtParentWindowScreen: {
      // A cascade replaces the centred left as well. Without a parent the corner lands at left 20,
      // top 42.
      Rect origin = parent ? parent->bounds : screen;
      left = origin.left + kCascadeStep;
      top = origin.top + kCascadeStep;
      break;
    }
    default: return paramErr;
  }
  // Keep the top-left corner on the screen.
  left = std::max<int>(left, screen.left);
  // A window 1000 high centred on the screen would get top 22 - 111 = -89; this raises it to 22,
  // just under the menu bar.
  top = std::max<int>(top, screen.top);
  // Going through MoveWindow keeps the size and sends the bounds event if the position changed;
  // false leaves the front-to-back order alone.
  MoveWindow(window, std::int16_t(left), std::int16_t(top), false);
  return noErr;
}

// The caller owns the region and must hand it to DisposeRgn once; null is accepted there.
RgnHandle NewRgn() { return new OpaqueRgnHandle; }
void DisposeRgn(RgnHandle region) { delete region; }
void RectRgn(RgnHandle region, const Rect* rect) {
  if (region && rect) region->bounds = *rect;
}

OSStatus InvalWindowRect(WindowRef window, const Rect* rect) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  if (!rect) return paramErr;
  // With no update pending the stored rectangle is left over from an earlier one, so it is
  // replaced and not joined. When pending, {0, 0, 10, 10} and {20, 20, 30, 30} become {0, 0, 30,
  // 30}, including the gap between them.
  w->invalid = w->updatePending ? Union(w->invalid, *rect) : *rect;
  w->updatePending = true;
  return noErr;
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region) {
  if (!region) return paramErr;
  return InvalWindowRect(window, &region->bounds);
}

OSStatus ValidWindowRect(WindowRef window, const Rect* rect) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  if (!rect) return paramErr;
  // Validation is all or nothing, since one rectangle cannot describe a remainder. With {0, 0, 30,
  // 30} invalid, validating {0, 0, 30, 20} changes nothing; equal edges count as covered.
  if (w->updatePending && Contains(*rect, w->invalid)) w->updatePending = false;
  return noErr;
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region) {
  if (!region) return paramErr;
  return ValidWindowRect(window, &region->bounds);
}

bool IsWindowUpdatePending(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  return w && w->updatePending;
}
