/*
 * Runs nested modal loops and keeps their first failure. Each running loop is a record on its
 * caller's stack, listed innermost last in one static state. Ending the loops of a window just
 * sets a flag in the matching records, which a loop tests once its current user action has
 * returned.
 */
#include <algorithm>
#include <utility>

#include "toolkit/ToolkitModel.h"

using namespace toolkit;

namespace {

struct ModalLoop {
  OpaqueWindowPtr* window;
  bool quit = false;
};

struct ModalState {
  // Innermost last. Loops are on the caller's stack; these point at them.
  std::vector<ModalLoop*> loops;
  UserActionSource* source = nullptr;
  OSStatus failure = noErr;
  std::string failureWindow;
};

ModalState& State() {
  static ModalState state;
  return state;
}

}  // namespace

namespace toolkit {

OpaqueWindowPtr* ModalWindow() {
  auto& loops = State().loops;
  return loops.empty() ? nullptr : loops.back()->window;
}

void EndModalLoopsFor(OpaqueWindowPtr* window) {
  for (ModalLoop* loop : State().loops)
    if (loop->window == window) loop->quit = true;
}

}  // namespace toolkit

UserActionSource* SetUserActionSource(UserActionSource* source) { return std::exchange(State().source, source); }

UserActionSource* GetUserActionSource() { return State().source; }

OSStatus RunAppModalLoopForWindow(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  ModalState& state = State();
  ModalLoop loop{w};
  // Taken now because an action may dispose of the window, after which w must not be read.
  std::string name = WindowDisplayName(w);
  state.loops.push_back(&loop);
  OSStatus status = noErr;
  while (!loop.quit) {
    UserActionSource* source = state.source;
    status = source ? source->PerformNextAction() : userActionsExhaustedErr;
    if (status != noErr) break;
  }
  // The list points at this local record, so the entry has to go before the function returns.
  state.loops.erase(std::find(state.loops.begin(), state.loops.end(), &loop));
  // A quit wins over a failure of the same action.
  if (loop.quit) status = noErr;
  // An inner loop's failure comes first and is kept when the outer loop fails too.
  if (status != noErr && state.failure == noErr) {
    state.failure = status;
    state.failureWindow = name;
  }
  return status;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  bool found = false;
  for (ModalLoop* loop : State().loops) {
    if (loop->window == w) {
      // The search goes on after a match, so nested loops for the same window are all told to
      // quit.
      loop->quit = true;
      found = true;
    }
  }
  return found ? noErr : errWindowNotInModalLoop;
}

OSStatus TakeModalLoopFailure(std::string* windowName) {
  ModalState& state = State();
  OSStatus failure = std::exchange(state.failure, noErr);
  if (windowName) *windowName = failure != noErr ? state.failureWindow : std::string();
  state.failureWindow.clear();
  return failure;
}

int GetModalLoopDepth() { return int(State().loops.size()); }
