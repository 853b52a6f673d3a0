/*
 * Makes grass field descriptions and lays them out as file bytes. writeGrass sets the header
 * fields at fixed offsets in a zeroed buffer, so gaps between them stay zero, then appends the
 * blade records and the cells. makeGrassField builds a regular description that writeGrass accepts
 * as it stands while its blades fit a u16 count. Numbers are copied in the host's byte order.
 */
#include "cGrassWriter.h"

#include <cstring>
#include <stdexcept>

namespace yoha::tools {

namespace {

constexpr size_t kHeaderSize = 140;

// Overwrites bytes that must already exist; it never grows the buffer. Copying with memcpy lets a
// field sit at an unaligned offset.
template <class T>
void put(std::vector<uint8_t>& out, size_t at, const T& value) {
    std::memcpy(out.data() + at, &value, sizeof(T));
}

}  // namespace

// The pattern fills all 48 bytes first, then the four floats replace bytes 0-15. The rest wraps at
// 256: with seed 200, byte 16 is 200 + 112 - 256 = 56.
std::array<uint8_t, 48> makeGrassBlade(float x, float y, float z, float sizeFactor, uint8_t seed) {
    std::array<uint8_t, 48> blade{};
    for (size_t i = 0; i < blade.size(); ++i) blade[i] = static_cast<uint8_t>(seed + i * 7);
    std::memcpy(blade.data() + 0, &x, 4);
    std::memcpy(blade.data() + 4, &y, 4);
    std::memcpy(blade.data() + 8, &z, 4);
    std::memcpy(blade.data() + 12, &sizeFactor, 4);
    return blade;
}

std::vector<uint8_t> writeGrass(const GRASS_DESC_T& d) {
    const size_t offset = d.bladeOffset != 0 ? d.bladeOffset : kHeaderSize;
    if (offset < kHeaderSize) throw std::invalid_argument("writeGrass: the blades would overlap the header");
    if (d.blades.size() > 0xFFFF) throw std::invalid_argument("writeGrass: more blades than a u16 counts");
    std::vector<uint8_t> out(offset, 0);
    std::memcpy(out.data(), d.head, sizeof(d.head));
    put(out, 8, d.columns);
    put(out, 10, d.rows);
    put(out, 28, d.size[0]);
    put(out, 32, d.size[1]);
    put(out, 48, d.sizeRange[0]);
    put(out, 52, d.sizeRange[1]);
    put(out, 56, d.windBending);
    put(out, 60, d.windCycle);
    put(out, 64, d.textureId);
    out[68] = d.uvSegment[0];
    out[69] = d.uvSegment[1];
    out[70] = d.geometry;
    out[71] = d.shadowReceive;
    // These 63 bytes end at 134; byte 135 stays zero before the count at 136.
    std::memcpy(out.data() + 72, d.extra, sizeof(d.extra));
    // A bladeCount of 0 or more goes into the header as given, while every blade in the list is
    // still written.
    const auto count =
        static_cast<uint16_t>(d.bladeCount >= 0 ? d.bladeCount : static_cast<int32_t>(d.blades.size()));
    put(out, 136, count);
    put(out, 138, static_cast<uint16_t>(offset));
    for (const auto& blade : d.blades) out.insert(out.end(), blade.begin(), blade.end());
    for (const GRASS_CELL_DESC_T& cell : d.cells) {
        // Kept as an offset, not a pointer, because resize may move the buffer. A cell with three
        // indices takes 28 + 6 = 34 bytes, so the next one need not start on a multiple of four.
        const size_t at = out.size();
        out.resize(at + 28 + cell.indices.size() * 2, 0);
        put(out, at, static_cast<uint16_t>(cell.indices.size()));
        std::memcpy(out.data() + at + 4, cell.bounds, sizeof(cell.bounds));
        std::memcpy(out.data() + at + 20, cell.extra, sizeof(cell.extra));
        for (size_t i = 0; i < cell.indices.size(); ++i) put(out, at + 28 + i * 2, cell.indices[i]);
    }
    return out;
}

GRASS_DESC_T makeGrassField(uint16_t columns, uint16_t rows, uint16_t bladesPerCell) {
    GRASS_DESC_T d;
    d.columns = columns;
    d.rows = rows;
    constexpr float kCell = 100.0f;
    // Runs on across cells and matches each blade's position in d.blades, since both advance
    // together. Being 16 bits wide, it can number at most 65536 blades.
    uint16_t blade = 0;
    for (uint16_t r = 0; r < rows; ++r) {
        for (uint16_t c = 0; c < columns; ++c) {
            GRASS_CELL_DESC_T cell;
            const float x0 = c * kCell;
            const float z0 = r * kCell;
            cell.bounds[0] = x0;
            cell.bounds[1] = z0;
            cell.bounds[2] = x0 + kCell;
            cell.bounds[3] = z0 + kCell;
            for (int i = 0; i < 8; ++i) cell.extra[i] = static_cast<uint8_t>(r * 16 + c + i);
            for (uint16_t b = 0; b < bladesPerCell; ++b) {
                // The half step keeps blades off the cell's edges and spreads them along its
                // diagonal: with four blades the first has t = 0.125, so x0 + 12.5 and z0 + 87.5.
                const float t = (static_cast<float>(b) + 0.5f) / static_cast<float>(bladesPerCell);
                d.blades.push_back(makeGrassBlade(x0 + kCell * t, 0.0f, z0 + kCell * (1.0f - t), 1.0f,
                                                  static_cast<uint8_t>(blade)));
                cell.indices.push_back(blade++);
            }
            d.cells.push_back(std::move(cell));
        }
    }
    return d;
}

}  // namespace yoha::tools
