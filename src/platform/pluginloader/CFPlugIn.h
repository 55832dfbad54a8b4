// The plug-in loader: a bundle whose Info.plist lists factories (CFPlugInFactories: factory UUID
// to the name of an exported function) and the types they make (CFPlugInTypes: type UUID to
// factory UUIDs). The host opens the plug-in and asks for an instance of a type; the loader calls
// the factory as void* factory(CFAllocatorRef, CFUUIDRef type).
//
// Instances are counted per factory (each factory counts its own with Add/Remove). While any
// instance of a plug-in's factories lives, its executable stays loaded, even after the host has
// released the plug-in; it is unloaded once both are gone, at the next call into the loader
// (never from inside the plug-in's own code, which is still running when it removes its last
// instance) or at CFPlugInUnloadUnused.
#pragma once

#include <string>

#include "bundle/CFBundle.h"
#include "core/CFArray.h"
#include "core/CFUUID.h"

struct CFPlugInObject;
using CFPlugInRef = CFPlugInObject*;

CFTypeID CFPlugInGetTypeID();

// Opens the bundle, reads its factories and types and loads its executable (RTLD_NOW, local
// symbols). Opening the same bundle again gives the same plug-in. Null when the bundle, its
// executable or its plug-in description cannot be read.
CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// The same from a path, with a one-line reason when the plug-in cannot be opened.
CFPlugInRef CFPlugInCreateWithPath(const std::string& path, std::string* error);
// The plug-in's bundle; the plug-in owns it.
CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);

// New arrays of the factory UUIDs that make the type, across open plug-ins or in one.
CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID);
CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn);

// What the factory returns, or null when no open plug-in has that factory for that type or the
// factory's function is not exported by the executable.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

// Called by factories and instances: one more or one less instance of the factory.
// Removing from a count of zero does nothing.
void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);
CFIndex CFPlugInGetInstanceCountForFactory(CFUUIDRef factoryID);

// Whether the plug-in's executable is loaded now.
bool CFPlugInIsLoaded(CFPlugInRef plugIn);
// Unloads the executables of plug-ins that were released and whose last instance has gone.
void CFPlugInUnloadUnused();
