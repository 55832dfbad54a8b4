// The desktop front end's entry point, the one symbol pdehost looks up in this module.
#include "FrontEnd.h"
#include "HostStrings.h"
#include "gui/DesktopUser.h"

extern "C" __attribute__((visibility("default"))) const DesktopModule* VqpdeDesktopModule() {
  // The module carries its own copy of the host's strings table, filled through useHostStrings.
  static const DesktopModule module{kDesktopModuleVersion, OpenDesktop,       ChooseQueue,    SayOnDesktop,
                                    UseHostStrings,        ShowDesktopNotice, MakeDesktopUser};
  return &module;
}
