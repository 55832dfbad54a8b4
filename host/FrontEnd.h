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
  // A message window over the dialog; returns once the person has acknowledged it.
  virtual void ShowMessage(const std::string& text) = 0;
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

// The desktop front end is a module of its own, loaded only when a person is to see the dialog:
// GTK and everything beneath it stay out of every scripted or queued print. The module hands
// pdehost this table; the version changes whenever the table or a type it names changes shape,
// so a module left over from another build is refused instead of called.
struct DesktopModule {
  int version;
  // Opens the display; false, with the reason, when there is none to open.
  bool (*openDesktop)(std::string* why);
  // Asks the person which of the queues to print to, the preferred one chosen at first. "" when
  // they cancel.
  // document names the file in the window's title.
  std::string (*chooseQueue)(const std::vector<std::string>& queues, const std::string& preferred,
                             const std::string& document);
  // A message window for what ended pdehost; returns when the person has acknowledged it.
  void (*say)(const std::string& text);
  // The module's own texts come from the bundle pdehost plays, in its language.
  void (*useHostStrings)(const std::string& bundlePath);
  // A message window over nothing, for what the person should know once the dialog is over;
  // returns when they close it.
  void (*showNotice)(const std::string& title, const std::string& detail);
  // The desktop front end for one dialog. bundlePath bounds the help pages the desktop's viewer
  // is given.
  std::unique_ptr<DialogFrontEnd> (*makeUser)(DialogActions& dialog, std::vector<RecordedEvent>& events,
                                              const std::string& bundlePath);
};

inline constexpr int kDesktopModuleVersion = 2;
// The module's one exported function: extern "C" const DesktopModule* VqpdeDesktopModule().
inline constexpr const char* kDesktopModuleEntry = "VqpdeDesktopModule";

// Loads the module shipped beside pdehost, once per process; it stays loaded, as the front ends
// it makes run its code until they are gone. Throws HostError when it is missing or does not
// match this pdehost.
const DesktopModule& LoadDesktopModule();
