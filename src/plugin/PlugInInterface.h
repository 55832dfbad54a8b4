// The objects a pane's factory and its interface query hand to the print dialog. Each pane is a
// plug-in of its own: Pane (JBAPane or PrintTypePane, plugin/PaneTraits.h) gives every function
// below its own instance, with that pane's factory identifier and callbacks.
#pragma once

#include "core/CFUUID.h"
#include "pde/PDEPlugIn.h"

// The base object a factory returns. It is its own interface pointer: the first field points at
// the function table that follows it.
struct PlugInInstance {
  IUnknownFunctions* interface;
  IUnknownFunctions functions;
  CFUUIDRef factoryID;  // owned
  std::uint32_t refCount;
};

template <class Pane>
struct PlugInInterface {
  // A new instance with count 1, counted with the loader; null for any type but the dialog
  // extensions' of a printer driver.
  static void* Factory(CFAllocatorRef allocator, CFUUIDRef typeID);
  // The base interface: the instance itself, one count more. The pane interface: a new object
  // with count 1 on every query. Anything else: null and kPlugInNoInterface.
  static PlugInResult QueryInterface(void* instance, CFUUIDBytes interfaceID, void** interface);
  static std::uint32_t IUnknownAddRef(void* instance);
  // The remaining count; 0 also when the instance is null, already at zero, or freed now.
  static std::uint32_t IUnknownRelease(void* instance);

  static OSStatus Retain(PMPlugInHeaderInterface* object);
  static OSStatus Release(PMPlugInHeaderInterface** object);
  static OSStatus GetAPIVersion(PMPlugInHeaderInterface* object, PMPlugInAPIVersion* version);
};

// The bundle's entry points, named in its Info.plist under each pane's factory identifier.
extern "C" {
[[gnu::visibility("default")]] void* VQPDEPluginFactoryJBA(CFAllocatorRef allocator, CFUUIDRef typeID);
[[gnu::visibility("default")]] void* VQPDEPluginFactoryPrintType(CFAllocatorRef allocator, CFUUIDRef typeID);
}
