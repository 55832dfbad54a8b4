// Everything in which the two panes' plug-in machinery differs, side by side. The factories, the
// interface objects and the callbacks are written once and instantiated for each pane.
#pragma once

#include "jba/ClientIdentification.h"
#include "jba/JobAuthenticationPanel.h"
#include "panel/Identity.h"
#include "panel/Resources.h"
#include "printtype/PrintTypePanel.h"

struct JBAPane {
  using Panel = CJobAuthenticationPanel;
  static constexpr const char* kFactoryID = VQPDE_FACTORY_UUID_JBA;
  static constexpr const char* kTitleKey = "Job Authentication Title";
  static constexpr const char* kKind = "com.corvane.mrt.pde.JBAKind";
  static constexpr std::uint32_t kHorizontalSize = 150;
  static constexpr std::uint32_t kVerticalSize = 60;
  static constexpr bool kRegistersHelpBook = true;
  static constexpr PaneKind kPaneKind = PaneKind::kJobAccounting;
  static constexpr bool kValidatesBeforeWrite = false;
  static constexpr bool kClosesPanel = false;

  static const char* ProductAttribute() { return kVQProductTypeJBA; }
  // The client identification follows the pane's own entries; whether it could be written is not
  // the pane's concern.
  static void AfterTicketWrite(PMTicketRef ticket) { SetInformationToTicket(ticket, false); }
};

struct PrintTypePane {
  using Panel = CPrintTypePanel;
  static constexpr const char* kFactoryID = VQPDE_FACTORY_UUID_PRINTTYPE;
  static constexpr const char* kTitleKey = "PDE Title";
  static constexpr const char* kKind = "com.corvane.mrt.pde.PrintTypeKind";
  static constexpr std::uint32_t kHorizontalSize = 80;
  static constexpr std::uint32_t kVerticalSize = 60;
  static constexpr bool kRegistersHelpBook = false;
  static constexpr PaneKind kPaneKind = PaneKind::kPrintType;
  static constexpr bool kValidatesBeforeWrite = true;
  static constexpr bool kClosesPanel = true;

  static const char* ProductAttribute() { return kVQProductTypePrintType; }
  static void AfterTicketWrite(PMTicketRef) {}
};
