/*
 * Delivers events to handlers along a path of targets. Sending an event checks the target, builds
 * the path from it up to the application and lets Run walk it with a frame on the stack. A handler
 * can run the rest of the path early through CallNextEventHandler, which walks a copy of that
 * frame. An unhandled control hit may come back in as a new command event. The frame shares
 * ownership of targets and handlers, whose dead and removed flags tell the walk what was disposed
 * of on the way.
 */
#include <algorithm>
#include <chrono>
#include <cstring>

#include "toolkit/ToolkitModel.h"

using namespace toolkit;

// Where a dispatch stands: the path of targets, the target it is at and a snapshot of that
// target's chain (so handlers installed or removed meanwhile do not shift the walk).
struct OpaqueEventHandlerCallRef {
  std::vector<std::shared_ptr<OpaqueEventTargetRef>> path;
  std::size_t targetIndex = 0;
  // Holds pointers, not copies of the handlers, so a removal or a change of event types still
  // affects a dispatch under way.
  std::vector<std::shared_ptr<OpaqueEventHandlerRef>> chain;
  std::size_t handlerIndex = 0;
  bool chainLoaded = false;
  bool nextCalled = false;
};

namespace {

bool Wants(const OpaqueEventHandlerRef& handler, const OpaqueEventRef& event) {
  return std::any_of(handler.types.begin(), handler.types.end(), [&](const EventTypeSpec& t) {
    return t.eventClass == event.eventClass && t.eventKind == event.kind;
  });
}

OSStatus StandardHandling(const OpaqueEventHandlerCallRef& frame, EventRef event);

// Example: a control has handlers A and B, its window has C. If A answers eventNotHandledErr, this
// loop goes on to B. If A calls CallNextEventHandler instead, the copied frame stands at B, so B
// and then C run inside A's call until one takes the event, and A's own answer then ends the outer
// walk.
OSStatus Run(OpaqueEventHandlerCallRef& frame, EventRef event) {
  while (frame.targetIndex < frame.path.size()) {
    const auto& target = frame.path[frame.targetIndex];
    if (!frame.chainLoaded) {
      frame.chain = target->dead ? decltype(frame.chain){} : target->handlers;
      frame.handlerIndex = 0;
      frame.chainLoaded = true;
    }
    while (frame.handlerIndex < frame.chain.size()) {
      // The index moves on before the call, so a copy of the frame made inside the handler starts
      // with the next handler instead of calling the same one again.
      std::shared_ptr<OpaqueEventHandlerRef> handler = frame.chain[frame.handlerIndex++];
      if (handler->removed || target->dead || !Wants(*handler, *event)) continue;
      frame.nextCalled = false;
      OSStatus status = handler->proc(&frame, event, handler->userData);
      // After CallNextEventHandler even eventNotHandledErr is returned, since going on here would
      // run the rest of the path a second time.
      if (frame.nextCalled || status != eventNotHandledErr) return status;
    }
    ++frame.targetIndex;
    frame.chainLoaded = false;
  }
  return StandardHandling(frame, event);
}

// What happens when no handler took the event: a control hit whose control carries a command
// becomes that command, sent to the control.
OSStatus StandardHandling(const OpaqueEventHandlerCallRef& frame, EventRef event) {
  // The command sent below has another event class, so when nobody takes it either, this test
  // answers eventNotHandledErr instead of sending yet another command.
  if (event->eventClass != kEventClassControl || event->kind != kEventControlHit || frame.path.empty())
    return eventNotHandledErr;
  OpaqueEventTargetRef* first = frame.path.front().get();
  // The dead flag is tested before the control is read: a handler may have disposed of the
  // control, and the path keeps the target in memory, not the control.
  if (first->dead || !first->control || first->control->command == 0) return eventNotHandledErr;
  EventRef command = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &command);
  HICommand hiCommand{};
  hiCommand.attributes = kHICommandFromControl;
  hiCommand.commandID = first->control->command;
  SetEventParameter(command, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
  OSStatus status = SendEventToEventTarget(command, first);
  ReleaseEvent(command);
  return status;
}

// Takes the shared pointers from the targets' owners, so the path shares their ownership. A
// control gives control, window, application; a dead window is left out.
std::vector<std::shared_ptr<OpaqueEventTargetRef>> PathFrom(OpaqueEventTargetRef* target) {
  std::vector<std::shared_ptr<OpaqueEventTargetRef>> path;
  Model& model = TheModel();
  if (target == model.application.get()) {
    path.push_back(model.application);
    return path;
  }
  if (target->control) path.push_back(target->control->target);
  if (target->window && !target->window->dead) path.push_back(target->window->target);
  path.push_back(model.application);
  return path;
}

bool TargetIsLive(OpaqueEventTargetRef* target) {
  Model& model = TheModel();
  if (target == model.application.get()) return true;
  if (target->control) return LiveControl(target->control) && target->control->target.get() == target;
  return target->window && LiveWindow(target->window) && target->window->target.get() == target;
}

// Looks the address up without following it, so a reference that has already been removed yields
// null.
OpaqueEventHandlerRef* LiveHandler(EventHandlerRef handler) {
  if (!handler) return nullptr;
  auto& handlers = TheModel().handlers;
  return handlers.count(handler) ? handler : nullptr;
}

}  // namespace

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
void DisposeEventHandlerUPP(EventHandlerUPP) {}

