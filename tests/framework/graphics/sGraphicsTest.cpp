/*
 * Checks graphics arithmetic on the CPU alone: picking a shader kind from a parameter block,
 * packing constants, writing index lists, stepping animation cells, finding atlas corners and
 * reading the Bayer table. The larger tests hold a table of cases with hand-worked results and run
 * one loop over it, so a new rule needs only a new row. Each test builds its own inputs, and the
 * parameter buffer starts from a marker value that shows which floats were written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/BuiltinTextures.h"
#include "graphics/cTexAtlas.h"
#include "graphics/sGraphics.h"

namespace {

using PARAM_T = Vx::sGraphics::PARAM_T;

// Starts from the default block and overwrites just the listed slots, so a case states only what
// differs. A slot listed twice keeps its last value.
PARAM_T with(std::initializer_list<std::pair<int, float>> values) {
    PARAM_T p;
    for (const auto& [i, v] : values) p[i] = v;
    return p;
}

TEST(sGraphics, TextureShaderKindChoice) {
    struct Case {
        const char* name;
        bool texture;
        PARAM_T param;
        int32_t kind;
    };
    // The rows fix an order of choice. Contrast (slot 3) away from 1 gives 8 or 9 and a tint
    // (slots 0 to 2) gives 6 or 7, the odd number being the textured one. Slot 7 (rotation, kind
    // 2) and slot 10 (noise, kind 3) count for a textured block with neutral tint and contrast,
    // rotation first.
    const Case cases[] = {
        {"default block with texture", true, PARAM_T{}, 1},
        {"contrast 0.5 with texture", true, with({{3, 0.5f}}), 9},
        {"red tint without texture", false, with({{1, 0.0f}, {2, 0.0f}}), 6},
        {"rotation 30 with texture", true, with({{7, 30.0f}}), 2},
        {"noise 0.1 with texture", true, with({{10, 0.1f}}), 3},
        {"rotation wins over noise", true, with({{7, 30.0f}, {10, 0.1f}}), 2},
        {"tint with texture", true, with({{0, 0.5f}}), 7},
        {"default block without texture", false, PARAM_T{}, 0},
        {"contrast without texture", false, with({{3, 2.0f}}), 8},
        {"contrast within 1e-5 is neutral", true, with({{3, 1.000001f}}), 1},
        {"rotation is ignored by tinted kinds", true, with({{0, 0.5f}, {7, 30.0f}}), 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vx::sGraphics::chooseTextureShader(c.texture, c.param), c.kind) << c.name;
    }
}

TEST(sGraphics, ParameterBufferBytesPerKind) {
    Vx::Matrix m;
    // A translation that differs from the identity, so its place in the packed matrix (floats 12
    // to 14) can be checked.
    m.r3 = Vx::Vec4{5.0f, 6.0f, 7.0f, 1.0f};
    PARAM_T p;
    // Slot i holds i + 1, so a packed value names its slot: a 4 in the output can only have come
    // from slot 3.
    for (int i = 0; i < 11; ++i) p[i] = static_cast<float>(i + 1);
    // Slots 7 to 9 are packed in radians; slot 7 holds 8 degrees, hence 8 times pi / 180.
    const float r7 = 8.0f * 0.017453292f;
    const float r8 = 9.0f * 0.017453292f;
    const float r9 = 10.0f * 0.017453292f;
    struct Case {
        int32_t kind;
        uint32_t bytes;
        std::vector<float> after;  // the floats after the matrix
    };
    // The sizes are 64 bytes of matrix plus whole groups of four floats, padded with zeros: kind 2
    // has one angle and three zeros, 64 + 16 = 80. Kinds 11, 12 and 14 carry ten values, so two
    // zeros bring them to 64 + 48 = 112.
    const Case cases[] = {
        {0, 80, {1, 1, 1, 1}},
        {1, 80, {1, 1, 1, 1}},
        {2, 80, {r7, 0, 0, 0}},
        {3, 80, {11, 0, 0, 0}},
        {4, 0, {}},
        {5, 0, {}},
        {6, 80, {1, 2, 3, r7}},
        {7, 80, {1, 2, 3, r7}},
        {8, 96, {1, 2, 3, 4, r7, 0, 0, 0}},
        {9, 96, {1, 2, 3, 4, r7, 0, 0, 0}},
        {10, 96, {1, 2, 3, 4, 5, 6, r7, r8}},
        {13, 96, {1, 2, 3, 4, 5, 6, r7, r8}},
        {11, 112, {1, 2, 3, 4, 5, 6, 7, r7, r8, r9, 0, 0}},
        {12, 112, {1, 2, 3, 4, 5, 6, 7, r7, r8, r9, 0, 0}},
        {14, 112, {1, 2, 3, 4, 5, 6, 7, r7, r8, r9, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // 28 floats are 112 bytes, the largest size in the table.
        std::vector<float> out(28, -99.0f);
        EXPECT_EQ(Vx::sGraphics::fillShaderParams(c.kind, m, p, out.data()), c.bytes);
        if (c.bytes == 0) {
            EXPECT_EQ(out[0], -99.0f);  // nothing written
            continue;
        }
        EXPECT_EQ(out[0], 1.0f);
        EXPECT_EQ(out[12], 5.0f);
        EXPECT_EQ(out[14], 7.0f);
        for (size_t i = 0; i < c.after.size(); ++i) EXPECT_FLOAT_EQ(out[16 + i], c.after[i]) << "float " << i;
        // An 80-byte block ends at float 19, so float 20 must still hold the marker. The 112-byte
        // kinds fill the vector, and index 28 would lie outside it.
        if (c.bytes / 4 < 28) {
            EXPECT_EQ(out[c.bytes / 4], -99.0f);  // nothing past the buffer
        }
    }
}

TEST(sGraphics, IndexPatterns) {
    std::vector<uint16_t> out(16, 0xFFFF);
    EXPECT_EQ(Vx::sGraphics::writeLineStripIndices(out.data(), 2), 2u);
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 2), (std::vector<uint16_t>{0, 1}));
    // A strip of n points has n - 1 segments and so 2(n - 1) indices: 4 points give 6. Fewer than
    // two points give none, and a count of 0 must not wrap round.
    EXPECT_EQ(Vx::sGraphics::writeLineStripIndices(out.data(), 4), 6u);
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 6), (std::vector<uint16_t>{0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(Vx::sGraphics::writeLineStripIndices(out.data(), 1), 0u);
    EXPECT_EQ(Vx::sGraphics::writeLineStripIndices(out.data(), 0), 0u);

    // Point 0 is the centre. It is joined to points 1, 2 and 3, then to 1 again, so 4 points give
    // 8 indices.
    EXPECT_EQ(Vx::sGraphics::writeLineFanIndices(out.data(), 4), 8u);
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 8), (std::vector<uint16_t>{0, 1, 0, 2, 0, 3, 0, 1}));

    uint16_t quad[6];
    Vx::sGraphics::quadIndices(0, quad);
    EXPECT_EQ(std::vector<uint16_t>(quad, quad + 6), (std::vector<uint16_t>{0, 1, 3, 1, 2, 3}));
    // Quad n starts at vertex 4n: 4 x 16382 = 65528, near the top of the 16-bit index range.
    Vx::sGraphics::quadIndices(16382, quad);
    EXPECT_EQ(std::vector<uint16_t>(quad, quad + 6), (std::vector<uint16_t>{65528, 65529, 65531, 65529, 65530, 65531}));
}

TEST(cTexAnimation, StepsByMode) {
    struct Case {
        const char* name;
        uint8_t mode, columns, rows, cell;
        int8_t delta;
        uint8_t expected;
    };
    const Case cases[] = {
        {"loop past the last", 2, 4, 2, 7, 1, 0},
        {"loop below the first", 2, 4, 2, 0, -1, 7},
        {"loop inside", 2, 4, 2, 3, 2, 5},
        {"clamp at the last", 1, 4, 2, 7, 1, 7},
        {"clamp at the first", 1, 4, 2, 0, -1, 0},
        {"clamp back one", 1, 4, 2, 3, -1, 2},
        {"clamp far past", 1, 4, 2, 2, 100, 7},
        {"other mode keeps the cell", 0, 4, 2, 5, 1, 5},
        {"no columns keeps cell 0", 2, 0, 2, 0, 1, 0},
        {"no rows keeps cell 0", 1, 4, 0, 0, 1, 0},
        {"random without cells keeps cell 0", 3, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Vx::cTexAnimation a;
        a.mMode = c.mode;
        a.mColumns = c.columns;
        a.mRows = c.rows;
        a.mCell = c.cell;
        // A step moves the old cell to mPrevious and the old mPrevious to mBeforePrevious. The 42
        // shows that this shift happens even where the cell stays put.
        a.mPrevious = 42;
        a.step(c.delta);
        EXPECT_EQ(a.mCell, c.expected) << c.name;
        EXPECT_EQ(a.mPrevious, c.cell) << c.name;
        EXPECT_EQ(a.mBeforePrevious, 42) << c.name;
    }
    Vx::cTexAnimation random;
    random.mMode = 3;
    random.mColumns = 4;
    random.mRows = 2;
    for (int i = 0; i < 64; ++i) {
        random.step(1);
        // Random cells have no fixed sequence, so only the range is checked: 4 x 2 cells allow 0
        // to 7.
        EXPECT_LT(random.mCell, 8);
    }
}

TEST(cTexAtlas, CornersWithFlips) {
    Vx::cTexAtlas atlas;
    atlas.mOriginU = 0.5f;
    atlas.mOriginV = 0.25f;
    atlas.mCellWidth = 0.125f;
    atlas.mCellHeight = 0.25f;
    atlas.mColumns = 4;
    struct Case {
        uint8_t flip;
        uint32_t cell, corner;
        float u, v;
    };
    // Cell 5 with 4 columns is column 1, row 1, so its corner 0 is 0.5 + 0.125 and 0.25 + 0.25.
    // Corner 1 adds a cell height, corner 2 a cell width and corner 3 both; corner 9 falls back to
    // corner 0. Flip bit 1 mirrors u and bit 2 mirrors v.
    const Case cases[] = {
        {0, 0, 0, 0.5f, 0.25f},     {0, 0, 1, 0.5f, 0.5f},      {0, 0, 2, 0.625f, 0.25f},
        {0, 0, 3, 0.625f, 0.5f},    {0, 5, 0, 0.625f, 0.5f},    {0, 5, 3, 0.75f, 0.75f},
        {0, 0, 9, 0.5f, 0.25f},     {1, 0, 0, 0.625f, 0.25f},   {2, 0, 0, 0.5f, 0.5f},
        {3, 0, 0, 0.625f, 0.5f},    {3, 0, 3, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        atlas.mFlip = c.flip;
        const Vx::Vec2 corner = atlas.getCorner(c.cell, c.corner);
        EXPECT_FLOAT_EQ(corner.x, c.u) << int(c.flip) << " " << c.cell << " " << c.corner;
        EXPECT_FLOAT_EQ(corner.y, c.v) << int(c.flip) << " " << c.cell << " " << c.corner;
    }
    // Without columns a cell has no row or column, so the plain origin comes back, even with the
    // flip of 3 left by the last case.
    atlas.mColumns = 0;
    const Vx::Vec2 origin = atlas.getCorner(3, 3);
    EXPECT_EQ(origin.x, 0.5f);
    EXPECT_EQ(origin.y, 0.25f);
}

TEST(sGraphics, BayerMatrix) {
    const uint8_t row0[8] = {0, 32, 8, 40, 2, 34, 10, 42};
    for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(Vx::builtin_textures::bayer(x, 0), row0[x]);
    // Every value 0-63 once.
    std::vector<int> seen(64, 0);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) ++seen[Vx::builtin_textures::bayer(x, y)];
    }
    for (int v = 0; v < 64; ++v) EXPECT_EQ(seen[v], 1) << v;
}

}  // namespace
