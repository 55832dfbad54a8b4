// The bundle as the print dialog finds it: a plug-in whose factories make dialog extensions.
// Which factory makes which pane is read from the bundle's own registration (the exported
// function each factory UUID names), so that only the panes asked for are ever created.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Options.h"
#include "core/CFUUID.h"
#include "pluginloader/CFPlugIn.h"

class PaneBundle {
 public:
  // Opens the plug-in at path and finds a factory of the dialog-extension type for every pane.
  // Throws HostError naming what is missing.
  PaneBundle(const std::string& path, const std::vector<PaneName>& panes);

  CFPlugInRef plugIn() const { return plugIn_.get(); }
  CFUUIDRef FactoryFor(PaneName pane) const { return factories_.at(pane).get(); }

 private:
  std::string path_;
  CFRef<CFPlugInRef> plugIn_;
  std::map<PaneName, CFRef<CFUUIDRef>> factories_;
};
