#include <dlfcn.h>

#include "FrontEnd.h"
#include "HostError.h"
#include "Owned.h"

const DesktopModule& LoadDesktopModule() {
  static const DesktopModule* loaded = nullptr;
  if (loaded) return *loaded;
  // Only the module of this installation, by its full path: never one the library search path
  // would find first.
  const std::string path = ShippedPath(VQPDE_GUI_MODULE_RELATIVE_PATH);
  Owned<void, dlclose> handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle) {
    const char* why = dlerror();
    throw HostError("--gui: cannot load the desktop window (" + std::string(why ? why : path) + ")");
  }
  using Entry = const DesktopModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle.get(), kDesktopModuleEntry));
  const DesktopModule* module = entry ? entry() : nullptr;
  if (!module || module->version != kDesktopModuleVersion)
    throw HostError("--gui: " + path + " is not the desktop window of this pdehost");
  // Its code runs until pdehost ends: the module is never unloaded.
  handle.release();
  loaded = module;
  return *loaded;
}
