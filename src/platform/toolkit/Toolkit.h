// The windowing toolkit as a whole, for callers that use most of it.
#pragma once

#include "toolkit/Controls.h"
#include "toolkit/Events.h"
#include "toolkit/Nib.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/UserActions.h"
#include "toolkit/Windows.h"
