/*
 * Adapts Carbon's key-filter callback to two shared checks, each call passing the typed character
 * and the limits from the field's own record in the tables; the key code goes unused.
 */
#include "printtype/PrintTypeKeyFilters.h"

#include "input/KeyChecks.h"
#include "printtype/PrintTypeTables.h"

ControlKeyFilterResult printTypePasswordFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                               EventModifiers* modifiers) {
  // Hands over just the maximum length, so editing the record's ranges does not change which keys
  // pass.
  return passwordEditBoxCheck(control, *charCode, printTypePasswordIniData.maxLength, modifiers);
}

ControlKeyFilterResult printTypeNameFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                           EventModifiers* modifiers) {
  return charEditBoxCheck(control, *charCode, printTypeUserNameIniData.maxLength, printTypeUserNameFilterData,
                          modifiers);
}

ControlKeyFilterResult documentNameFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                          EventModifiers* modifiers) {
  return charEditBoxCheck(control, *charCode, documentNameIniData.maxLength, documentNameFilterData, modifiers);
}
