/*
 * Wraps a toolkit window in a C++ object that receives the window's events and disposes of the
 * window when destroyed. The constructors that take or make a window pass it to
 * InitWithPlatformWindow, which installs one handler carrying the wrapper's pointer; events then
 * travel through EventHandlerProc to HandleEvent, which calls the matching hook. A close command
 * is turned into a close event, which ends in Close, and the base version deletes the wrapper.
 * Code that runs after a close must therefore not touch the object. The remaining methods act
 * directly on window_.
 */
#include "panel/TWindow.h"

#include <iterator>

#include "toolkit/Nib.h"

namespace {

// Only kinds registered here, or added later with RegisterForEvents, reach HandleEvent; a new case
// there also needs its kind registered.
const EventTypeSpec kEvents[] = {
    {kEventClassWindow, kEventWindowClose},         {kEventClassWindow, kEventWindowActivated},
    {kEventClassWindow, kEventWindowDeactivated},   {kEventClassWindow, kEventWindowDrawContent},
    {kEventClassWindow, kEventWindowBoundsChanged}, {kEventClassWindow, kEventWindowGetIdealSize},
    {kEventClassCommand, kEventCommandProcess},     {kEventClassCommand, kEventCommandUpdateStatus},
};

WindowRef LoadWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle) {
  IBNibRef nib = nullptr;
  if (CreateNibReferenceWithCFBundle(bundle, nibName, &nib) != noErr) return nullptr;
  WindowRef window = nullptr;
  // The window is reset to null on failure, so the nib reference is released on one path for both
  // outcomes.
  if (CreateWindowFromNib(nib, windowName, &window) != noErr) window = nullptr;
  DisposeNibReference(nib);
  return window;
}

WindowRef NewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& bounds) {
  WindowRef window = nullptr;
  if (CreateNewWindow(windowClass, attributes, &bounds, &window) != noErr) return nullptr;
  return window;
}

}  // namespace

TWindow::TWindow() = default;

// The wrapper takes over the window it is given: its destructor disposes of it.
TWindow::TWindow(WindowRef window) { InitWithPlatformWindow(window); }

TWindow::TWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle) {
  InitWithPlatformWindow(LoadWindow(nibName, windowName, bundle));
}

TWindow::TWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& bounds) {
  InitWithPlatformWindow(NewWindow(windowClass, attributes, bounds));
}

TWindow::~TWindow() {
  // The pointer is null for a default-constructed wrapper that was never given a window, and after
  // PlatformWindowDisposed; there is nothing to dispose of then.
  if (window_) DisposeWindow(window_);
}

OSStatus TWindow::InitWithPlatformWindow(WindowRef window) {
  window_ = window;
  port_ = GetWindowPort(window);
  SetWindowKind(window, kWrappedWindowKind);
  // Stores the wrapper in the window's reference constant, so it can be found again from the bare
  // WindowRef.
  SetWRefCon(window, this);
  // The standard handler supplies the default behaviour that events left unhandled by HandleEvent
  // fall back on.
  ChangeWindowAttributes(window, kWindowStandardHandlerAttribute, kWindowNoAttributes);
  // The returned status is that of this installation alone; the attribute changes do not affect
  // it.
  OSStatus status = InstallEventHandler(GetWindowEventTarget(window), GetEventHandlerProc(),
                                        std::uint32_t(std::size(kEvents)), kEvents, this, &handler_);
  WindowClass windowClass = 0;
  // Document windows alone are listed in the Window menu; other classes keep their attributes.
  if (GetWindowClass(window, &windowClass) == noErr && windowClass == kDocumentWindowClass)
    ChangeWindowAttributes(window, kWindowInWindowMenuAttribute, kWindowNoAttributes);
  return status;
}

EventHandlerUPP TWindow::GetEventHandlerProc() {
  // One routine pointer is created on first use and shared by every wrapper; the instance is told
  // apart by the user data given at installation.
  static const EventHandlerUPP proc = NewEventHandlerUPP(&TWindow::EventHandlerProc);
  return proc;
}

