/*
 * Checks how events travel: from the handlers of a control to its window and on to the
 * application, newest handler first, until one of them handles the event. User actions are
 * simulated with UserClickControl and UserPickPopupItem, and Recorder handlers write their names
 * into a shared log whose order is then compared. Further tests cover the command that follows an
 * unhandled button hit, stale handles, disposal during dispatch, event parameters and window
 * events. Handlers keep a plain pointer to their user data, so that data has to live as long as
 * they can be called.
 */
#include <string>
#include <vector>

#include "ToolkitFixture.h"

namespace {

const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};
const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};

// A handler that notes its name, what value its control had, and answers as told.
struct Recorder {
  // By default a Recorder answers "not handled", which lets the event travel on.
  Recorder(std::vector<std::string>* log, std::string name, OSStatus answer = eventNotHandledErr, bool callNext = false)
      : log(log), name(std::move(name)), answer(answer), callNext(callNext) {}
  std::vector<std::string>* log;
  std::string name;
  OSStatus answer;
  bool callNext;
  // Stays null unless a test wants the control's value noted at each call.
  ControlRef control = nullptr;
  std::vector<std::int16_t> valuesSeen;

  // Static, so it fits the plain function type of a handler; the object itself arrives through
  // data.
  static OSStatus Proc(EventHandlerCallRef call, EventRef event, void* data) {
    auto* self = static_cast<Recorder*>(data);
    // Logged before the next handler is called, so nested calls show up in the order they were
    // entered.
    self->log->push_back(self->name);
    if (self->control) self->valuesSeen.push_back(GetControlValue(self->control));
    if (self->callNext) {
      OSStatus next = CallNextEventHandler(call, event);
      self->log->push_back(self->name + " after next: " + std::to_string(next));
    }
    return self->answer;
  }
};

// Keeps the address of r as user data, so r must outlive its use by the handler. The array type
// fixes the list at one entry, matching the count of 1 passed below.
EventHandlerRef Install(EventTargetRef target, Recorder& r, const EventTypeSpec (&types)[1] = kHit) {
  EventHandlerRef ref = nullptr;
  EXPECT_EQ(InstallEventHandler(target, NewEventHandlerUPP(&Recorder::Proc), 1, types, &r, &ref), noErr);
  return ref;
}

TEST_F(ToolkitTest, ChainRunsMostRecentFirstAndFallsThroughToWindowAndApplication) {
  WindowRef window = ShownMain();
  ControlRef box = Control(window, "chck", 1);
  std::vector<std::string> log;
  Recorder first{&log, "first"}, second{&log, "second"}, onWindow{&log, "window"}, onApp{&log, "application"};
  Install(GetControlEventTarget(box), first);
  Install(GetControlEventTarget(box), second);
  Install(GetWindowEventTarget(window), onWindow);
  EventHandlerRef appHandler = Install(GetApplicationEventTarget(), onApp);

  // The click reports success even though no handler took the event.
  EXPECT_EQ(UserClickControl(box), noErr);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "window", "application"}));

  // A handled event stops where it is handled.
  log.clear();
  // Proc reads the answer at each call, so it can be changed without installing the handler again.
  first.answer = noErr;
  UserClickControl(box);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
  // The application target does not go away with the window, while onApp is a local, so its
  // handler is removed before the test returns.
  RemoveEventHandler(appHandler);
}

TEST_F(ToolkitTest, CallNextEventHandlerRunsTheRestAndTheCallersAnswerIsFinal) {
  WindowRef window = ShownMain();
  ControlRef box = Control(window, "chck", 1);
  std::vector<std::string> log;
  Recorder inner{&log, "inner", noErr}, outer{&log, "outer", eventNotHandledErr, true}, onWindow{&log, "window"};
  Install(GetWindowEventTarget(window), onWindow);
  Install(GetControlEventTarget(box), inner);
  Install(GetControlEventTarget(box), outer);
  UserClickControl(box);
  // inner handled the event inside outer's call; outer's own "not handled" does not run it again.
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "outer after next: 0"}));

  log.clear();
  inner.answer = eventNotHandledErr;
  UserClickControl(box);
  // With inner declining, the call to the next handler goes on to the window and returns -9874,
  // which is eventNotHandledErr. The window appears once: outer's own "not handled" does not send
  // the event there again.
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "window", "outer after next: -9874"}));
}

