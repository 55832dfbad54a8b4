// Events, handlers and modal loops. Every control, window and the application have an event
// target; each target keeps a chain of handlers, the most recently installed first, each for a
// list of event types. Sending an event to a target runs the chain of the target, then of its
// window (for a control), then of the application, until a handler answers anything but
// eventNotHandledErr. A handler that calls CallNextEventHandler has the rest of that path run at
// once, and its own answer is final. When nobody handles a control hit ("cntl" kind 1) and the
// control has a command, the toolkit's standard handling sends the command ("cmds" kind 1) to the
// control, from where it travels the same path.
//
// Handlers may dispose of the very window or control the event was sent to; the dispatch then
// stops touching it. Disposing a control or window removes its handlers, and removing a handler
// twice, or one whose control is gone, is refused with paramErr rather than followed.
#pragma once

#include <string>

#include "toolkit/ToolkitTypes.h"

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef call, EventRef event, void* userData);
using EventHandlerUPP = EventHandlerProcPtr;

struct EventTypeSpec {
  OSType eventClass;
  std::uint32_t eventKind;
};

enum : OSType {
  kEventClassControl = FourCC("cntl"),
  kEventClassWindow = FourCC("wind"),
  kEventClassCommand = FourCC("cmds"),
};
enum : std::uint32_t {
  kEventControlHit = 1,
  kEventWindowUpdate = 1,
  kEventWindowDrawContent = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowBoundsChanged = 27,
  kEventWindowClose = 72,
  kEventWindowGetIdealSize = 80,
  kEventCommandProcess = 1,
  kEventCommandUpdateStatus = 2,
};

// Parameter names and types. Control hits carry the control (direct object, typeControlRef), the
// part hit (kEventParamControlPart) and the modifiers; window events the window (direct object,
// typeWindowRef); bounds changes also kEventParamAttributes (typeUInt32) and the original and
// current bounds; ideal-size requests answer in kEventParamDimensions (typeQDPoint, h width and
// v height); commands carry an HICommand as direct object (typeHICommand).
enum : OSType {
  kEventParamDirectObject = FourCC("----"),
  kEventParamAttributes = FourCC("attr"),
  kEventParamDimensions = FourCC("dims"),
  kEventParamControlPart = FourCC("cprt"),
  kEventParamKeyModifiers = FourCC("kmod"),
  kEventParamOriginalBounds = FourCC("orct"),
  kEventParamCurrentBounds = FourCC("crct"),
  typeWildCard = FourCC("****"),
  typeControlRef = FourCC("ctrl"),
  typeWindowRef = FourCC("wind"),
  typeHICommand = FourCC("hcmd"),
  typeUInt32 = FourCC("magn"),
  typeQDPoint = FourCC("QDpt"),
  typeQDRectangle = FourCC("qdrt"),
  typeControlPartCode = FourCC("cprt"),
};

struct HICommand {
  std::uint32_t attributes;
  MenuCommand commandID;
  struct {
    MenuRef menuRef;
    MenuItemIndex menuItemIndex;
  } menu;
};
enum : std::uint32_t {
  kHICommandFromMenu = 1u << 0,
  kHICommandFromControl = 1u << 1,
  kHICommandFromWindow = 1u << 2,
};
enum : MenuCommand {
  kHICommandOK = FourCC("ok  "),
  kHICommandCancel = FourCC("not!"),
  kHICommandClose = FourCC("clos"),
};

using EventAttributes = std::uint32_t;
enum : EventAttributes { kEventAttributeNone = 0 };

// The same procedure back; nothing is allocated.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);
void DisposeEventHandlerUPP(EventHandlerUPP upp);

// Null for a stale control or window.
EventTargetRef GetControlEventTarget(ControlRef control);
EventTargetRef GetWindowEventTarget(WindowRef window);
EventTargetRef GetApplicationEventTarget();

// Installs the handler at the head of the target's chain for the given event types; userData
// comes back to the procedure on every call. outRef (may be null) gets the handler's reference.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, std::uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef handler);
OSStatus AddEventTypesToHandler(EventHandlerRef handler, std::uint32_t numTypes, const EventTypeSpec* list);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, std::uint32_t numTypes, const EventTypeSpec* list);

// when 0 means now. The new event has one reference, which ReleaseEvent gives back.
OSStatus CreateEvent(CFAllocatorRef allocator, OSType eventClass, std::uint32_t kind, EventTime when,
                     EventAttributes flags, EventRef* event);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
OSType GetEventClass(EventRef event);
std::uint32_t GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);

// Stores a copy of the bytes under name, replacing an earlier value.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, CFIndex size, const void* data);
// eventParameterNotFoundErr when absent; eventParameterTypeMismatchErr when the stored type is
// not desiredType (typeWildCard takes any); paramErr when the buffer is smaller than the value.
// outType, outSize and outData may be null (to ask for the type or size only).
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType, EventParamType* outType,
                           CFIndex bufferSize, CFIndex* outSize, void* outData);

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event);

// Seconds on a clock that only goes forward.
EventTime GetCurrentEventTime();

// --- Modal loops ------------------------------------------------------------------------------

// A front end: the scripted user now, a desktop window later. A modal loop asks it for one user
// action at a time; the front end performs it through the user-action API (UserActions.h) and
// answers noErr, userActionsExhaustedErr when it has nothing left, or any other status to end
// the loop with that status.
class UserActionSource {
 public:
  virtual ~UserActionSource() = default;
  virtual OSStatus PerformNextAction() = 0;
};

// Installs the current front end (null: none) and gives back the one before. The toolkit does
// not own it.
UserActionSource* SetUserActionSource(UserActionSource* source);
UserActionSource* GetUserActionSource();

// Runs a nested loop on the calling thread, performing the front end's actions one by one until
// QuitAppModalLoopForWindow is called for the window (noErr) or the window is disposed (noErr).
// Without a front end, or when it has no action left, the loop ends with userActionsExhaustedErr;
// any other failure of the front end ends it with that status. While it runs, only controls of
// this window take user actions. A failed loop is also kept for TakeModalLoopFailure, since the
// callers inside the bundle do not pass its status on.
OSStatus RunAppModalLoopForWindow(WindowRef window);
// errWindowNotInModalLoop when no loop runs for the window. Quitting an outer loop while an inner
// one runs ends the outer one as soon as the inner one returns.
OSStatus QuitAppModalLoopForWindow(WindowRef window);
// The first failure of a modal loop since the last take (noErr when none), with the name of its
// window; clears it.
OSStatus TakeModalLoopFailure(std::string* windowName);
// How many modal loops are running now.
int GetModalLoopDepth();
