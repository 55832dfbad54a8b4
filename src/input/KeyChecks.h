// The key checks the panes' key filters are built on: every key typed into a field is screened
// against the field's admitted codes and its maximum length before it changes the text. A refused
// key beeps and never reaches the field; there is no message.
#pragma once

#include "input/InputFilters.h"
#include "toolkit/Controls.h"

// For an ordinary text field. The low byte of charCode is tested against keyRanges; a key in them
// is refused when the field already holds maxLength or more (even when it would replace a
// selection; the whole-text check catches what slips through). Backspace, forward delete and the
// left and right arrows always pass; any other key beeps, and passes only with the command key
// alone held, so that shortcuts such as pasting still work. The field is redrawn in every case.
ControlKeyFilterResult charEditBoxCheck(ControlRef control, std::int16_t charCode, std::int32_t maxLength,
                                        const TextEditFilterData& filterData, const EventModifiers* modifiers);

// For a password field that admits digits only. A digit typed into a full field is refused, and
// the field is cut back to its first maxLength bytes. Other keys as for charEditBoxCheck, without
// the redraw.
ControlKeyFilterResult passwordEditBoxCheck(ControlRef control, std::int16_t charCode, std::int32_t maxLength,
                                            const EventModifiers* modifiers);
