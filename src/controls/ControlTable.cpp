/*
 * Copies the rows, then writes each row's scope into the shared access record it names.
 */
#include "controls/ControlTable.h"

ControlTable::ControlTable(std::initializer_list<ControlRow> rows, std::initializer_list<InstallableRow> installable)
    : rows_(rows), installable_(installable) {
  for (const ControlRow& row : rows_)
    if (row.accessInfo) SetPreferenceScope(*row.accessInfo, row.scope);
}
