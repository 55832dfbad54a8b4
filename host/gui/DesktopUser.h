// pdehost --gui: the dialog and every window over it shown on the desktop with GTK 3, for a person
// to use. The toolkit model stays the truth: each model window is mirrored by a GTK window whose
// widgets show the model's state, and everything the person does goes through the toolkit's
// user-action API, so key filters, beeps, refusals and messages are the panes' own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FrontEnd.h"

// Opens the display; false, with the reason, when there is none to open.
bool OpenDesktop(std::string* why);

// Why pdehost ends without a dialog (a queue the server does not know, a format it does not
// take), in a message window a person acknowledges, for someone who started it from the desktop
// and sees no standard error. Nothing when the display was never opened.
void SayOnDesktop(const std::string& text);

// Asks the person which of the queues to print the document to, the preferred one chosen at
// first. "" when they cancel.
std::string ChooseQueue(const std::vector<std::string>& queues, const std::string& preferred,
                        const std::string& document);

// A message window over nothing, for what the person should know once the dialog is over; returns
// when they close it.
void ShowDesktopNotice(const std::string& title, const std::string& detail);

// The desktop front end for one dialog. bundlePath bounds the help pages the desktop's viewer is
// given.
std::unique_ptr<DialogFrontEnd> MakeDesktopUser(DialogActions& dialog, std::vector<RecordedEvent>& events,
                                                const std::string& bundlePath);
