// The key check every text field's key filter is built on: each key typed into a field is screened
// against the field's admitted codes and its maximum length before it changes the text. A refused
// key beeps and never reaches the field; there is no message.
#pragma once

#include "input/InputFilters.h"
#include "toolkit/Controls.h"

// A key whose code (as filter.keyScreen reads it) lies in keyRanges passes while the field holds
// less than maxLength in the toolkit's single/double-byte size; in a full field it beeps and is
// refused, even when it would replace a selection (the whole-text check catches what slips
// through), and with cutWhenFull the field is cut back to its first maxLength bytes. Outside the
// ranges, backspace, forward delete and the left and right arrows pass; any other key beeps and
// passes only with the command key alone held, so that shortcuts such as pasting still work.
// With KeyScreen::kNone every key passes.
ControlKeyFilterResult ScreenTypedKey(ControlRef control, std::int16_t charCode, const EventModifiers* modifiers,
                                      std::int32_t maxLength, const TextEditFilterData& filter);
