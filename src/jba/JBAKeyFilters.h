// The key filters of the job-accounting fields: every typed key is screened against the field's
// key ranges and its maximum length before it changes the text. A refused key beeps.
#pragma once

#include "controls/ControlRecords.h"
#include "toolkit/Controls.h"

// The check both filters are built on. A code inside one of the key ranges passes while the
// field holds fewer than maxLength bytes; in a full field it beeps and is refused (a selection it
// would replace is not taken into account). Outside the ranges, backspace, forward delete and the
// left and right arrows pass; any other key beeps and passes only with the command key alone
// held. Answers 1 to let the key through and 0 to block it.
ControlKeyFilterResult InputCharsCheck(ControlRef control, std::int16_t charCode, const EventModifiers* modifiers,
                                       std::int32_t maxLength, const TextEditFilterData& filterData);

// User IDs and login names: printable ASCII, up to 32.
ControlKeyFilterResult jbaWndUserIDFilter(ControlRef control, std::int16_t* keyCode, std::int16_t* charCode,
                                          EventModifiers* modifiers);
// Passwords: printable ASCII, up to 12.
ControlKeyFilterResult jbaWndUserIDPasswordFilter(ControlRef control, std::int16_t* keyCode, std::int16_t* charCode,
                                                  EventModifiers* modifiers);
