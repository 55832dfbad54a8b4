// Whether a PPD describes one of the printer models a popup lists.
#pragma once

#include <cups/ppd.h>

#include "core/CFBase.h"
#include "toolkit/ToolkitTypes.h"

enum : OSStatus {
  kPPDNotCompatible = -30888,
};

extern "C" {

// 0 when one of the popup's items 1 to its maximum reads exactly the PPD's model name (its first
// 255 bytes, in the PPD's encoding); kPPDNotCompatible otherwise, and without a PPD or a model
// name.
[[gnu::visibility("default")]] OSStatus CheckPPDCompatible(ppd_file_t* ppd, ControlRef popup);

}  // extern "C"
