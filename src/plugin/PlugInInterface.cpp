#include "plugin/PlugInInterface.h"

#include <new>

#include "plugin/PaneCallbacks.h"
#include "plugin/PaneTraits.h"
#include "pluginloader/CFPlugIn.h"

template <class Pane>
void* PlugInInterface<Pane>::Factory(CFAllocatorRef, CFUUIDRef typeID) {
  CFRef<CFUUIDRef> acceptedType(CFUUIDCreateFromString(CFSTR(kPDEPrinterDriverTypeIDString)));
  if (!typeID || !CFEqual(typeID, acceptedType.get())) return nullptr;
  CFRef<CFUUIDRef> factoryID(CFUUIDCreateFromString(CFStringMakeConstantString(Pane::kFactoryID)));
  auto* instance = new (std::nothrow) PlugInInstance{};
  // One branch serves both failures, since deleting a null instance does nothing.
  if (!instance || !factoryID) {
    delete instance;
    return nullptr;
  }
  // The pointer refers to a table inside this same allocation, so an instance must stay where it
  // was created; a byte copy would still point into the original.
  instance->interface = &instance->functions;
  instance->functions = {nullptr, QueryInterface, IUnknownAddRef, IUnknownRelease};
  // Ownership of the identifier moves from the CFRef to the instance, and the last IUnknownRelease
  // gives it up.
  instance->factoryID = factoryID.release();
  instance->refCount = 1;
  CFPlugInAddInstanceForFactory(instance->factoryID);
  return instance;
}

template <class Pane>
PlugInResult PlugInInterface<Pane>::QueryInterface(void* instance, CFUUIDBytes interfaceID, void** interface) {
  if (!interface) return kPlugInNoInterface;
  *interface = nullptr;
  if (!instance) return kPlugInNoInterface;
  CFRef<CFUUIDRef> requested(CFUUIDCreateFromUUIDBytes(interfaceID));
  CFRef<CFUUIDRef> paneInterface(CFUUIDCreateFromString(CFSTR(kPDEPaneInterfaceIDString)));
  CFRef<CFUUIDRef> baseInterface(CFUUIDCreateFromUUIDBytes(kIUnknownInterfaceBytes));

  if (CFEqual(requested.get(), baseInterface.get())) {
    auto* self = static_cast<PlugInInstance*>(instance);
    self->interface->AddRef(instance);
    *interface = instance;
    return 0;
  }
  if (CFEqual(requested.get(), paneInterface.get())) {
    auto* functions = new (std::nothrow) PDEPaneFunctions{};
    auto* object = functions ? new (std::nothrow) PMPlugInHeaderInterface{} : nullptr;
    if (!object) {
      delete functions;
      return kPlugInOutOfMemory;
    }
    using Callbacks = PaneCallbacks<Pane>;
    *functions = {Retain,
                  Release,
                  GetAPIVersion,
                  Callbacks::Prologue,
                  Callbacks::Initialize,
                  Callbacks::Sync,
                  Callbacks::GetSummaryText,
                  Callbacks::Open,
                  Callbacks::Close,
                  Callbacks::Terminate};
    object->functions = functions;
    object->refCount = 1;
    *interface = object;
    return 0;
  }
  return kPlugInNoInterface;
}

template <class Pane>
std::uint32_t PlugInInterface<Pane>::IUnknownAddRef(void* instance) {
  if (!instance) return 0;
  return ++static_cast<PlugInInstance*>(instance)->refCount;
}

template <class Pane>
std::uint32_t PlugInInterface<Pane>::IUnknownRelease(void* instance) {
  auto* self = static_cast<PlugInInstance*>(instance);
  if (!self || self->refCount == 0) return 0;
  if (--self->refCount > 0) return self->refCount;
  // The loader still needs the identifier here, so it is released afterwards, and the instance
  // that holds it goes last.
  CFPlugInRemoveInstanceForFactory(self->factoryID);
  CFRelease(self->factoryID);
  delete self;
  return 0;
}

template <class Pane>
OSStatus PlugInInterface<Pane>::Retain(PMPlugInHeaderInterface* object) {
  if (object) ++object->refCount;
  return 0;
}

template <class Pane>
OSStatus PlugInInterface<Pane>::Release(PMPlugInHeaderInterface** objectPointer) {
  if (!objectPointer || !*objectPointer) return 0;
  // The caller's pointer is cleared even if other references remain: with a count of 2, the object
  // lives on with 1.
  PMPlugInHeaderInterface* object = *objectPointer;
  *objectPointer = nullptr;
  if (object->refCount > 0 && --object->refCount == 0) {
    delete object->functions;
    delete object;
  }
  return 0;
}

template <class Pane>
OSStatus PlugInInterface<Pane>::GetAPIVersion(PMPlugInHeaderInterface*, PMPlugInAPIVersion* version) {
  if (version) *version = {1, 0, 1, 0};
  return 0;
}

// The template bodies are visible only in this file, so a further pane needs its own instantiation
// here.
template struct PlugInInterface<JBAPane>;
template struct PlugInInterface<PrintTypePane>;

void* VQPDEPluginFactoryJBA(CFAllocatorRef allocator, CFUUIDRef typeID) {
  return PlugInInterface<JBAPane>::Factory(allocator, typeID);
}

void* VQPDEPluginFactoryPrintType(CFAllocatorRef allocator, CFUUIDRef typeID) {
  return PlugInInterface<PrintTypePane>::Factory(allocator, typeID);
}
