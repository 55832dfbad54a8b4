/*
 * Runs modal loops without a person by feeding them scripted actions. A ScriptedSource set as the
 * user action source hands the loop one step at a time, until a step quits the loop or no step is
 * left. Running out is an error status, so a test whose loop is never quit fails and does not
 * hang. The tests cover quitting, nested loops, disposed windows and actions refused because a
 * modal window is in front.
 */
#include <functional>
#include <string>
#include <vector>

#include "ToolkitFixture.h"

namespace {

// A front end that performs the given steps, then has nothing left.
class ScriptedSource : public UserActionSource {
 public:
  explicit ScriptedSource(std::vector<std::function<OSStatus()>> steps) : steps_(std::move(steps)) {}
  OSStatus PerformNextAction() override {
    if (next_ == steps_.size()) return userActionsExhaustedErr;
    // The position moves on before the step runs. A step that opens a nested loop therefore leaves
    // the next step to that loop and is not run again itself.
    return steps_[next_++]();
  }
  // Counts the steps that were started, including one that has not returned yet.
  std::size_t performed() const { return next_; }

 private:
  std::vector<std::function<OSStatus()>> steps_;
  std::size_t next_ = 0;
};

const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};

// Finds the loop to quit from the event itself: the direct object is the control that was hit, and
// its owner is the modal window. It therefore needs no user data.
OSStatus QuitOwnLoop(EventHandlerCallRef, EventRef event, void*) {
  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  QuitAppModalLoopForWindow(GetControlOwner(control));
  return noErr;
}

TEST_F(ToolkitTest, ModalLoopRunsActionsUntilItIsQuit) {
  OwnedWindow modal(LoadFixtureWindow("Modal"));
  ShowWindow(modal.get());
  ControlRef done = Control(modal.get(), "done", 1);
  ControlRef field = Control(modal.get(), "edit", 1);
  InstallEventHandler(GetControlEventTarget(done), QuitOwnLoop, 1, kHit, nullptr, nullptr);
  ScriptedSource source({[&] { return UserTypeText(field, "hi"); }, [&] { return UserClickControl(done); },
                         [&] { return UserTypeText(field, "never"); }});
  SetUserActionSource(&source);
  EXPECT_EQ(RunAppModalLoopForWindow(modal.get()), noErr);
  // The loop stops after the click that quits it, so the third step, typing "never", is not taken.
  EXPECT_EQ(source.performed(), 2u);
  EXPECT_EQ(GetModalLoopDepth(), 0);
  EXPECT_EQ(TakeModalLoopFailure(nullptr), noErr);
  // Once the loop has returned, the window has none left to quit.
  EXPECT_EQ(QuitAppModalLoopForWindow(modal.get()), errWindowNotInModalLoop);
}

TEST_F(ToolkitTest, ModalLoopEndsWithAnErrorWhenNoActionIsLeft) {
  OwnedWindow modal(LoadFixtureWindow("Modal"));
  ShowWindow(modal.get());
  ScriptedSource source({[&] { return UserTypeText(Control(modal.get(), "edit", 1), "x"); }});
  SetUserActionSource(&source);
  EXPECT_EQ(RunAppModalLoopForWindow(modal.get()), userActionsExhaustedErr);
  std::string window;
  // Hands over the failed loop's status together with the window's name and clears the record, so
  // the second call reports noErr.
  EXPECT_EQ(TakeModalLoopFailure(&window), userActionsExhaustedErr);
  EXPECT_EQ(window, "Modal");
  EXPECT_EQ(TakeModalLoopFailure(&window), noErr);

  // Without any front end the loop does not wait either.
  SetUserActionSource(nullptr);
  EXPECT_EQ(RunAppModalLoopForWindow(modal.get()), userActionsExhaustedErr);
  // A front end's own failure ends the loop with its status.
  ScriptedSource failing({[] { return OSStatus(paramErr); }});
  SetUserActionSource(&failing);
  EXPECT_EQ(RunAppModalLoopForWindow(modal.get()), paramErr);
}

// Counts close events in the int behind the user data pointer, one counter for each window.
OSStatus CountClose(EventHandlerCallRef, EventRef, void* count) {
  ++*static_cast<int*>(count);
  return noErr;
}

