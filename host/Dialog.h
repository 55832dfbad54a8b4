// The print dialog for one printer: the bundle's panes in one window with Print and Cancel,
// driven through their callbacks as the printing system drives them, and acted on by the
// scripted user.
#pragma once

#include <vector>

#include "FrontEnd.h"
#include "Options.h"
#include "Result.h"
#include "Script.h"
#include "printing/PMPrinting.h"

// Runs the whole dialog, from loading the panes to terminating them, with the front end the
// factory makes once the dialog is open. Throws HostError when the bundle cannot be loaded or the
// front end cannot go on; every pane is terminated first.
HostResult RunPrintDialog(const HostOptions& options, PMPrintSession session, const FrontEndFactory& frontEnd);
// The same with the scripted user playing the steps.
HostResult RunPrintDialog(const HostOptions& options, PMPrintSession session, const std::vector<ScriptStep>& steps);
