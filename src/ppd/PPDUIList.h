// Popup lists, titles and defaults built from a PPD option, for drivers' own panes; declared in
// the bundle's public header, with the platform's own declarations of the handles they take.
#pragma once

#include <cups/ppd.h>
#include <vqpde/ppd-helpers.h>

#include "core/CFArray.h"
#include "core/CFString.h"
#include "ppd/PPDConstraints.h"
