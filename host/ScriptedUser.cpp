#include "ScriptedUser.h"

#include <cstring>
#include <string>

namespace {

// The window the panes report a rejected text in.
constexpr const char* kMessageWindowName = "About";

// Returned from a modal loop's action when the script has failed; the loop ends with it.
constexpr OSStatus kScriptFailed = paramErr;

std::string WindowName(WindowRef window) {
  std::string name = GetWindowNibName(window);
  if (!name.empty()) return name;
  CFStringRef title = nullptr;
  if (CopyWindowTitleAsCFString(window, &title) == noErr) {
    CFRef<CFStringRef> owned(title);
    name = CFStringGetUTF8(title);
  }
  return name;
}

// The message window's OK button: its default button, or failing that the one that sends OK.
ControlRef FindOKButton(WindowRef window) {
  ControlRef button = nullptr;
  if (GetWindowDefaultButton(window, &button) == noErr && button) return button;
  ControlRef root = nullptr;
  if (GetRootControl(window, &root) != noErr) return nullptr;
  std::vector<ControlRef> pending{root};
  while (!pending.empty()) {
    ControlRef control = pending.back();
    pending.pop_back();
    MenuCommand command = 0;
    if (GetControlCommandID(control, &command) == noErr && command == kHICommandOK) return control;
    std::uint16_t count = 0;
    CountSubControls(control, &count);
    for (std::uint16_t i = 1; i <= count; ++i) {
      ControlRef sub = nullptr;
      if (GetIndexedSubControl(control, i, &sub) == noErr) pending.push_back(sub);
    }
  }
  return nullptr;
}

[[noreturn]] void Fail(const ScriptStep& step, const std::string& what) {
  throw HostError("script step " + std::to_string(step.number) + ": " + what);
}

}  // namespace

ScriptedUser::ScriptedUser(const std::vector<ScriptStep>& steps, DialogActions& dialog,
                           std::vector<RecordedEvent>& events, std::function<void()> beforeEachStep)
    : steps_(steps),
      dialog_(dialog),
      events_(events),
      beforeEachStep_(std::move(beforeEachStep)),
      previous_(SetUserActionSource(this)) {}

ScriptedUser::~ScriptedUser() { SetUserActionSource(previous_); }

void ScriptedUser::CollectEvents(int step) {
  for (RecordedEvent& event : TakeRecordedEvents()) {
    // An action the toolkit did not take is reported with the step that asked for it.
    if (step && std::strcmp(event.kind, "ignored") == 0 && !event.Find("step")) event.Prepend({"step", step});
    AppendEvent(events_, std::move(event));
  }
}

void ScriptedUser::Run() {
  while (next_ < steps_.size() && !dialog_.Ended()) {
    if (beforeEachStep_) beforeEachStep_();
    const ScriptStep& step = steps_[next_++];
    Perform(step, false);
    CollectEvents(step.number);
    if (pending_) throw *pending_;
    CheckModalLoops();
  }
  if (beforeEachStep_ && !dialog_.Ended()) beforeEachStep_();
  // Steps after the one that ended the dialog find no dialog to act on, as for a person; what the
  // dialog did is still the result.
  for (; next_ < steps_.size(); ++next_) RecordEvent("ignored", {{"step", steps_[next_].number}, {"why", "ended"}});
  CollectEvents();
}

void ScriptedUser::CheckModalLoops() {
  std::string window;
  const OSStatus failure = TakeModalLoopFailure(&window);
  if (failure == userActionsExhaustedErr)
    throw HostError("the script ended while the modal window \"" + window + "\" was open");
  if (failure != noErr)
    throw HostError("the modal loop of window \"" + window + "\" failed (" + std::to_string(failure) + ")");
}

