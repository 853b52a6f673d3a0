#pragma once
#include <cstdint>

// One collecting place of the world map, from a row of "Param/Game/WorldmapCollect.csv".
// The rows are read with the world map's collecting; until then no place exists.
class cCollectPlaceData {
public:
    virtual ~cCollectPlaceData() = default;
    uint32_t mKey = 0;
};
