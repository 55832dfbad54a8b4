#include "controls/ControlTable.h"

ControlTable::ControlTable(std::initializer_list<ControlRow> rows, std::initializer_list<InstallableRow> installable)
    : rows_(rows), installable_(installable) {}