TEST_F(ToolkitTest, HitChangesTheValueBeforeHandlersRun) {
  WindowRef window = ShownMain();
  std::vector<std::string> log;
  ControlRef box = Control(window, "chck", 1), radio = Control(window, "radi", 2), popup = Control(window, "popu", 1);
  Recorder onBox{&log, "box"}, onRadio{&log, "radio"}, onPopup{&log, "popup"};
  // Setting control makes Proc note the value as the handler finds it, which shows that the change
  // came first.
  onBox.control = box;
  onRadio.control = radio;
  onPopup.control = popup;
  Install(GetControlEventTarget(box), onBox);
  Install(GetControlEventTarget(radio), onRadio);
  Install(GetControlEventTarget(popup), onPopup);

  UserClickControl(box);
  UserClickControl(box);
  // The box starts off, so two clicks show 1 and then 0.
  EXPECT_EQ(onBox.valuesSeen, (std::vector<std::int16_t>{1, 0}));
  // A radio button only turns on; its partner is left alone (the bundle keeps groups exclusive).
  UserClickControl(radio);
  UserClickControl(radio);
  EXPECT_EQ(onRadio.valuesSeen, (std::vector<std::int16_t>{1, 1}));
  EXPECT_EQ(GetControlValue(Control(window, "radi", 1)), 1);
  UserPickPopupItem(popup, 3);
  // Picking the item that is already chosen still sends a hit.
  UserPickPopupItem(popup, 3);
  EXPECT_EQ(onPopup.valuesSeen, (std::vector<std::int16_t>{3, 3}));
  // Items count from 1 and this menu has three, so 4 and 0 are refused and the value stays at 3.
  EXPECT_EQ(UserPickPopupItem(popup, 4), paramErr);
  EXPECT_EQ(UserPickPopupItem(popup, 0), paramErr);
  EXPECT_EQ(GetControlValue(popup), 3);
}

TEST_F(ToolkitTest, HandlerGetsItsUserDataAndOnlyItsEventTypes) {
  WindowRef window = ShownMain();
  ControlRef button = Control(window, "ok  ", 1);
  std::vector<std::string> log;
  Recorder onHit{&log, "hit"}, onCommand{&log, "command"};
  Install(GetControlEventTarget(button), onHit);
  Install(GetControlEventTarget(button), onCommand, kCommand);
  UserClickControl(button);
  // Nobody handled the hit, so the button's command followed it along the same path.
  EXPECT_EQ(log, (std::vector<std::string>{"hit", "command"}));
}

// Expects data to point to a MenuCommand. Answering noErr ends the command's way here.
OSStatus ReadCommand(EventHandlerCallRef, EventRef event, void* data) {
  HICommand command{};
  EXPECT_EQ(
      GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command),
      noErr);
  *static_cast<MenuCommand*>(data) = command.commandID;
  return noErr;
}

TEST_F(ToolkitTest, UnhandledButtonHitSendsItsCommandToTheWindow) {
  WindowRef window = ShownMain();
  MenuCommand seen = 0;
  InstallEventHandler(GetWindowEventTarget(window), ReadCommand, 1, kCommand, &seen, nullptr);
  UserClickControl(Control(window, "cncl", 1));
  EXPECT_EQ(seen, kHICommandCancel);

  // A handled hit sends no command.
  seen = 0;
  std::vector<std::string> log;
  // The window still has its ReadCommand handler, so a command sent by this click would overwrite
  // seen.
  Recorder taker{&log, "taker", noErr};
  Install(GetControlEventTarget(Control(window, "ok  ", 1)), taker);
  UserClickControl(Control(window, "ok  ", 1));
  EXPECT_EQ(seen, 0u);
}

TEST_F(ToolkitTest, RemovedHandlersAreNotCalledAndStaleOnesAreRefused) {
  WindowRef window = ShownMain();
  ControlRef box = Control(window, "chck", 1);
  std::vector<std::string> log;
  Recorder r{&log, "r"};
  EventHandlerRef ref = Install(GetControlEventTarget(box), r);
  EXPECT_EQ(RemoveEventHandler(ref), noErr);
  UserClickControl(box);
  EXPECT_TRUE(log.empty());
  // The handle was used up by the first removal, so a second one is reported instead of touching
  // freed data.
  EXPECT_EQ(RemoveEventHandler(ref), paramErr);

  ref = Install(GetControlEventTarget(box), r);
  // Disposing a control drops its handlers as well, which makes their handles stale.
  DisposeControl(box);
  EXPECT_EQ(RemoveEventHandler(ref), paramErr);
  EXPECT_EQ(GetControlEventTarget(box), nullptr);
  EXPECT_EQ(InstallEventHandler(nullptr, &Recorder::Proc, 1, kHit, &r, nullptr), paramErr);
}

TEST_F(ToolkitTest, HandlerMayDisposeTheWindowItRunsIn) {
  // Held as a plain reference because the handler below disposes the window itself.
  WindowRef window = LoadFixtureWindow("Main");
  ShowWindow(window);
  ControlRef box = Control(window, "chck", 1);
  // A lambda without captures can serve as a handler; the window reaches it as user data.
  auto dispose = [](EventHandlerCallRef, EventRef, void* w) -> OSStatus {
    DisposeWindow(static_cast<WindowRef>(w));
    return eventNotHandledErr;
  };
  std::vector<std::string> log;
  Recorder later{&log, "later"};
  Install(GetControlEventTarget(box), later);
  // Installed last, so it runs before later. It answers "not handled", yet later must not run,
  // because its control has gone with the window.
  InstallEventHandler(GetControlEventTarget(box), dispose, 1, kHit, window, nullptr);
  EXPECT_EQ(UserClickControl(box), noErr);
  EXPECT_FALSE(IsValidWindowPtr(window));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(UserClickControl(box), paramErr);
}

