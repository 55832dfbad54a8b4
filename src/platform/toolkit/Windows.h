// Windows: a content rectangle on one virtual screen, a title, a class and attributes, a kind
// and a reference value for the code that wraps it, a default and a cancel button, a front-to-back
// order and a tree of controls under its root control. New windows are hidden. Showing and hiding
// are recorded as {"event":"window","name":...,"shown":true|false}.
#pragma once

#include "core/CFString.h"
#include "toolkit/ToolkitTypes.h"

enum : WindowClass {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kSheetWindowClass = 11,
  kPlainWindowClass = 13,
};

// The model keeps every attribute it is given; these two are the ones wrappers ask for. The
// model always gives a window its standard handling (control hits that carry a command become
// command events), with or without the first.
enum : WindowAttributes {
  kWindowNoAttributes = 0,
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowStandardHandlerAttribute = 1u << 25,
  kWindowInWindowMenuAttribute = 1u << 27,
};

// RepositionWindow: center (1 to 3), cascade (4 to 6, 10) or alert position, centred across and a
// third of the way down (7 to 9), on the main screen or over the parent window (or its screen).
// Without a parent, the parent forms use the main screen.
enum : WindowPositionMethod {
  kWindowCenterOnMainScreen = 1,
  kWindowCenterOnParentWindow = 2,
  kWindowCenterOnParentWindowScreen = 3,
  kWindowCascadeOnMainScreen = 4,
  kWindowCascadeOnParentWindow = 5,
  kWindowCascadeOnParentWindowScreen = 6,
  kWindowAlertPositionOnMainScreen = 7,
  kWindowAlertPositionOnParentWindow = 8,
  kWindowAlertPositionOnParentWindowScreen = 9,
  kWindowCascadeStartAtParentWindowScreen = 10,
};

// The one screen of the model, in global coordinates.
Rect GetMainScreenBounds();

// A hidden window with an empty root control, in front of the others. bounds is the content
// rectangle in global coordinates. paramErr for a null bounds or out.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* bounds, WindowRef* window);
// Disposes the window with every control in it and every handler on them. A visible window is
// recorded as hidden; a modal loop running for it ends. A stale or null window does nothing.
void DisposeWindow(WindowRef window);
// True while the handle names a window that has not been disposed.
bool IsValidWindowPtr(WindowRef window);

// Shows without reordering; sends the window "wind" kind 2 (draw content) when it appears.
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
// Brings the window to the front; the window that was the frontmost visible one gets "wind" kind
// 6 (deactivated) and this one kind 5 (activated) when it is visible.
void SelectWindow(WindowRef window);
bool IsWindowVisible(WindowRef window);
// The frontmost visible window, or null.
WindowRef FrontWindow();
// Every window, visible or not, front to back: the first, then the one behind each (null after
// the last or for a stale window).
WindowRef GetWindowList();
WindowRef GetNextWindow(WindowRef window);
// A number that names this window alone for the life of the process, so that a front end never
// takes a new window at a reused address for one it has seen; 0 for a stale window.
std::uint64_t GetWindowSerialNumber(WindowRef window);

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// A new string for the caller.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* title);
OSStatus SetWindowAlternateTitle(WindowRef window, CFStringRef title);
OSStatus CopyWindowAlternateTitle(WindowRef window, CFStringRef* title);

void SetWindowKind(WindowRef window, std::int16_t kind);
std::int16_t GetWindowKind(WindowRef window);
void SetWRefCon(WindowRef window, SRefCon data);
SRefCon GetWRefCon(WindowRef window);
// Null for a stale window.
CGrafPtr GetWindowPort(WindowRef window);
// The window a port belongs to.
WindowRef GetWindowFromPort(CGrafPtr port);
OSStatus GetWindowClass(WindowRef window, WindowClass* windowClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese);

// The button that Return presses, and the one that Escape presses. Null clears. The button must
// be a control of this window (errUnknownControl otherwise).
OSStatus SetWindowDefaultButton(WindowRef window, ControlRef button);
OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* button);
OSStatus SetWindowCancelButton(WindowRef window, ControlRef button);
OSStatus GetWindowCancelButton(WindowRef window, ControlRef* button);

// The content rectangle in global coordinates.
OSStatus GetWindowBounds(WindowRef window, Rect* bounds);
// Moves and sizes the content; a change sends "wind" kind 27 with the change attributes
// (kWindowBoundsChangeSizeChanged, kWindowBoundsChangeOriginChanged) and the old and new bounds.
OSStatus SetWindowBounds(WindowRef window, const Rect* bounds);
// Moves the content's top-left corner to (h, v); brings the window to the front only when asked.
void MoveWindow(WindowRef window, std::int16_t h, std::int16_t v, bool front);
// Sizes the content; update asks for the window to be redrawn (an update becomes pending).
void SizeWindow(WindowRef window, std::int16_t width, std::int16_t height, bool update);
OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method);

enum : std::uint32_t {
  kWindowBoundsChangeUserDrag = 1u << 0,
  kWindowBoundsChangeUserResize = 1u << 1,
  kWindowBoundsChangeSizeChanged = 1u << 2,
  kWindowBoundsChangeOriginChanged = 1u << 3,
};

// Regions are kept as their bounding rectangle: the model tracks only whether an update is due.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle region);
void RectRgn(RgnHandle region, const Rect* rect);
OSStatus InvalWindowRect(WindowRef window, const Rect* rect);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect* rect);
OSStatus ValidWindowRgn(WindowRef window, RgnHandle region);
// True after an invalidation or a resize with update, until the window is validated or its
// update event ("wind" kind 1) has been sent.
bool IsWindowUpdatePending(WindowRef window);
