#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Vector.h"
#include "system/Object.h"

namespace Vx {
class cResourceGrass;
struct GRASS_CELL_T;
struct cbLambert;
class tCamera;
}  // namespace Vx
namespace Zarnik {
class CShader;
class CInputLayoutData;
}  // namespace Zarnik
class tBg;

// A field of grass of a stage from one grass file. Each frame it culls its cells against the
// current camera and the stage's occluders, thins the far blades and sends the survivors'
// indices as points to a grass program, whose geometry stage turns each point into a blade.
class cBgGrass : public Vx::Object {
public:
    // The twelve grass programs: rows 0 and 1 draw the layer belts' cards, the others one
    // blade kind each, with and without the shadow map.
    static constexpr uint8_t kShaderCount = 12;
    enum ShaderFlag : uint8_t { SHADER_ALPHA_COVERAGE = 1, SHADER_SHADOW = 2, SHADER_GEOMETRY = 4 };
    struct SHADER_ROW_T {
        const char* mPath;
        int8_t mKind;  // the blade kind, -1 for the belt rows
        uint8_t mFlags;
    };
    static const SHADER_ROW_T kShaderRows[kShaderCount];
    static constexpr uint8_t kDrawLayer = 2;
    static constexpr uint16_t kDrawPriority = 4215;
    // The occluder test of a cell runs one frame in this many (by cell id) until it hides.
    static constexpr uint32_t kOccluderTurns = 5;
    static constexpr uint32_t kLambertSlot = 1;
    static constexpr uint32_t kGrassSlot = 3;
    static constexpr uint32_t kGrassBlockBytes = 64;

    // One non-empty cell of the field.
    struct CELL_T {
        int32_t mId = 0;
        const Vx::GRASS_CELL_T* mpCell = nullptr;
        // The box's corners for the occluder test, min and max for the frustum.
        Vx::Vec3 mCorners[8];
        Vx::Vec3 mMin;
        Vx::Vec3 mMax;
        uint8_t mbHidden = 0;
        // The cell's blade indices that lie inside the field's blades, and their positions.
        std::vector<uint16_t> mIndices;
        std::vector<Vx::Vec3> mPositions;
    };
    struct THINNING_T {
        float mDistance2;
        uint8_t mStep;
    };
    // What a grass program needs beside the blades (the belts pass their own).
    struct SHADER_SETUP_T {
        uint8_t mRow = 0;
        uint32_t mTextureId = 0;
        float mWindBending = 1.0f;  // f3
        float mWindCycle = 1.0f;    // f4
        float mSizeX = 30.0f;       // f1
        float mSizeY = 60.0f;       // f2
        uint8_t mUvSegmentA = 1;
        uint8_t mUvSegmentB = 1;
    };
    // The values of the grass block the wind and camera give.
    struct GRASS_FRAME_T {
        Vx::Vec3 mRight;
        float mWindX = 0.0f;
        float mWindZ = 0.0f;
        float mWindLength = 0.0f;
        float mTime = 0.0f;
    };

    explicit cBgGrass(const Vx::cResourceGrass* resource);
    ~cBgGrass() override;

    // One cell per non-empty cell of the data, row by row; ids from a counter all fields share.
    void buildCells();
    // The visible list of this frame, and its draw when it holds anything.
    void update(const tBg* stage = nullptr);
    // The draw-list callback.
    static void drawCallback(void* object);
    void draw();

    const Vx::cResourceGrass* getResource() const { return mpResource; }
    const std::vector<CELL_T>& getCells() const { return mCells; }
    std::vector<CELL_T>& getCells() { return mCells; }
    const std::vector<uint16_t>& getVisible() const { return mVisible; }
    uint16_t getDrawCount() const { return mDrawCount; }
    // Entries in descending order of distance; sortThinning restores that order.
    std::vector<THINNING_T> mThinning;
    void sortThinning();
    // The seasonal texture id; 0 takes the data's.
    uint32_t mTextureOverride = 0;

    // --- the shared programs ---
    // Looks the twelve programs up among the loaded files; a missing one leaves its row empty.
    static void createShaders();
    static void releaseShaders();
    static const std::shared_ptr<Zarnik::CShader>& getShader(uint8_t row);
    // The vertex layout of the blade records (48 bytes, position first, size factor at +12).
    static const Zarnik::CInputLayoutData& getBladeFormats();
    // The table's row of a blade kind and shadow byte (-1 for an unknown kind), and that row
    // when its program exists (else -1).
    static int32_t shaderRowOf(uint8_t kind, uint8_t shadowReceive);
    static int32_t selectShaderRow(uint8_t kind, uint8_t shadowReceive);
    // Binds a row's program with its blocks and textures; false when the row has none.
    static bool setupShader(const SHADER_SETUP_T& setup);
    static void fillLambertBlock(Vx::cbLambert& out, bool receiveShadow);
    static void fillGrassBlock(float out[kGrassBlockBytes / 4], const SHADER_SETUP_T& setup,
                               const GRASS_FRAME_T& frame);
    // The camera and wind values of this frame's grass block.
    static GRASS_FRAME_T currentFrame();
    // The first count / n indices, every n-th when n is 2 or more; returns the count written.
    static uint32_t thinIndices(const std::vector<uint16_t>& visible, uint8_t n, uint16_t* out);
    // The counter the cells' ids come from (tests restart it).
    static void resetCellIds(int32_t next = 1);

private:
    void appendCell(const CELL_T& cell, const Vx::Vec3& eye);

    const Vx::cResourceGrass* mpResource;
    std::vector<CELL_T> mCells;
    std::vector<uint16_t> mVisible;
    uint16_t mDrawCount = 0;
};