EventTargetRef GetControlEventTarget(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  return c ? c->target.get() : nullptr;
}

EventTargetRef GetWindowEventTarget(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  return w ? w->target.get() : nullptr;
}

EventTargetRef GetApplicationEventTarget() { return TheModel().application.get(); }

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, std::uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  if (outRef) *outRef = nullptr;
  if (!target || !TargetIsLive(target) || !handler || (numTypes > 0 && !list)) return paramErr;
  auto installed = std::make_shared<OpaqueEventHandlerRef>();
  installed->proc = handler;
  installed->userData = userData;
  installed->types.assign(list, list + numTypes);
  installed->target = target;
  target->handlers.insert(target->handlers.begin(), installed);
  TheModel().handlers[installed.get()] = installed;
  if (outRef) *outRef = installed.get();
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  OpaqueEventHandlerRef* h = LiveHandler(handler);
  if (!h) return paramErr;
  // A dispatch under way may have this handler in its snapshot, which the erase below does not
  // reach; the flag makes Run skip it.
  h->removed = true;
  auto& chain = h->target->handlers;
  chain.erase(std::remove_if(chain.begin(), chain.end(), [&](const auto& e) { return e.get() == h; }), chain.end());
  TheModel().handlers.erase(h);
  return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef handler, std::uint32_t numTypes, const EventTypeSpec* list) {
  OpaqueEventHandlerRef* h = LiveHandler(handler);
  if (!h || (numTypes > 0 && !list)) return paramErr;
  for (std::uint32_t i = 0; i < numTypes; ++i) {
    bool known = std::any_of(h->types.begin(), h->types.end(), [&](const EventTypeSpec& t) {
      return t.eventClass == list[i].eventClass && t.eventKind == list[i].eventKind;
    });
    if (!known) h->types.push_back(list[i]);
  }
  return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, std::uint32_t numTypes, const EventTypeSpec* list) {
  OpaqueEventHandlerRef* h = LiveHandler(handler);
  if (!h || (numTypes > 0 && !list)) return paramErr;
  for (std::uint32_t i = 0; i < numTypes; ++i)
    h->types.erase(std::remove_if(h->types.begin(), h->types.end(),
                                  [&](const EventTypeSpec& t) {
                                    return t.eventClass == list[i].eventClass && t.eventKind == list[i].eventKind;
                                  }),
                   h->types.end());
  return noErr;
}

