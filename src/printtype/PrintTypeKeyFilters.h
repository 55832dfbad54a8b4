// The key filters of the pane's three text fields: every typed key is screened against the
// field's admitted codes and its maximum length before it changes the text. A refused key beeps.
#pragma once

#include "toolkit/Controls.h"

// Digits only, up to the password's maximum length.
ControlKeyFilterResult printTypePasswordFilter(ControlRef control, std::int16_t* keyCode, std::int16_t* charCode,
                                               EventModifiers* modifiers);
// The user ID's admitted codes, up to its maximum length.
ControlKeyFilterResult printTypeNameFilter(ControlRef control, std::int16_t* keyCode, std::int16_t* charCode,
                                           EventModifiers* modifiers);
// The document name's admitted codes, up to its maximum length.
ControlKeyFilterResult documentNameFilter(ControlRef control, std::int16_t* keyCode, std::int16_t* charCode,
                                          EventModifiers* modifiers);
