// One pane instance between Prologue and Terminate: its panel and the encode array that names
// the pane's password fields, whose ticket values go out scrambled.
#pragma once

#include <memory>
#include <vector>

#include "core/CFArray.h"
#include "panel/BasePrintPanel.h"

struct PaneContext {
  std::unique_ptr<CBasePrintPanel> panel;
  // ControlID references, neither retained nor released by the array; the records are owned
  // below. Created by Initialize.
  CFRef<CFMutableArrayRef> encodeArray;
  std::vector<std::unique_ptr<ControlID>> encodeEntries;
};

// Adds a ControlID with that signature and number to the array; the context keeps the record.
void AddControlToEncodeArray(PaneContext* context, OSType signature, std::int32_t id, CFMutableArrayRef array);
// Frees the entries and the array.
void ReleaseEncodeArray(PaneContext* context);
