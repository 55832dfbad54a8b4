// The seven callbacks through which the print dialog drives a pane: they create and destroy the
// pane's panel, keep its callback state and call its operations in fixed orders. Each pane has
// its own set (Pane: JBAPane or PrintTypePane, plugin/PaneTraits.h). The ticket is only ever
// written: Sync towards the controls restores them from their initial data and preferences.
#pragma once

#include "pde/PDEPlugIn.h"

template <class Pane>
struct PaneCallbacks {
  static OSStatus Prologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                           std::uint32_t* horizontalSize, std::uint32_t* verticalSize);
  // Checks that the PPD names a resource set the bundle has, binds the panel into parentPane and
  // shows the saved values. Without a session it does nothing and succeeds.
  static OSStatus Initialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef parentPane,
                             PMPrintSession session);
  static OSStatus Sync(PMPDEContext context, PMPrintSession session, std::uint8_t direction);
  static OSStatus GetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
  static OSStatus Open(PMPDEContext context);
  static OSStatus Close(PMPDEContext context);
  // A panel that refuses to terminate keeps its context, so the dialog may try again.
  static OSStatus Terminate(PMPDEContext context, OSStatus status);

  // The ticket of the Sync in progress, shared by every instance of the pane type.
  static inline PMTicketRef printSettingsContainer = 0;
};
