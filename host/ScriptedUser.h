// The scripted user: the front end that performs the script's steps through the toolkit's
// user-action API, on the dialog or on the modal window whose loop is running. A modal loop asks
// it for one action at a time; a message window it acknowledges with its OK button, as a person
// would, without using up a step.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "FrontEnd.h"
#include "HostError.h"
#include "Script.h"
#include "events/EventLog.h"
#include "toolkit/Toolkit.h"

class ScriptedUser : public DialogFrontEnd {
 public:
  // Becomes the toolkit's front end until it goes. beforeEachStep, when given, runs before every
  // step is taken, on the dialog or in a modal loop, and once after the last: a look at the
  // model as a person would see it then.
  ScriptedUser(const std::vector<ScriptStep>& steps, DialogActions& dialog, std::vector<RecordedEvent>& events,
               std::function<void()> beforeEachStep = {});
  ~ScriptedUser() override;

  // Runs the steps on the dialog until the script or the dialog ends. Throws HostError for a
  // step that cannot be performed or a script that ends while a modal window is open.
  void Run() override;
  void CollectEvents() override { CollectEvents(0); }
  // The events of the step with that number (0: of none).
  void CollectEvents(int step);

  OSStatus PerformNextAction() override;

 private:
  void Perform(const ScriptStep& step, bool modal);
  ControlRef FindControl(const ScriptStep& step, WindowRef window);
  void CheckModalLoops();

  const std::vector<ScriptStep>& steps_;
  std::size_t next_ = 0;
  DialogActions& dialog_;
  std::vector<RecordedEvent>& events_;
  std::function<void()> beforeEachStep_;
  UserActionSource* previous_;
  // A failure inside a modal loop cannot unwind through the bundle's code that runs the loop; it
  // ends the loop and is raised once the step that opened the loop returns.
  std::optional<ExitError> pending_;
};
