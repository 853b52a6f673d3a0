#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/iResource.h"
#include "math/cRangeValue.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

class cDebugMenuItem;

// One cell of a grass field: the blades inside it, its bounds for the grass drawing and
// eight further bytes that drawing reads.
struct GRASS_CELL_T {
    std::vector<uint16_t> mIndices;
    float mBounds[4] = {};
    uint8_t mExtra[8] = {};
};

// A grass field loaded from a ".grs" file: the look of its blades, one 48-byte vertex record
// per blade (uploaded once as an immutable vertex buffer) and a grid of cells listing the
// blades inside them, so the stage draws only the cells in view. The developer menus inspect
// and edit it through editItem and printItem.
class cResourceGrass : public iResource {
public:
    static constexpr size_t kHeaderSize = 140;
    static constexpr size_t kBladeSize = 48;
    static constexpr size_t kCellHeaderSize = 28;
    // Ids of the developer menu's lines for a grass resource.
    enum ItemId : uint32_t {
        ITEM_SIZE = 0x9547432A,
        ITEM_SIZE_RANGE = 0x9547432B,
        ITEM_WIND_BENDING = 0x9547432C,
        ITEM_WIND_CYCLE = 0x9547432D,
        ITEM_TEXTURE = 0x9547432E,
        ITEM_UV_SEGMENT = 0x9547432F,
        ITEM_GEOMETRY = 0x95474330,
        ITEM_SHADOW_RECEIVE = 0x95474331,
    };
    enum Geometry : uint8_t {
        GEOMETRY_SINGLE = 0,
        GEOMETRY_CROSS,
        GEOMETRY_BILLBOARD,
        GEOMETRY_CROSS3,
        GEOMETRY_CROSS4
    };

    // The file's bytes 0-135 as the grass drawing reads them; bytes 36-47 are not taken.
    struct HEADER_T {
        uint8_t mHead[8] = {};
        uint16_t mColumns = 0;
        uint16_t mRows = 0;
        uint8_t mReserved12[4] = {};
        uint8_t mReserved16[8] = {};
        uint8_t mReserved24[4] = {};
        float mSize[2] = {30.0f, 60.0f};
        cRangeValue<float> mSizeRange{0.7f, 1.3f};
        float mWindBending = 1.0f;
        float mWindCycle = 1.0f;
        uint32_t mTextureId = 0;
        uint8_t mUvSegment[2] = {1, 1};
        uint8_t mGeometry = GEOMETRY_CROSS;
        uint8_t mShadowReceive = 1;
        uint8_t mExtra[63] = {};
    };

    // Builds from the file's bytes; damage is logged with the path and leaves the defaults
    // (a file shorter than the header) or the header without blades, buffer and cells.
    cResourceGrass(const uint8_t* data, size_t size, const std::string& path);
    ~cResourceGrass() override;
    cResourceGrass(const cResourceGrass&) = delete;
    cResourceGrass& operator=(const cResourceGrass&) = delete;

    // One step of a developer-menu line (step: the item's signed step).
    virtual void editItem(cDebugMenuItem& item, int32_t step);
    // The line's text through the debug print.
    virtual void printItem(cDebugMenuItem& item, bool selected, uint32_t color);
    virtual void refresh() {}

    const HEADER_T& getHeader() const { return mHeader; }
    HEADER_T& getHeader() { return mHeader; }
    const std::vector<std::array<uint8_t, kBladeSize>>& getBlades() const { return mBlades; }
    // The blade's size factor (the float at +12 of its record).
    float getBladeSize(size_t blade) const;
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getVertexBuffer() const { return mpVertexBuffer; }
    const std::vector<GRASS_CELL_T>& getCells() const { return mCells; }

    static const char* geometryName(uint8_t geometry);

private:
    void makeVertexBuffer();

    HEADER_T mHeader;
    std::vector<std::array<uint8_t, kBladeSize>> mBlades;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpVertexBuffer;
    std::vector<GRASS_CELL_T> mCells;
    uint8_t mFlag = 1;
    std::string mPath;
};

}  // namespace Vx
