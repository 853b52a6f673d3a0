#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace yoha::tools {

// A grass field file (".grs"): the 140-byte header, the 48-byte blade records at the blade
// offset, then rows x columns cell records (count, two unread bytes, 16 bytes of bounds, 8
// further bytes, the u16 blade indices) one after another.
struct GRASS_CELL_DESC_T {
    float bounds[4] = {};
    uint8_t extra[8] = {};
    std::vector<uint16_t> indices;
};

struct GRASS_DESC_T {
    uint8_t head[8] = {'G', 'R', 'S', '0', 0, 0, 0, 0};
    uint16_t columns = 0;
    uint16_t rows = 0;
    float size[2] = {30.0f, 60.0f};
    float sizeRange[2] = {0.7f, 1.3f};
    float windBending = 1.0f;
    float windCycle = 1.0f;
    uint32_t textureId = 0;
    uint8_t uvSegment[2] = {1, 1};
    uint8_t geometry = 1;
    uint8_t shadowReceive = 1;
    // Bytes 72-134, copied by the reader.
    uint8_t extra[63] = {};
    std::vector<std::array<uint8_t, 48>> blades;
    // Written in order; a grid of rows x columns takes that many.
    std::vector<GRASS_CELL_DESC_T> cells;
    // 0: right after the header. A larger offset leaves zero bytes between.
    uint16_t bladeOffset = 0;
    // Damaged forms: a blade count other than the records written (-1: their number).
    int32_t bladeCount = -1;
};

// One blade record: position, size factor at +12, and the other bytes filled with a
// recognisable pattern from the seed.
std::array<uint8_t, 48> makeGrassBlade(float x, float y, float z, float sizeFactor, uint8_t seed);

std::vector<uint8_t> writeGrass(const GRASS_DESC_T& desc);

// A small recognisable field: rows x columns cells, blades spread round the cells, each cell
// listing the blades inside it.
GRASS_DESC_T makeGrassField(uint16_t columns, uint16_t rows, uint16_t bladesPerCell);

}  // namespace yoha::tools
