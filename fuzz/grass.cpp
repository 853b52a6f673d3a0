// Grass field reader: the bytes as a ".grs" file, then every cell's indices looked up in the
// blades and the edits that touch the blades and the header.
#include <cstddef>
#include <cstdint>

#include "debug/cDebugMenuItem.h"
#include "graphics/cResourceGrass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Vx::cResourceGrass grass(data, size, "fuzz.grs");
    float sum = 0.0f;
    for (const Vx::GRASS_CELL_T& cell : grass.getCells()) {
        for (uint16_t index : cell.mIndices) sum += grass.getBladeSize(index);
    }
    for (const uint32_t id : {Vx::cResourceGrass::ITEM_SIZE_RANGE, Vx::cResourceGrass::ITEM_GEOMETRY,
                              Vx::cResourceGrass::ITEM_UV_SEGMENT, Vx::cResourceGrass::ITEM_WIND_BENDING}) {
        Vx::cDebugMenuItem item(static_cast<int32_t>(id));
        grass.editItem(item, -3);
        grass.editItem(item, 7);
        grass.printItem(item, true, 0xFFFFFFFF);
    }
    sum += grass.getHeader().mWindBending + static_cast<float>(grass.getBlades().size());
    volatile float sink = sum;
    (void)sink;
    return 0;
}
