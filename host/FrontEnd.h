// What a front end of the dialog (the scripted user, the desktop window) is given and must do.
// Both act on the panes only through the toolkit's user-action API; what they are given here is
// what concerns the dialog itself rather than a control.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "events/EventLog.h"
#include "toolkit/Toolkit.h"

// A pane as the dialog's pane chooser lists it.
struct PaneChoice {
  PaneName name;
  std::string title;  // the pane's own title, from its Prologue
  bool available;     // false for a pane that could not be initialized
  bool front;
};

class DialogActions {
 public:
  virtual ~DialogActions() = default;
  virtual WindowRef DialogWindowRef() = 0;
  // Brings the pane to the front; false when the pane is not in the dialog.
  virtual bool ShowPane(PaneName pane) = 0;
  virtual std::vector<PaneChoice> PaneChoices() = 0;
  virtual ControlRef PrintButton() = 0;
  virtual ControlRef CancelButton() = 0;
  virtual bool Ended() = 0;
  // Ends the dialog as its close box does: without printing, and without the Cancel that tells a
  // held job to go.
  virtual void Close() = 0;
};

// Becomes the toolkit's user-action source for the dialog's whole run.
class DialogFrontEnd : public UserActionSource {
 public:
  // Acts on the open dialog until it ends. Throws HostError when it cannot go on.
  virtual void Run() = 0;
  // Moves what the toolkit has recorded so far into the result's events.
  virtual void CollectEvents() = 0;
};

using FrontEndFactory =
    std::function<std::unique_ptr<DialogFrontEnd>(DialogActions& dialog, std::vector<RecordedEvent>& events)>;
