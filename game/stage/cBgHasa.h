#pragma once
#include <cstdint>

class iBgObject;

// A drying rack of the village: its number among the racks and its stage object (not owned).
// The stage shows its rice sets from the paddy's fill counts; the rack's own behaviour comes
// later.
class cBgHasa {
public:
    cBgHasa(uint8_t index, iBgObject* object) : mIndex(index), mpObject(object) {}

    uint8_t mIndex;
    iBgObject* mpObject;
};
