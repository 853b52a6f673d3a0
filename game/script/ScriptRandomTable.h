#pragma once
#include <cstdint>

#include "system/cRandomTable.h"

// A shuffled byte table a script made (command group 19). Scripts hold it by its address; the
// two leading values are the cells the handle shows them (read-only): the size and the value
// dealt last.
struct SCRIPT_RANDOM_TABLE_T {
    uint16_t mSize = 0;
    uint16_t mLast = 0;
    Vx::cRandomTable<uint8_t> mTable;
};