OSStatus CreateEvent(CFAllocatorRef, OSType eventClass, std::uint32_t kind, EventTime when, EventAttributes,
                     EventRef* event) {
  if (!event) return paramErr;
  auto created = std::make_unique<OpaqueEventRef>();
  created->eventClass = eventClass;
  created->kind = kind;
  created->when = when != 0 ? when : GetCurrentEventTime();
  *event = created.get();
  // The table owns the event from here on, and erasing its entry in ReleaseEvent is what destroys
  // the event.
  TheModel().events[created.get()] = std::move(created);
  return noErr;
}

EventRef RetainEvent(EventRef event) {
  if (OpaqueEventRef* e = LiveEvent(event)) ++e->retainCount;
  return event;
}

void ReleaseEvent(EventRef event) {
  OpaqueEventRef* e = LiveEvent(event);
  if (e && --e->retainCount == 0) TheModel().events.erase(e);
}

OSType GetEventClass(EventRef event) {
  OpaqueEventRef* e = LiveEvent(event);
  return e ? e->eventClass : 0;
}

std::uint32_t GetEventKind(EventRef event) {
  OpaqueEventRef* e = LiveEvent(event);
  return e ? e->kind : 0;
}

EventTime GetEventTime(EventRef event) {
  OpaqueEventRef* e = LiveEvent(event);
  return e ? e->when : 0;
}

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, CFIndex size, const void* data) {
  OpaqueEventRef* e = LiveEvent(event);
  if (!e || size < 0 || (size > 0 && !data)) return paramErr;
  auto bytes = static_cast<const unsigned char*>(data);
  // Copied before the search, so data may even point into the value being replaced.
  std::vector<unsigned char> copy(bytes, bytes + size);
  for (auto& p : e->parameters) {
    if (p.name == name) {
      p.type = type;
      p.bytes = std::move(copy);
      return noErr;
    }
  }
  e->parameters.push_back({name, type, std::move(copy)});
  return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType, EventParamType* outType,
                           CFIndex bufferSize, CFIndex* outSize, void* outData) {
  OpaqueEventRef* e = LiveEvent(event);
  if (!e) return paramErr;
  auto p = std::find_if(e->parameters.begin(), e->parameters.end(), [&](const auto& q) { return q.name == name; });
  if (p == e->parameters.end()) return eventParameterNotFoundErr;
  if (desiredType != typeWildCard && desiredType != p->type) return eventParameterTypeMismatchErr;
  // Type and size are filled in before the buffer is checked: for a 4-byte value and a 2-byte
  // buffer, outSize says 4, the answer is paramErr and outData stays untouched.
  if (outType) *outType = p->type;
  if (outSize) *outSize = CFIndex(p->bytes.size());
  if (outData) {
    if (bufferSize < CFIndex(p->bytes.size())) return paramErr;
    if (!p->bytes.empty()) std::memcpy(outData, p->bytes.data(), p->bytes.size());
  }
  return noErr;
}

// The pending update is cleared before the handlers run, whether or not one takes the event, so an
// update marked pending by a handler stays pending.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  OpaqueEventRef* e = LiveEvent(event);
  if (!e || !target || !TargetIsLive(target)) return paramErr;
  // A window's update event is what answers its pending update.
  if (e->eventClass == kEventClassWindow && e->kind == kEventWindowUpdate && !target->control && target->window)
    target->window->updatePending = false;
  // Keeps the event alive when a handler releases the caller's reference, as Run still reads it
  // for later handlers.
  RetainEvent(event);
  OpaqueEventHandlerCallRef frame;
  frame.path = PathFrom(target);
  OSStatus status = Run(frame, event);
  ReleaseEvent(event);
  return status;
}

OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event) {
  if (!call || !LiveEvent(event)) return paramErr;
  call->nextCalled = true;
  // The copy advances without moving the caller's frame. That frame lives on the dispatch's stack,
  // so call is valid only until the handler returns.
  OpaqueEventHandlerCallRef rest = *call;
  return Run(rest, event);
}

EventTime GetCurrentEventTime() {
  using namespace std::chrono;
  // Counted from the clock's own starting point, so the difference of two times has a meaning but
  // a single value is no time of day.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
