/*
 * Loads the plug-in and maps the requested panes to factory UUIDs without creating an instance.
 * The constructor asks for the factories of the dialog-extension type, looks their UUIDs up in the
 * bundle's registration dictionary and matches the function name found there against
 * FactoryFunction. It throws if the plug-in does not load or a requested pane has no match, so a
 * constructed object can answer FactoryFor for the panes it was given.
 */
#include "PaneBundle.h"

#include "HostError.h"
#include "core/CFArray.h"
#include "core/CFDictionary.h"
#include "pde/PDEPlugIn.h"

namespace {

// These texts must equal the names in the bundle's registration exactly, as they are compared as
// strings.
const char* FactoryFunction(PaneName pane) {
  return pane == PaneName::PrintType ? "VQPDEPluginFactoryPrintType" : "VQPDEPluginFactoryJBA";
}

}  // namespace

PaneBundle::PaneBundle(const std::string& path, const std::vector<PaneName>& panes) : path_(path) {
  std::string error;
  plugIn_.reset(CFPlugInCreateWithPath(path, &error));
  if (!plugIn_) throw HostError("--bundle: cannot load " + path + ": " + error);

  CFRef<CFUUIDRef> type(CFUUIDCreateFromString(CFSTR(kPDEPrinterDriverTypeIDString)));
  CFRef<CFArrayRef> found(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type.get(), plugIn_.get()));
  // Borrowed from the bundle, so it is not wrapped in a CFRef. The cast proves nothing about the
  // type; the loop condition checks that before the dictionary is used.
  const auto* registered = static_cast<CFDictionaryRef>(
      CFBundleGetValueForInfoDictionaryKey(CFPlugInGetBundle(plugIn_.get()), CFSTR("CFPlugInFactories")));
  for (CFIndex i = 0;
       found && registered && CFGetTypeID(registered) == CFDictionaryGetTypeID() && i < CFArrayGetCount(found.get());
       ++i) {
    auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(found.get(), i));
    CFRef<CFStringRef> key(CFUUIDCreateString(factory));
    // Registrations may spell the UUID in lower case; compare the UUIDs, not their texts.
    for (CFTypeRef name : CFDictionaryGetKeys(registered)) {
      if (CFGetTypeID(name) != CFStringGetTypeID()) continue;
      CFRef<CFUUIDRef> named(CFUUIDCreateFromString(static_cast<CFStringRef>(name)));
      if (!CFEqual(named.get(), factory)) continue;
      CFTypeRef function = CFDictionaryGetValue(registered, name);
      if (!function || CFGetTypeID(function) != CFStringGetTypeID()) continue;
      // A function that belongs to no requested pane is passed over. The factory is borrowed from
      // the found array, which is released when the constructor ends, so the map retains its own
      // reference. If two UUIDs name the same function, the later match replaces the earlier.
      for (PaneName pane : panes)
        if (CFStringGetUTF8(static_cast<CFStringRef>(function)) == FactoryFunction(pane))
          factories_[pane] = CFRef<CFUUIDRef>::Retain(factory);
    }
  }
  for (PaneName pane : panes)
    if (!factories_.count(pane))
      throw HostError("--bundle: " + path + " has no dialog-extension factory " + FactoryFunction(pane) + " for the " +
                      PaneNameText(pane) + " pane");
}