OSStatus TWindow::EventHandlerProc(EventHandlerCallRef call, EventRef event, void* wrapper) {
  return static_cast<TWindow*>(wrapper)->HandleEvent(call, event);
}

void TWindow::Close() {
  Hide();
  // The base version requires a wrapper created with new that nobody else will delete. A subclass
  // whose wrapper has another owner has to override Close, as the child window's wrapper does.
  delete this;
}

OSStatus TWindow::Show() {
  if (!IsValidWindowPtr(window_)) return errInvalidWindowRef;
  // Selected before it is shown, so the window comes up already in front.
  SelectWindow(window_);
  ShowWindow(window_);
  return noErr;
}

OSStatus TWindow::Hide() {
  if (!IsValidWindowPtr(window_)) return errInvalidWindowRef;
  HideWindow(window_);
  return noErr;
}

void TWindow::Draw() {}
void TWindow::Activated() {}
void TWindow::Deactivated() {}
void TWindow::Moved() {}
void TWindow::Resized() {}

// A zero in either dimension means no preference: HandleEvent then leaves the event unhandled and
// the toolkit's own answer applies.
Point TWindow::GetIdealSize() { return Point{0, 0}; }

// True means the status was settled here, which HandleEvent reports as noErr; false passes the
// command on to other handlers.
bool TWindow::UpdateCommandStatus(MenuCommand command) {
  if (command != kHICommandClose) return false;
  EnableMenuCommand(nullptr, kHICommandClose);
  return true;
}

bool TWindow::HandleCommand(MenuCommand command) {
  if (command != kHICommandClose) return false;
  EventRef event = nullptr;
  // The close is sent as an event rather than by calling Close directly, so it takes the same
  // route as a click in the close box and other handlers on the window can see it.
  if (CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, GetCurrentEventTime(), kEventAttributeNone, &event) ==
      noErr) {
    // The local copy keeps the target independent of the wrapper.
    WindowRef window = window_;
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    // The close may destroy this wrapper: nothing of it is touched afterwards.
    SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
  }
  // The command counts as handled even when the event could not be created.
  return true;
}

OSStatus TWindow::HandleEvent(EventHandlerCallRef call, EventRef event) {
  const OSType eventClass = GetEventClass(event);
  const std::uint32_t kind = GetEventKind(event);
  if (eventClass == kEventClassCommand && (kind == kEventCommandProcess || kind == kEventCommandUpdateStatus)) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
        noErr)
      return eventNotHandledErr;
    bool handled =
        kind == kEventCommandProcess ? HandleCommand(command.commandID) : UpdateCommandStatus(command.commandID);
    return handled ? noErr : eventNotHandledErr;
  }
  if (eventClass != kEventClassWindow) return eventNotHandledErr;
  switch (kind) {
    case kEventWindowDrawContent:
      // The inherited handlers run before the hook, so what Draw paints goes over the standard
      // content. Activated and Deactivated likewise run after the default handling.
      CallNextEventHandler(call, event);
      Draw();
      return noErr;
    case kEventWindowActivated:
      CallNextEventHandler(call, event);
      Activated();
      return noErr;
    case kEventWindowDeactivated:
      CallNextEventHandler(call, event);
      Deactivated();
      return noErr;
    case kEventWindowBoundsChanged: {
      std::uint32_t attributes = 0;
      if (GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof attributes, nullptr,
                            &attributes) != noErr)
        return eventNotHandledErr;
      // Size is tested first: a change carrying both flags, such as dragging a window's left edge,
      // calls Resized and not Moved.
      if (attributes & kWindowBoundsChangeSizeChanged) {
        Resized();
        return noErr;
      }
      if (attributes & kWindowBoundsChangeOriginChanged) {
        Moved();
        return noErr;
      }
      return eventNotHandledErr;
    }
    // Close may delete this object, so the case returns a constant without reading any member.
    case kEventWindowClose: Close(); return noErr;
    case kEventWindowGetIdealSize: {
      Point size = GetIdealSize();
      if (size.h == 0 || size.v == 0) return eventNotHandledErr;
      SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
      return noErr;
    }
    default: return eventNotHandledErr;
  }
}

OSStatus TWindow::SetTitle(CFStringRef title) { return SetWindowTitleWithCFString(window_, title); }

