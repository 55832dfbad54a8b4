// The contract between a print dialog and the dialog extensions (panes) a printer driver brings:
// the plug-in type the dialog asks the loader for, the interface it then queries, and the table
// of functions through which it drives a pane. The dialog (pdehost) and the bundle both use it.
#pragma once

#include "core/CFArray.h"
#include "core/CFString.h"
#include "core/CFUUID.h"
#include "printing/PMPrinting.h"
#include "toolkit/Controls.h"

// Plug-in type of dialog extensions supplied with a printer driver.
#define kPDEPrinterDriverTypeIDString "BDB091F4-E57F-11D3-B5CC-0050E4603277"
// Interface of a pane, asked of the object a factory of that type returns.
#define kPDEPaneInterfaceIDString "A996FD7E-B738-11D3-8519-0050E4603277"

// The base interface every object a factory returns starts with: a pointer to this table.
// Interface identifiers are passed by value as 16 bytes.
using PlugInResult = std::int32_t;
inline constexpr PlugInResult kPlugInNoInterface = PlugInResult(0x80000004);
inline constexpr PlugInResult kPlugInOutOfMemory = PlugInResult(0x80000002);
struct IUnknownFunctions {
  void* reserved;
  PlugInResult (*QueryInterface)(void* object, CFUUIDBytes interfaceID, void** interface);
  std::uint32_t (*AddRef)(void* object);
  std::uint32_t (*Release)(void* object);
};
// 00000000-0000-0000-C000-000000000046
inline constexpr CFUUIDBytes kIUnknownInterfaceBytes = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A pane's own state between callbacks; opaque to the dialog.
using PMPDEContext = struct OpaquePMPDEContext*;
using PMPDEFlags = std::uint32_t;
using PMPDERef = void*;

// Two major/minor pairs: the version the pane was built against and the oldest it works with.
struct PMPlugInAPIVersion {
  std::uint32_t buildVersionMajor;
  std::uint32_t buildVersionMinor;
  std::uint32_t baseVersionMajor;
  std::uint32_t baseVersionMinor;
};

struct PMPlugInHeaderInterface;

// Every entry answers a status, 0 for success. The kind is a constant; the title, and the two
// summary arrays, become the dialog's to release.
struct PDEPaneFunctions {
  OSStatus (*Retain)(PMPlugInHeaderInterface* object);
  // Sets *object to null, whatever count remains.
  OSStatus (*Release)(PMPlugInHeaderInterface** object);
  OSStatus (*GetAPIVersion)(PMPlugInHeaderInterface* object, PMPlugInAPIVersion* version);
  OSStatus (*Prologue)(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                       std::uint32_t* horizontalSize, std::uint32_t* verticalSize);
  OSStatus (*Initialize)(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                         PMPrintSession session);
  // direction 1: from the saved values to the controls; 0: from the controls to the ticket.
  OSStatus (*Sync)(PMPDEContext context, PMPrintSession session, std::uint8_t direction);
  OSStatus (*GetSummaryText)(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
  OSStatus (*Open)(PMPDEContext context);
  OSStatus (*Close)(PMPDEContext context);
  OSStatus (*Terminate)(PMPDEContext context, OSStatus status);
};

// The object a query for the pane interface hands out; the dialog uses only the table.
struct PMPlugInHeaderInterface {
  const PDEPaneFunctions* functions;
  std::uint32_t refCount;
};

// Pane statuses the dialog may see.
enum : OSStatus {
  kPMNoPaneContextErr = -9530,  // no context or panel; Prologue, Initialize, summary or Terminate failed
  kPMPaneValuesRejectedErr = -9531,
  kPMPaneSyncErr = -30879,  // no session, no current printer, or the ticket refused a write
  kPMPaneNoTicketErr = -30891,
};
