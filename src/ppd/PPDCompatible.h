// Whether a PPD describes one of the printer models a popup lists; declared in the bundle's
// public header, with the platform's own declarations of the handles it takes.
#pragma once

#include <cups/ppd.h>
#include <vqpde/ppd-helpers.h>

#include "core/CFBase.h"
#include "toolkit/ToolkitTypes.h"
