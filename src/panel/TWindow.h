// TWindow wraps one toolkit window: it creates, loads or adopts the window, installs one event
// handler on it and turns window and command events into virtual operations for subclasses. The
// wrapper owns the window and disposes of it when it goes; the handler goes with the window.
// A wrapper whose window could not be made holds none, and every operation then fails in the
// toolkit with its status (the Copy operations answer null).
#pragma once

#include "bundle/CFBundle.h"
#include "toolkit/Controls.h"
#include "toolkit/Events.h"
#include "toolkit/Windows.h"

class TWindow {
 public:
  // No window.
  TWindow();
  // Adopts an existing window.
  explicit TWindow(WindowRef window);
  // Loads the window windowName from the bundle's interface definition nibName, hidden.
  TWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle);
  // A new hidden window of that class with the content rectangle bounds.
  TWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& bounds);
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // Virtual operations, in their slot order.
  virtual ~TWindow();
  // Hides the window, then destroys the wrapper (and the window with it).
  virtual void Close();
  // Selects the window, then makes it visible.
  virtual OSStatus Show();
  virtual OSStatus Hide();
  virtual void Draw();
  virtual void Activated();
  virtual void Deactivated();
  virtual void Moved();
  virtual void Resized();
  // (0, 0): no ideal size.
  virtual Point GetIdealSize();
  // "clos": enables the menu command and answers true; otherwise false.
  virtual bool UpdateCommandStatus(MenuCommand command);
  // "clos": sends the window its close event and answers true; otherwise false.
  virtual bool HandleCommand(MenuCommand command);
  // The event table of the wrapper: 0 when handled, eventNotHandledErr otherwise.
  virtual OSStatus HandleEvent(EventHandlerCallRef call, EventRef event);

  // Takes the window (null: none): marks it as a wrapped window, gives it the toolkit's standard
  // handling and installs the shared handler for the wrapper's events.
  OSStatus InitWithPlatformWindow(WindowRef window);
  // The one handler procedure of every wrapper, made on first use and kept for the process.
  static EventHandlerUPP GetEventHandlerProc();
  static OSStatus EventHandlerProc(EventHandlerCallRef call, EventRef event, void* wrapper);

  WindowRef GetWindowRef() const { return window_; }
  CGrafPtr GetPort() const { return port_; }
  OSStatus SetTitle(CFStringRef title);
  CFStringRef CopyTitle() const;
  OSStatus SetAlternateTitle(CFStringRef title);
  CFStringRef CopyAlternateTitle() const;
  bool IsVisible() const;
  void Select();
  // Moves without bringing the window to the front.
  void MoveTopLeftOfContentTo(std::int16_t h, std::int16_t v);
  // Resizes and asks for an update.
  void SetContentSize(std::int16_t width, std::int16_t height);
  OSStatus InvalidateArea(RgnHandle region);
  OSStatus InvalidateArea(const Rect& rect);
  OSStatus ValidateArea(RgnHandle region);
  OSStatus ValidateArea(const Rect& rect);
  OSStatus SetDefaultButton(ControlRef button);
  OSStatus SetCancelButton(ControlRef button);
  // Adds or removes event types on the wrapper's handler.
  OSStatus RegisterForEvents(std::uint32_t count, const EventTypeSpec* types);
  OSStatus UnregisterForEvents(std::uint32_t count, const EventTypeSpec* types);
  // The lookup status when the window has no such control, else that of the change.
  OSStatus EnableControlByID(ControlID id);
  OSStatus DisableControlByID(ControlID id);
  OSStatus ShowControlByID(ControlID id);
  OSStatus HideControlByID(ControlID id);
  // Sends the window its update event when an update is pending.
  OSStatus UpdateNow();
  // The window went away without the wrapper: forget it (and its port) without disposing it.
  void PlatformWindowDisposed();

  // What the wrapper marks its windows with.
  static constexpr std::int16_t kWrappedWindowKind = 2001;

 private:
  WindowRef window_ = nullptr;
  CGrafPtr port_ = nullptr;
  EventHandlerRef handler_ = nullptr;
};