TEST_F(ToolkitTest, ClosingAWindowSendsItsCloseOnlyWhereAPersonCouldClickTheBox) {
  WindowRef main = ShownMain();
  OwnedWindow modal(LoadFixtureWindow("Modal"));
  const EventTypeSpec close[] = {{kEventClassWindow, kEventWindowClose}};
  int mainCloses = 0, modalCloses = 0;
  InstallEventHandler(GetWindowEventTarget(main), CountClose, 1, close, &mainCloses, nullptr);
  InstallEventHandler(GetWindowEventTarget(modal.get()), CountClose, 1, close, &modalCloses, nullptr);

  EXPECT_EQ(UserCloseWindow(modal.get()), userActionIgnoredErr);  // not shown
  ShowWindow(modal.get());
  Events();
  OSStatus behind = noErr;
  ScriptedSource source({[&] {
                           // The refusal is kept in a variable and the step returns noErr, because
                           // a step's error status would end the loop.
                           behind = UserCloseWindow(main);
                           return noErr;
                         },
                         [&] {
                           // Quitting only marks the loop to end once the current action returns,
                           // so the close that follows still reaches the modal window.
                           QuitAppModalLoopForWindow(modal.get());
                           return UserCloseWindow(modal.get());
                         }});
  SetUserActionSource(&source);
  EXPECT_EQ(RunAppModalLoopForWindow(modal.get()), noErr);
  EXPECT_EQ(behind, userActionIgnoredErr);
  EXPECT_EQ(mainCloses, 0);  // behind the modal window
  EXPECT_EQ(modalCloses, 1);
  // Events were drained before the loop, so this is the refused close of the main window alone.
  // The accepted close of the modal window is not recorded.
  EXPECT_EQ(Events(), (std::vector<RecordedEvent>{{{"event", "ignored"}, {"window", "Main"}, {"why", "modal"}}}));
  EXPECT_EQ(UserCloseWindow(nullptr), paramErr);
}

TEST_F(ToolkitTest, DuringAModalLoopOnlyItsWindowTakesActions) {
  WindowRef main = ShownMain();
  OwnedWindow modal(LoadFixtureWindow("Modal"));
  ShowWindow(modal.get());
  ControlRef box = Control(main, "chck", 1);
  OSStatus clickStatus = noErr;
  ScriptedSource source({[&] {
                           clickStatus = UserClickControl(box);
                           return noErr;
                         },
                         [&] { return QuitAppModalLoopForWindow(modal.get()); }});
  SetUserActionSource(&source);
  Events();
  EXPECT_EQ(RunAppModalLoopForWindow(modal.get()), noErr);
  EXPECT_EQ(clickStatus, userActionIgnoredErr);
  // The refused click never reached the check box, which keeps its value of 0.
  EXPECT_EQ(GetControlValue(box), 0);
  EXPECT_EQ(Events(), (std::vector<RecordedEvent>{{{"event", "ignored"}, {"control", "chck/1"}, {"why", "modal"}}}));
}

TEST_F(ToolkitTest, QuittingAnOuterLoopEndsItWhenTheInnerOneReturns) {
  OwnedWindow outer(LoadFixtureWindow("Modal")), inner(LoadFixtureWindow("Modal"));
  // Starts at a value other than noErr, so the check at the end proves that the inner loop ran and
  // returned.
  OSStatus innerStatus = 1;
  ScriptedSource source({[&] {
                           innerStatus = RunAppModalLoopForWindow(inner.get());
                           return noErr;
                         },
                         [&] {
                           EXPECT_EQ(GetModalLoopDepth(), 2);
                           // The outer loop is marked while the inner one still runs on top of it.
                           // After the inner one is quit as well, both return without a third
                           // step, which would have failed with paramErr.
                           QuitAppModalLoopForWindow(outer.get());
                           return QuitAppModalLoopForWindow(inner.get());
                         },
                         [] { return OSStatus(paramErr); }});
  SetUserActionSource(&source);
  EXPECT_EQ(RunAppModalLoopForWindow(outer.get()), noErr);
  EXPECT_EQ(innerStatus, noErr);
  EXPECT_EQ(source.performed(), 2u);
}

TEST_F(ToolkitTest, DisposingTheWindowEndsItsLoop) {
  WindowRef modal = LoadFixtureWindow("Modal");
  ScriptedSource source({[&] {
    // The window vanishes while its own loop is running. The loop ends with noErr, and starting
    // another on the stale reference is an error.
    DisposeWindow(modal);
    return noErr;
  }});
  SetUserActionSource(&source);
  EXPECT_EQ(RunAppModalLoopForWindow(modal), noErr);
  EXPECT_EQ(RunAppModalLoopForWindow(modal), errInvalidWindowRef);
}

}  // namespace
