#include "Dialog.h"

#include "HostError.h"
#include "PaneBundle.h"

HostResult RunPrintDialog(const HostOptions& options, PMPrintSession session, const std::vector<ScriptStep>& steps) {
  PaneBundle bundle(options.bundlePath, options.panes);
  throw HostError("the dialog needs the windowing toolkit, which this build does not have yet");
}
