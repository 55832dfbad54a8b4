// The scripted user: the front end that performs the script's steps through the toolkit's
// user-action API, on the dialog or on the modal window whose loop is running. A modal loop asks
// it for one action at a time; a message window it acknowledges with its OK button, as a person
// would, without using up a step.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "HostError.h"
#include "Script.h"
#include "events/EventLog.h"
#include "toolkit/Toolkit.h"

// What the dialog does for the steps that are about it rather than about a control.
class DialogActions {
 public:
  virtual ~DialogActions() = default;
  virtual WindowRef DialogWindowRef() = 0;
  // Brings the pane to the front; false when the pane is not in the dialog.
  virtual bool ShowPane(PaneName pane) = 0;
  virtual ControlRef PrintButton() = 0;
  virtual ControlRef CancelButton() = 0;
  virtual bool Ended() = 0;
};

class ScriptedUser : public UserActionSource {
 public:
  // Becomes the toolkit's front end until it goes.
  ScriptedUser(const std::vector<ScriptStep>& steps, DialogActions& dialog, std::vector<RecordedEvent>& events);
  ~ScriptedUser() override;

  // Runs the steps on the dialog until the script or the dialog ends. Throws HostError for a
  // step that cannot be performed or a script that ends while a modal window is open.
  void Run();
  // Moves what has been recorded so far into the result's events.
  void CollectEvents(int step = 0);

  OSStatus PerformNextAction() override;

 private:
  void Perform(const ScriptStep& step, bool modal);
  ControlRef FindControl(const ScriptStep& step, WindowRef window);
  void CheckModalLoops();

  const std::vector<ScriptStep>& steps_;
  std::size_t next_ = 0;
  DialogActions& dialog_;
  std::vector<RecordedEvent>& events_;
  UserActionSource* previous_;
  // A failure inside a modal loop cannot unwind through the bundle's code that runs the loop; it
  // ends the loop and is raised once the step that opened the loop returns.
  std::optional<HostError> pending_;
};
