// The print dialog for one printer: the bundle's panes in one window with Print and Cancel,
// driven through their callbacks as the printing system drives them, and acted on by the
// scripted user.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FrontEnd.h"
#include "Options.h"
#include "Result.h"
#include "Script.h"
#include "printing/PMPrinting.h"

// Sends the printed ticket on while the dialog is still open (the desktop window's queue): ""
// when the job was taken (result.job filled in), else why not, for the person. A refusal is shown
// in a message window and the dialog stays open to try again or cancel.
using JobSubmitter = std::function<std::string(const std::vector<TicketEntry>& ticket, HostResult& result)>;

// Runs the whole dialog, from loading the panes to terminating them, with the front end the
// factory makes once the dialog is open. Throws HostError when the bundle cannot be loaded or the
// front end cannot go on; every pane is terminated first. The window is titled for the document
// and the queue of the options.
HostResult RunPrintDialog(const HostOptions& options, PMPrintSession session, const FrontEndFactory& frontEnd,
                          const JobSubmitter& submit = {});
// The same with the scripted user playing the steps.
HostResult RunPrintDialog(const HostOptions& options, PMPrintSession session, const std::vector<ScriptStep>& steps);
