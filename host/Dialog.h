// The print dialog for one printer: the bundle's panes in one window with Print and Cancel,
// driven through their callbacks as the printing system drives them, and acted on by the
// scripted user.
#pragma once

#include <vector>

#include "Options.h"
#include "Result.h"
#include "Script.h"
#include "printing/PMPrinting.h"

// Runs the whole dialog, from loading the panes to terminating them. Throws HostError when the
// bundle cannot be loaded or the script cannot go on; every pane is terminated first.
HostResult RunPrintDialog(const HostOptions& options, PMPrintSession session, const std::vector<ScriptStep>& steps);