OSStatus ScriptedUser::PerformNextAction() {
  if (pending_) return kScriptFailed;
  if (beforeEachStep_) beforeEachStep_();
  WindowRef front = FrontWindow();
  if (front && WindowName(front) == kMessageWindowName) {
    ControlRef ok = FindOKButton(front);
    if (!ok) {
      pending_ = HostError("the message window has no OK button");
      return kScriptFailed;
    }
    RecordEvent("acknowledged", {{"window", kMessageWindowName}});
    return UserClickControl(ok) == noErr ? noErr : kScriptFailed;
  }
  if (next_ >= steps_.size()) return userActionsExhaustedErr;
  const ScriptStep& step = steps_[next_++];
  try {
    Perform(step, true);
  } catch (const ExitError& e) {
    pending_ = e;
    return kScriptFailed;
  }
  CollectEvents(step.number);
  return pending_ ? kScriptFailed : noErr;
}

ControlRef ScriptedUser::FindControl(const ScriptStep& step, WindowRef window) {
  const ControlID id{step.control.signature, step.control.id};
  ControlRef control = nullptr;
  if (!window || GetControlByID(window, &id, &control) != noErr || !control)
    Fail(step, "the window \"" + (window ? WindowName(window) : std::string()) + "\" has no control \"" +
                   step.control.name + "\"");
  return control;
}

void ScriptedUser::Perform(const ScriptStep& step, bool modal) {
  using Kind = ScriptStep::Kind;
  WindowRef window = modal ? FrontWindow() : dialog_.DialogWindowRef();
  // While a modal window is open, the dialog behind it cannot be reached, as for a person; Cancel
  // is the open window's own (Escape presses it), and a window without one is not cancelled.
  ControlRef modalCancel = nullptr;
  if (modal && step.kind == Kind::Cancel) GetWindowCancelButton(window, &modalCancel);
  if (modal && (step.kind == Kind::Show || step.kind == Kind::Print || (step.kind == Kind::Cancel && !modalCancel))) {
    RecordEvent("ignored", {{"step", step.number}, {"why", "modal"}});
    return;
  }
  OSStatus status = noErr;
  switch (step.kind) {
    case Kind::Show:
      if (!dialog_.ShowPane(step.pane))
        RecordEvent("ignored", {{"step", step.number}, {"pane", PaneNameText(step.pane)}, {"why", "unavailable"}});
      return;
    case Kind::Print: status = UserClickControl(dialog_.PrintButton()); break;
    case Kind::Cancel: status = UserClickControl(modal ? modalCancel : dialog_.CancelButton()); break;
    case Kind::Close:
      // The dialog's close box ends it without printing and without a Cancel; an open window ends
      // as it ends itself.
      if (!modal) {
        dialog_.Close();
        return;
      }
      status = UserCloseWindow(window);
      break;
    case Kind::Pick:
      status = UserPickPopupItem(FindControl(step, window), MenuItemIndex(step.item));
      if (status == paramErr)
        Fail(step, "\"" + step.control.name + "\" is not a popup with an item " + std::to_string(step.item));
      break;
    case Kind::Click:
      status = UserClickControl(FindControl(step, window));
      if (status == paramErr) Fail(step, "\"" + step.control.name + "\" is not a button, check box or radio button");
      break;
    case Kind::Type:
      status = UserTypeText(FindControl(step, window), step.text);
      if (status == paramErr) Fail(step, "\"" + step.control.name + "\" is not a text field");
      break;
    case Kind::Key:
      status = UserPressKey(FindControl(step, window), std::uint16_t(step.code), EventModifiers(step.modifiers));
      if (status == paramErr) Fail(step, "\"" + step.control.name + "\" is not a text field");
      break;
    case Kind::Paste:
      status = UserPasteText(FindControl(step, window), step.text);
      if (status == paramErr) Fail(step, "\"" + step.control.name + "\" is not a text field");
      break;
  }
  if (status != noErr && status != userActionIgnoredErr)
    Fail(step, "the toolkit refused the action (" + std::to_string(status) + ")");
}
