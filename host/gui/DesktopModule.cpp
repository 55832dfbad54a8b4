// The desktop front end's entry point, the one symbol pdehost looks up in this module.
#include "FrontEnd.h"
#include "gui/DesktopUser.h"

extern "C" __attribute__((visibility("default"))) const DesktopModule* VqpdeDesktopModule() {
  static const DesktopModule module{kDesktopModuleVersion, OpenDesktop, ChooseQueue, ShowDesktopNotice,
                                    MakeDesktopUser};
  return &module;
}
