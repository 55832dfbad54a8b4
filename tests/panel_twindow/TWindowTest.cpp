/*
 * Drives TWindow, a C++ wrapper around a toolkit window, by sending events to the window's target
 * and checking which virtual operations ran. The test wrappers append to a log owned by the
 * fixture, which therefore outlives them, and the log is compared right after each send. Closing a
 * window destroys its wrapper, so tests that close one allocate it with new and do not touch it
 * afterwards; most others keep it on the stack. Further tests cover handler order, pending
 * updates, operations on controls by ID and wrappers that have no window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/CFBundle.h"
#include "events/EventLog.h"
#include "panel/TWindow.h"
#include "support/Events.h"
#include "toolkit/Toolkit.h"

namespace {

// Notes which virtual operations ran, and when it was destroyed.
class NotingWindow : public TWindow {
 public:
  // Passes no attributes of its own, so attributes found on the window later were put there by
  // TWindow.
  NotingWindow(std::vector<std::string>* log, const Rect& bounds, WindowClass windowClass = kDocumentWindowClass)
      : TWindow(windowClass, kWindowNoAttributes, bounds), log_(log) {}
  // This entry is how a test learns that the wrapper was deleted, since the pointer itself may no
  // longer be used by then.
  ~NotingWindow() override { log_->push_back("destroyed"); }
  void Draw() override { log_->push_back("Draw"); }
  void Activated() override { log_->push_back("Activated"); }
  void Deactivated() override { log_->push_back("Deactivated"); }
  void Moved() override { log_->push_back("Moved"); }
  void Resized() override { log_->push_back("Resized"); }
  Point GetIdealSize() override { return idealSize; }

  // Returned by GetIdealSize, so a test can change the answer between two events. Zero in either
  // coordinate counts as not set.
  Point idealSize{0, 0};

 private:
  std::vector<std::string>* log_;
};

// A Rect lists top, left, bottom, right, so this window is 200 high and 300 wide.
constexpr Rect kBounds{50, 60, 250, 360};

// The caller owns the returned event and has to release it, which Send does on its behalf.
EventRef NewWindowEvent(WindowRef window, std::uint32_t kind) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kind, 0, kEventAttributeNone, &event);
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  return event;
}

// Consumes the event, so it must not be read after this call. The window may be gone when the send
// returns, which is why only the status is passed on.
OSStatus Send(WindowRef window, EventRef event) {
  OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
  return status;
}

// Uses the command class, whose direct object is an HICommand and not a window. The structure is
// zeroed so that only the command ID carries information.
OSStatus SendCommand(WindowRef window, std::uint32_t kind, MenuCommand command) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kind, 0, kEventAttributeNone, &event);
  HICommand hiCommand{};
  hiCommand.commandID = command;
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
  return Send(window, event);
}

// Events are discarded on both sides of a test, so counts start from zero and nothing is left for
// the next one.
class TWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { TakeRecordedEvents(); }
  void TearDown() override { TakeRecordedEvents(); }
  std::vector<std::string> log_;
};

// The wrapper is allocated with new so that the test can delete it midway and see that its window
// goes with it.
TEST_F(TWindowTest, MarksItsWindowAndInstallsTheSharedHandler) {
  auto* wrapper = new NotingWindow(&log_, kBounds);
  WindowRef window = wrapper->GetWindowRef();
  ASSERT_TRUE(IsValidWindowPtr(window));
  EXPECT_EQ(GetWindowKind(window), 2001);
  // The reference constant leads from the window back to its wrapper.
  EXPECT_EQ(GetWRefCon(window), wrapper);
  EXPECT_EQ(wrapper->GetPort(), GetWindowPort(window));
  WindowAttributes attributes = 0;
  GetWindowAttributes(window, &attributes);
  // None of these bits were asked for by NotingWindow; both are added for a document window.
  EXPECT_EQ(attributes, kWindowStandardHandlerAttribute | kWindowInWindowMenuAttribute);
  // Two calls have to give the same procedure, so windows share one instead of each creating its
  // own.
  EXPECT_EQ(TWindow::GetEventHandlerProc(), TWindow::GetEventHandlerProc());
  delete wrapper;
  EXPECT_FALSE(IsValidWindowPtr(window));

  // Only document windows go into the window menu.
  NotingWindow modal(&log_, kBounds, kMovableModalWindowClass);
  GetWindowAttributes(modal.GetWindowRef(), &attributes);
  EXPECT_EQ(attributes, kWindowStandardHandlerAttribute);
}

TEST_F(TWindowTest, CloseEventHidesTheWindowAndDestroysTheWrapper) {
  auto* wrapper = new NotingWindow(&log_, kBounds);
  WindowRef window = wrapper->GetWindowRef();
  ASSERT_EQ(wrapper->Show(), noErr);
  EXPECT_TRUE(wrapper->IsVisible());
  // The wrapper is deleted during this send. From here on only the saved WindowRef may be used,
  // and only to ask whether it is still valid.
  EXPECT_EQ(Send(window, NewWindowEvent(window, kEventWindowClose)), noErr);
  // Draw comes from Show above. Nothing else is logged between it and the destruction, so closing
  // does not redraw.
  EXPECT_EQ(log_, (std::vector<std::string>{"Draw", "destroyed"}));
  EXPECT_FALSE(IsValidWindowPtr(window));
  auto events = vqtest::TakeEventsAsJSON();
  // One event for showing and one for hiding; the second proves the window was hidden as part of
  // closing.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]["shown"], false);
}

TEST_F(TWindowTest, CloseCommandClosesAndOtherCommandsAreNotHandled) {
  auto* wrapper = new NotingWindow(&log_, kBounds);
  WindowRef window = wrapper->GetWindowRef();
  EXPECT_EQ(SendCommand(window, kEventCommandProcess, kHICommandOK), eventNotHandledErr);
  EXPECT_EQ(SendCommand(window, kEventCommandUpdateStatus, kHICommandOK), eventNotHandledErr);
  // Disabled first so that the next check has a visible effect: the status update for Close has to
  // enable the command again.
  DisableMenuCommand(nullptr, kHICommandClose);
  EXPECT_EQ(SendCommand(window, kEventCommandUpdateStatus, kHICommandClose), noErr);
  EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandClose));
  // Up to here nothing has closed the window. The processing of Close has to come last, because it
  // destroys the wrapper.
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(SendCommand(window, kEventCommandProcess, kHICommandClose), noErr);
  EXPECT_EQ(log_, (std::vector<std::string>{"destroyed"}));
  EXPECT_FALSE(IsValidWindowPtr(window));
}

// One row of the parameterized test: the change flags to send, the status expected back and the
// operations expected in the log. An empty list means that no operation may run.
struct BoundsCase {
  const char* name;
  std::uint32_t attributes;
  OSStatus result;
  std::vector<std::string> calls;
};

class BoundsChanged : public TWindowTest, public ::testing::WithParamInterface<BoundsCase> {};

// The event is made by hand and the window's real bounds do not change, so the flags alone decide
// the outcome. With both flags set only Resized is called, so an override of Resized has to cope
// with a moved origin too.
TEST_P(BoundsChanged, CallsResizedOrMoved) {
  NotingWindow wrapper(&log_, kBounds);
  WindowRef window = wrapper.GetWindowRef();
  EventRef event = NewWindowEvent(window, kEventWindowBoundsChanged);
  std::uint32_t attributes = GetParam().attributes;
  SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
  EXPECT_EQ(Send(window, event), GetParam().result);
  EXPECT_EQ(log_, GetParam().calls);
}

// The lambda uses each row's name as the test name suffix, so names have to be unique and limited
// to characters GoogleTest accepts. The last row sets a flag that reports neither a new size nor a
// new origin, and the event stays unhandled.
INSTANTIATE_TEST_SUITE_P(Cases, BoundsChanged,
                         ::testing::Values(BoundsCase{"sizeOnly", kWindowBoundsChangeSizeChanged, noErr, {"Resized"}},
                                           BoundsCase{"originOnly", kWindowBoundsChangeOriginChanged, noErr, {"Moved"}},
                                           BoundsCase{"bothIsAResize",
                                                      kWindowBoundsChangeSizeChanged | kWindowBoundsChangeOriginChanged,
                                                      noErr,
                                                      {"Resized"}},
                                           BoundsCase{"neither", kWindowBoundsChangeUserDrag, eventNotHandledErr, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// No event is built here: moving and resizing the window makes the toolkit send the bounds events
// itself. The position is given as horizontal then vertical, so left is 5 and top is 6; a content
// size of 100 by 80 then gives right 5 + 100 = 105 and bottom 6 + 80 = 86.
TEST_F(TWindowTest, TheToolkitsOwnMovesReachTheWrapper) {
  NotingWindow wrapper(&log_, kBounds);
  wrapper.MoveTopLeftOfContentTo(5, 6);
  wrapper.SetContentSize(100, 80);
  EXPECT_EQ(log_, (std::vector<std::string>{"Moved", "Resized"}));
  Rect bounds;
  GetWindowBounds(wrapper.GetWindowRef(), &bounds);
  EXPECT_EQ(bounds.left, 5);
  EXPECT_EQ(bounds.top, 6);
  EXPECT_EQ(bounds.right, 105);
  EXPECT_EQ(bounds.bottom, 86);
}

TEST_F(TWindowTest, IdealSizeIsStoredOnlyWhenBothCoordinatesAreSet) {
  NotingWindow wrapper(&log_, kBounds);
  WindowRef window = wrapper.GetWindowRef();
  // Each of these has at least one zero coordinate, so the event has to stay unhandled and without
  // a dimensions parameter.
  for (Point size : {Point{0, 0}, Point{0, 300}, Point{200, 0}}) {
    wrapper.idealSize = size;
    EventRef event = NewWindowEvent(window, kEventWindowGetIdealSize);
    // Sent directly and not through Send, which would release the event before its parameter could
    // be examined.
    EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window)), eventNotHandledErr);
    // With no output buffer the call only asks whether the parameter exists.
    EXPECT_EQ(GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, 0, nullptr, nullptr),
              eventParameterNotFoundErr);
    ReleaseEvent(event);
  }
  wrapper.idealSize = Point{200, 300};
  EventRef event = NewWindowEvent(window, kEventWindowGetIdealSize);
  EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window)), noErr);
  Point stored{};
  EXPECT_EQ(GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, sizeof stored, nullptr, &stored),
            noErr);
  // A Point holds the vertical coordinate first, so Point{200, 300} means 200 high and 300 wide.
  EXPECT_EQ(stored.v, 200);
  EXPECT_EQ(stored.h, 300);
  ReleaseEvent(event);
}

// Logs the event kind and reports the event as not handled, so it does not claim the event for
// itself.
OSStatus NoteEarlier(EventHandlerCallRef, EventRef event, void* log) {
  static_cast<std::vector<std::string>*>(log)->push_back("earlier handler " + std::to_string(GetEventKind(event)));
  return eventNotHandledErr;
}

// NoteEarlier is installed before the wrapper adopts the window, so the wrapper's handler is the
// newer one and is called first. The log still shows the earlier handler ahead of each operation,
// which means the wrapper passes the event on before it calls Draw, Activated or Deactivated.
TEST_F(TWindowTest, DrawAndActivationLetTheNextHandlerRunFirst) {
  // A modifiable copy, because CreateNewWindow takes a pointer to a Rect that is not const.
  Rect bounds = kBounds;
  WindowRef window = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window), noErr);
  const EventTypeSpec types[] = {{kEventClassWindow, kEventWindowDrawContent},
                                 {kEventClassWindow, kEventWindowActivated},
                                 {kEventClassWindow, kEventWindowDeactivated}};
  InstallEventHandler(GetWindowEventTarget(window), NoteEarlier, 3, types, &log_, nullptr);

  // Wraps a window that already exists, which NotingWindow cannot do because it creates its own.
  class Adopting : public TWindow {
   public:
    Adopting(WindowRef w, std::vector<std::string>* log) : TWindow(w), log_(log) {}
    void Draw() override { log_->push_back("Draw"); }
    void Activated() override { log_->push_back("Activated"); }
    void Deactivated() override { log_->push_back("Deactivated"); }
    std::vector<std::string>* log_;
  } wrapper(window, &log_);

  // The earlier handler returned eventNotHandledErr, yet the send reports noErr: the wrapper's own
  // result is what counts.
  for (std::uint32_t kind : {kEventWindowDrawContent, kEventWindowActivated, kEventWindowDeactivated})
    EXPECT_EQ(Send(window, NewWindowEvent(window, kind)), noErr);
  EXPECT_EQ(log_, (std::vector<std::string>{"earlier handler 2", "Draw", "earlier handler 5", "Activated",
                                            "earlier handler 6", "Deactivated"}));
}

TEST_F(TWindowTest, UnknownEventsAreNotHandledAndRegisteredOnesAreAdded) {
  NotingWindow wrapper(&log_, kBounds);
  WindowRef window = wrapper.GetWindowRef();
  EXPECT_EQ(Send(window, NewWindowEvent(window, 3)), eventNotHandledErr);
  // Registering a kind the table does not know still leaves it unhandled; the handler sees it.
  const EventTypeSpec extra[] = {{kEventClassWindow, 3}};
  EXPECT_EQ(wrapper.RegisterForEvents(1, extra), noErr);
  EXPECT_EQ(Send(window, NewWindowEvent(window, 3)), eventNotHandledErr);
  const EventTypeSpec close[] = {{kEventClassWindow, kEventWindowClose}};
  // Once the kind is unregistered, the close event no longer reaches the wrapper. That matters
  // here because the wrapper is on the stack and must not be deleted by a close.
  EXPECT_EQ(wrapper.UnregisterForEvents(1, close), noErr);
  EXPECT_EQ(Send(window, NewWindowEvent(window, kEventWindowClose)), eventNotHandledErr);
  EXPECT_TRUE(log_.empty());
}

// Counts updates through the user data pointer, so the counter has to outlive the window's
// handler.
OSStatus NoteUpdate(EventHandlerCallRef, EventRef, void* count) {
  ++*static_cast<int*>(count);
  return noErr;
}

TEST_F(TWindowTest, UpdateNowSendsAnUpdateOnlyWhenOneIsPending) {
  NotingWindow wrapper(&log_, kBounds);
  int updates = 0;
  const EventTypeSpec update[] = {{kEventClassWindow, kEventWindowUpdate}};
  InstallEventHandler(GetWindowEventTarget(wrapper.GetWindowRef()), NoteUpdate, 1, update, &updates, nullptr);
  // Nothing has been invalidated yet. UpdateNow reports success in that case too, so its status
  // does not tell whether an update was sent.
  EXPECT_EQ(wrapper.UpdateNow(), noErr);
  EXPECT_EQ(updates, 0);
  wrapper.InvalidateArea(Rect{0, 0, 10, 10});
  EXPECT_EQ(wrapper.UpdateNow(), noErr);
  EXPECT_EQ(updates, 1);
  // The previous call used up the pending update, so the count stays at 1.
  EXPECT_EQ(wrapper.UpdateNow(), noErr);
  EXPECT_EQ(updates, 1);
  wrapper.InvalidateArea(Rect{0, 0, 10, 10});
  // The validated 20 by 20 area covers the whole invalidated 10 by 10 one, leaving nothing to
  // update.
  wrapper.ValidateArea(Rect{0, 0, 20, 20});
  EXPECT_EQ(wrapper.UpdateNow(), noErr);
  EXPECT_EQ(updates, 1);
}

TEST_F(TWindowTest, PlainOperationsOnTheWindow) {
  std::string reason;
  CFRef<CFBundleRef> bundle(CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, &reason));
  ASSERT_TRUE(bundle) << reason;
  // Loads the window from an interface definition in the bundle. It starts out hidden, so it needs
  // an explicit Show.
  TWindow wrapper(CFSTR("VQPrintType_Printer00"), CFSTR("Window"), bundle.get());
  ASSERT_TRUE(IsValidWindowPtr(wrapper.GetWindowRef()));
  EXPECT_FALSE(wrapper.IsVisible());
  EXPECT_EQ(wrapper.SetTitle(CFSTR("Print Type")), noErr);
  CFRef<CFStringRef> title(wrapper.CopyTitle());
  EXPECT_EQ(CFStringGetUTF8(title.get()), "Print Type");
  EXPECT_EQ(wrapper.SetAlternateTitle(CFSTR("Alternate")), noErr);
  CFRef<CFStringRef> alternate(wrapper.CopyAlternateTitle());
  EXPECT_EQ(CFStringGetUTF8(alternate.get()), "Alternate");

  ControlID container{FourCC("joup"), 1};
  EXPECT_EQ(wrapper.DisableControlByID(container), noErr);
  ControlRef control = nullptr;
  // The control is fetched separately so that its state is read from the toolkit and not through
  // the wrapper under test.
  GetControlByID(wrapper.GetWindowRef(), &container, &control);
  EXPECT_FALSE(IsControlActive(control));
  EXPECT_EQ(wrapper.EnableControlByID(container), noErr);
  EXPECT_TRUE(IsControlActive(control));
  EXPECT_EQ(wrapper.HideControlByID(container), noErr);
  EXPECT_FALSE(IsControlVisible(control));
  EXPECT_EQ(wrapper.ShowControlByID(container), noErr);
  EXPECT_TRUE(IsControlVisible(control));
  ControlID missing{FourCC("none"), 7};
  // Goes through the four operations by member pointer, since they share one signature and must
  // all report an ID the window does not contain.
  for (auto op : {&TWindow::EnableControlByID, &TWindow::DisableControlByID, &TWindow::ShowControlByID,
                  &TWindow::HideControlByID})
    EXPECT_EQ((wrapper.*op)(missing), errUnknownControl);

  EXPECT_EQ(wrapper.Show(), noErr);
  EXPECT_TRUE(wrapper.IsVisible());
  EXPECT_EQ(wrapper.Hide(), noErr);
  EXPECT_FALSE(wrapper.IsVisible());
}

TEST_F(TWindowTest, WithoutAWindowEveryOperationFailsQuietly) {
  std::string reason;
  CFRef<CFBundleRef> bundle(CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, &reason));
  ASSERT_TRUE(bundle) << reason;
  // Three ways to end up without a window: the definition file is absent, the file has no window
  // of that name, or the default constructor was used. Construction reports no error, so callers
  // have to check GetWindowRef.
  TWindow missingFile(CFSTR("NoSuchDefinition"), CFSTR("Window"), bundle.get());
  TWindow missingWindow(CFSTR("VQPrintType_Printer00"), CFSTR("NoSuchWindow"), bundle.get());
  TWindow empty;
  for (TWindow* wrapper : {&missingFile, &missingWindow, &empty}) {
    EXPECT_EQ(wrapper->GetWindowRef(), nullptr);
    EXPECT_EQ(wrapper->GetPort(), nullptr);
    EXPECT_EQ(wrapper->Show(), errInvalidWindowRef);
    EXPECT_EQ(wrapper->Hide(), errInvalidWindowRef);
    EXPECT_EQ(wrapper->CopyTitle(), nullptr);
    EXPECT_FALSE(wrapper->IsVisible());
    EXPECT_EQ(wrapper->EnableControlByID(ControlID{FourCC("joup"), 1}), errInvalidWindowRef);
    // Unlike Show and Hide, this succeeds without a window, as it does when no update is pending.
    EXPECT_EQ(wrapper->UpdateNow(), noErr);
    EXPECT_NE(wrapper->RegisterForEvents(0, nullptr), noErr);
  }
}

TEST_F(TWindowTest, PlatformWindowDisposedForgetsWithoutDisposing) {
  auto* wrapper = new NotingWindow(&log_, kBounds);
  WindowRef window = wrapper->GetWindowRef();
  // Makes the wrapper drop its reference, for a window whose disposal is handled elsewhere.
  // Deleting the wrapper then leaves the window valid, in contrast to the first test, where the
  // delete takes the window with it.
  wrapper->PlatformWindowDisposed();
  EXPECT_EQ(wrapper->GetWindowRef(), nullptr);
  delete wrapper;
  EXPECT_TRUE(IsValidWindowPtr(window));
  // The wrapper no longer disposes of the window, so the test has to.
  DisposeWindow(window);
}

}  // namespace