TEST_F(ToolkitTest, EventParameters) {
  EventRef event = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, kEventClassWindow, kEventWindowGetIdealSize, 0, kEventAttributeNone, &event), noErr);
  EXPECT_EQ(GetEventClass(event), kEventClassWindow);
  EXPECT_EQ(GetEventKind(event), kEventWindowGetIdealSize);
  // The time passed to CreateEvent was 0, so the event was stamped with the current time instead.
  EXPECT_GT(GetEventTime(event), 0);
  EXPECT_LE(GetEventTime(event), GetCurrentEventTime());
  Point size{200, 300};
  ASSERT_EQ(SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size), noErr);
  Point read{};
  EventParamType type = 0;
  CFIndex actual = 0;
  EXPECT_EQ(GetEventParameter(event, kEventParamDimensions, typeQDPoint, &type, sizeof read, &actual, &read), noErr);
  EXPECT_EQ(read.v, 200);
  EXPECT_EQ(read.h, 300);
  EXPECT_EQ(type, typeQDPoint);
  EXPECT_EQ(actual, CFIndex(sizeof read));
  // The wild card accepts whatever type was stored.
  EXPECT_EQ(GetEventParameter(event, kEventParamDimensions, typeWildCard, nullptr, sizeof read, nullptr, &read), noErr);
  EXPECT_EQ(GetEventParameter(event, kEventParamDimensions, typeUInt32, nullptr, sizeof read, nullptr, &read),
            eventParameterTypeMismatchErr);
  // Two bytes cannot hold a Point, and the call refuses instead of copying a part.
  EXPECT_EQ(GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, 2, nullptr, &read), paramErr);
  EXPECT_EQ(GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, 4, nullptr, &read),
            eventParameterNotFoundErr);
  // Creation gave one reference and this adds a second, so the event survives the first release
  // and ends with the second.
  RetainEvent(event);
  ReleaseEvent(event);
  EXPECT_EQ(GetEventKind(event), kEventWindowGetIdealSize);
  ReleaseEvent(event);
  EXPECT_EQ(GetEventKind(event), 0u);  // released: the handle is refused
}

TEST_F(ToolkitTest, WindowEventsOnShowSelectAndBoundsChange) {
  OwnedWindow a(LoadFixtureWindow("Main")), b(LoadFixtureWindow("Modal"));
  std::vector<std::string> log;
  const EventTypeSpec windowEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                        {kEventClassWindow, kEventWindowActivated},
                                        {kEventClassWindow, kEventWindowDeactivated},
                                        {kEventClassWindow, kEventWindowBoundsChanged}};
  struct Noter {
    std::vector<std::string>* log;
    std::string name;
  } noteA{&log, "a"}, noteB{&log, "b"};
  auto note = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
    auto* n = static_cast<Noter*>(data);
    // An entry is the name and the event kind, plus a slash and the attributes if the event
    // carries them: "a27/8" is a bounds change of window a with attributes 8.
    std::string entry = n->name + std::to_string(GetEventKind(event));
    std::uint32_t attributes = 0;
    if (GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, 4, nullptr, &attributes) == noErr)
      entry += "/" + std::to_string(attributes);
    n->log->push_back(entry);
    return eventNotHandledErr;
  };
  InstallEventHandler(GetWindowEventTarget(a.get()), note, 4, windowEvents, &noteA, nullptr);
  InstallEventHandler(GetWindowEventTarget(b.get()), note, 4, windowEvents, &noteB, nullptr);

  SelectWindow(a.get());
  ShowWindow(a.get());
  SelectWindow(b.get());  // hidden: reordered, not activated
  ShowWindow(b.get());
  SelectWindow(a.get());
  // Showing a window sends a draw event (2) and no activation. The last select deactivates b (6)
  // before it activates a (5).
  EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2", "b6", "a5"}));
  EXPECT_EQ(FrontWindow(), a.get());

  log.clear();
  MoveWindow(a.get(), 10, 20, false);
  SizeWindow(a.get(), 50, 60, false);
  Rect both{0, 0, 10, 10};
  SetWindowBounds(a.get(), &both);
  SetWindowBounds(a.get(), &both);  // unchanged: no event
  // 8 marks a moved origin and 4 a changed size; the rectangle changes both, which gives 12.
  EXPECT_EQ(log, (std::vector<std::string>{"a27/8", "a27/4", "a27/12"}));

  auto events = Events();
  // Guards the two index accesses that follow.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], (vqtest::EventJSON{{"event", "window"}, {"name", "Main"}, {"shown", true}}));
  EXPECT_EQ(events[1], (vqtest::EventJSON{{"event", "window"}, {"name", "Modal"}, {"shown", true}}));
}

}  // namespace
