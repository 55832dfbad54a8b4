// One pane of the dialog, loaded as a print dialog loads a dialog extension: an instance from
// the pane's factory, a query of it for the pane interface, and from then on the interface's
// table of functions. Every callback made through the table is recorded in the result.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "Result.h"
#include "core/CFUUID.h"
#include "pde/PDEPlugIn.h"

class Pane {
 public:
  // Creates the instance and queries it; throws HostError when the bundle gives neither.
  Pane(PaneName name, CFUUIDRef factory, std::vector<CallbackRecord>& callbacks);
  // Releases the interface through its own table and the instance through its own functions.
  ~Pane();
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  PaneName name() const { return name_; }
  const char* text() const { return PaneNameText(name_); }
  // The title the pane gave in its Prologue, for the pane chooser.
  const std::string& title() const { return title_; }
  bool prologued() const { return prologueOK_; }
  // Whether the pane is in the dialog: its Prologue and Initialize both succeeded.
  bool shown() const { return prologueOK_ && initializeOK_; }

  OSStatus Prologue();
  OSStatus Initialize(ControlRef parentUserPane, PMPrintSession session);
  OSStatus Sync(PMPrintSession session, std::uint8_t direction);
  OSStatus Open();
  OSStatus Close();
  // Appends the pane's summary lines.
  OSStatus GetSummaryText(std::vector<SummaryLine>& summary);
  // Once, for a pane whose Prologue gave a context; nothing otherwise.
  void Terminate(OSStatus hostStatus);

  std::uint32_t horizontalSize() const { return horizontalSize_; }
  std::uint32_t verticalSize() const { return verticalSize_; }

 private:
  OSStatus Record(const char* callback, OSStatus status);

  PaneName name_;
  std::vector<CallbackRecord>& callbacks_;
  void* instance_ = nullptr;
  PMPlugInHeaderInterface* interface_ = nullptr;
  PMPDEContext context_ = nullptr;
  bool prologueOK_ = false;
  bool initializeOK_ = false;
  bool terminated_ = false;
  std::string title_;
  std::uint32_t horizontalSize_ = 0;
  std::uint32_t verticalSize_ = 0;
};