CFStringRef TWindow::CopyTitle() const {
  // Stays null if the toolkit sets no title; otherwise the caller owns the copied string and
  // releases it.
  CFStringRef title = nullptr;
  CopyWindowTitleAsCFString(window_, &title);
  return title;
}

OSStatus TWindow::SetAlternateTitle(CFStringRef title) { return SetWindowAlternateTitle(window_, title); }

CFStringRef TWindow::CopyAlternateTitle() const {
  CFStringRef title = nullptr;
  CopyWindowAlternateTitle(window_, &title);
  return title;
}

bool TWindow::IsVisible() const { return IsWindowVisible(window_); }

void TWindow::Select() { SelectWindow(window_); }

// The final false moves the window without bringing it to the front.
void TWindow::MoveTopLeftOfContentTo(std::int16_t h, std::int16_t v) { MoveWindow(window_, h, v, false); }

// The final true adds newly exposed content to the update region, so it gets redrawn.
void TWindow::SetContentSize(std::int16_t width, std::int16_t height) { SizeWindow(window_, width, height, true); }

OSStatus TWindow::InvalidateArea(RgnHandle region) { return InvalWindowRgn(window_, region); }
OSStatus TWindow::InvalidateArea(const Rect& rect) { return InvalWindowRect(window_, &rect); }
OSStatus TWindow::ValidateArea(RgnHandle region) { return ValidWindowRgn(window_, region); }
OSStatus TWindow::ValidateArea(const Rect& rect) { return ValidWindowRect(window_, &rect); }

OSStatus TWindow::SetDefaultButton(ControlRef button) { return SetWindowDefaultButton(window_, button); }
OSStatus TWindow::SetCancelButton(ControlRef button) { return SetWindowCancelButton(window_, button); }

OSStatus TWindow::RegisterForEvents(std::uint32_t count, const EventTypeSpec* types) {
  // The types are added to the existing handler, so their events also arrive with this wrapper as
  // user data.
  return AddEventTypesToHandler(handler_, count, types);
}

OSStatus TWindow::UnregisterForEvents(std::uint32_t count, const EventTypeSpec* types) {
  return RemoveEventTypesFromHandler(handler_, count, types);
}

OSStatus TWindow::EnableControlByID(ControlID id) {
  ControlRef control = nullptr;
  // A non-zero status means the lookup failed; it is returned before the null control could be
  // used.
  if (OSStatus status = GetControlByID(window_, &id, &control)) return status;
  return ActivateControl(control);
}

OSStatus TWindow::DisableControlByID(ControlID id) {
  ControlRef control = nullptr;
  if (OSStatus status = GetControlByID(window_, &id, &control)) return status;
  return DeactivateControl(control);
}

OSStatus TWindow::ShowControlByID(ControlID id) {
  ControlRef control = nullptr;
  if (OSStatus status = GetControlByID(window_, &id, &control)) return status;
  // The last argument asks for redrawing at once, as it does in HideControlByID.
  return SetControlVisibility(control, true, true);
}

OSStatus TWindow::HideControlByID(ControlID id) {
  ControlRef control = nullptr;
  if (OSStatus status = GetControlByID(window_, &id, &control)) return status;
  return SetControlVisibility(control, false, true);
}

OSStatus TWindow::UpdateNow() {
  // Without a pending update there is nothing to redraw, and that counts as success.
  if (!IsWindowUpdatePending(window_)) return noErr;
  EventRef event = nullptr;
  OSStatus status = CreateEvent(nullptr, kEventClassWindow, kEventWindowUpdate, 0, kEventAttributeNone, &event);
  if (status != noErr) return status;
  WindowRef window = window_;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  // Sent straight to the window's target, so the redraw happens before this returns instead of
  // waiting for the event loop.
  status = SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
  return status;
}

// For a window the toolkit has already disposed of: clearing the pointer stops the destructor from
// disposing of it twice. The handler reference is dropped too, because handlers installed on a
// window go with it.
void TWindow::PlatformWindowDisposed() {
  window_ = nullptr;
  port_ = nullptr;
  handler_ = nullptr;
}
