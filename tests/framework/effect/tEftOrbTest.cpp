/*
 * Checks an effect element that draws a dome or a whole ellipsoid as a grid of columns and rows. A
 * record sets the segments, the share of the arc, the radii, the colours and the texture layers;
 * the element derives vertex and index counts from it and writes vertices in the format its
 * textures call for. Most tests change a record, spawn it, advance a few frames and compare the
 * written vertices with the formula worked out beside them. Passes that repeat in a loop kill
 * their groups and run some frames before the record's owner goes out of scope.
 */
#include "effect/tEftOrb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "math/Matrix.h"
#include "math/cAttachment.h"

namespace {

using Vx::tEftOrb;
using yoha::test::EffectFixture;

using EffectOrbs = EffectFixture;

constexpr float kPi = 3.14159265f;

// A loaded effect of one orb element, changed by the caller before spawning: live from the
// first frame for 60 frames with equal geometry ends unless changed.
struct OrbEffect {
    OrbEffect() {
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_ORB);
        // Taken before the record is moved into the chain. Moving the owning pointer leaves the
        // object where it is, so tests can keep changing the record through this one.
        param = static_cast<Vx::EFT_ORB_T*>(record.get());
        param->mFadeIn = 0;
        param->mLife = 60;
        param->mFadeOut = 0;
        chain.addRecord(std::move(record));
    }
    Vx::cEftResChain chain;
    // Points into the record owned by chain, so it is valid no longer than that chain, and a
    // copied OrbEffect would still refer to the original's record.
    Vx::EFT_ORB_T* param;
};

const Vx::cAttachmentRot kOrigin{Vx::Vec3(), Vx::Vec3()};

// Null when nothing was spawned or when the first element is of another type.
tEftOrb* orbOf(Vx::cEftGroup* group) {
    return group ? dynamic_cast<tEftOrb*>(group->getElements().at(0)) : nullptr;
}

// Plain vertices take no screen coordinates, so an empty view is enough. The count returned by the
// writer must match the count that sized the buffer.
std::vector<tEftOrb::VTX_T> plainVertices(const tEftOrb& orb) {
    std::vector<tEftOrb::VTX_T> out(orb.getVertexCount());
    EXPECT_EQ(orb.writeVertices(out.data(), tEftOrb::VERTEX_PLAIN, {}), out.size());
    return out;
}

// Taking the array by reference keeps its length of four in the type, and widening to int makes a
// mismatch print as plain numbers.
std::vector<int> bytesOf(const uint8_t (&c)[4]) {
    return {c[0], c[1], c[2], c[3]};
}

template <class T>
size_t offsetIn(const Vx::EFT_ORB_T& record, const T& field) {
    return static_cast<size_t>(reinterpret_cast<const uint8_t*>(&field) -
                               reinterpret_cast<const uint8_t*>(&record));
}

TEST_F(EffectOrbs, TheRecordHasItsLayoutDefaultsAndKeys) {
    Vx::EftParamPtr made = Vx::createEftParam(Vx::EFT_KIND_ORB);
    ASSERT_NE(made, nullptr);
    const auto& d = static_cast<const Vx::EFT_ORB_T&>(*made);
    EXPECT_EQ(d.mSize, 304);
    // mOvalV comes before mOvalU in memory, the reverse of the segments. Each of the three colour
    // stops holds two 4-byte colours, which puts them 8 bytes apart at 264, 272 and 280 and leaves
    // 288 for the play mode.
    const struct {
        const char* name;
        size_t at;
        size_t want;
    } fields[] = {
        {"mFlag", offsetIn(d, d.mFlag), 232},
        {"mSegmentU", offsetIn(d, d.mSegmentU), 236},
        {"mSegmentV", offsetIn(d, d.mSegmentV), 237},
        {"mRadius", offsetIn(d, d.mRadius), 240},
        {"mHeight", offsetIn(d, d.mHeight), 248},
        {"mGeometryCurve", offsetIn(d, d.mGeometryCurve), 256},
        {"mGeometryPower", offsetIn(d, d.mGeometryPower), 257},
        {"mOrbRate", offsetIn(d, d.mOrbRate), 258},
        {"mOrbRateU", offsetIn(d, d.mOrbRateU), 259},
        {"mOvalV", offsetIn(d, d.mOvalV), 260},
        {"mOvalU", offsetIn(d, d.mOvalU), 261},
        {"mTwist", offsetIn(d, d.mTwist), 262},
        {"mRgba[0]", offsetIn(d, d.mRgba[0]), 264},
        {"mRgba[1]", offsetIn(d, d.mRgba[1]), 272},
        {"mRgba[2]", offsetIn(d, d.mRgba[2]), 280},
        {"play mode", offsetIn(d, d.mRgbaPlay), 288},
        {"mRgbaCurve", offsetIn(d, d.mRgbaCurve), 289},
        {"mRgbaPower", offsetIn(d, d.mRgbaPower), 290},
        {"mForward", offsetIn(d, d.mForward), 292},
    };
    for (const auto& f : fields) EXPECT_EQ(f.at, f.want) << f.name;

    EXPECT_EQ(d.mFlag, 0u);
    EXPECT_EQ(d.mSegmentU, 16);
    EXPECT_EQ(d.mSegmentV, 16);
    EXPECT_EQ(std::vector<float>(d.mRadius, d.mRadius + 2), (std::vector<float>{100.0f, 100.0f}));
    EXPECT_EQ(std::vector<float>(d.mHeight, d.mHeight + 2), (std::vector<float>{100.0f, 100.0f}));
    EXPECT_EQ(d.mGeometryPower, 95);
    EXPECT_EQ(d.mOrbRate, 100);
    EXPECT_EQ(d.mOrbRateU, 100);
    EXPECT_EQ(d.mOvalU, 100);
    EXPECT_EQ(d.mOvalV, 100);
    // The two ends combined give all ones only if both are opaque white.
    for (const auto& stop : d.mRgba) EXPECT_EQ(stop[0] & stop[1], 0xFFFFFFFFu);
    EXPECT_EQ(d.mRgbaPlay, 1);
    EXPECT_EQ(d.mRgbaPower, 95);
    EXPECT_EQ(d.mForward.mKind, 95);

    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"ORB","mFlag":"0xd","mSegmentU":"8","mSegmentV":"5",)"
        R"("mRadius":"10,20","mHeight":"30","mGeometryCurve":"3","mGeometryPower":"7","mOrbRate":"50",)"
        R"("mOrbRateU":"75","mOvalV":"40","mOvalU":"60","mTwist":"-15","mRgba[0]":"0xFF102030,0x80405060",)"
        R"("mRgba[1]":"0x11223344","mRgba[2]":"0x1,0x2","mRgbaCurve":"2","mRgbaPower":"9",)"
        R"("mForward":"5,-5,1,20"}],"Textures":[]})";
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    const auto& r = static_cast<const Vx::EFT_ORB_T&>(*chain.getRecords().at(0));
    // The stored size still has to be right after the keys have been read over the defaults.
    EXPECT_EQ(r.mSize, 304);
    EXPECT_EQ(r.mFlag, 0xDu);
    EXPECT_EQ(r.mSegmentU, 8);
    EXPECT_EQ(r.mSegmentV, 5);
    EXPECT_EQ(r.mRadius[1], 20.0f);
    // A short list repeats its last number.
    EXPECT_EQ(r.mHeight[0], 30.0f);
    EXPECT_EQ(r.mHeight[1], 30.0f);
    EXPECT_EQ(r.mGeometryCurve, 3);
    EXPECT_EQ(r.mGeometryPower, 7);
    EXPECT_EQ(r.mOrbRate, 50);
    EXPECT_EQ(r.mOrbRateU, 75);
    EXPECT_EQ(r.mOvalV, 40);
    EXPECT_EQ(r.mOvalU, 60);
    EXPECT_EQ(r.mTwist, -15);
    EXPECT_EQ(r.mRgba[0][1], 0x80405060u);
    EXPECT_EQ(r.mRgba[1][1], 0x11223344u);
    EXPECT_EQ(r.mRgba[2][0], 1u);
    EXPECT_EQ(r.mRgbaCurve, 2);
    EXPECT_EQ(r.mRgbaPower, 9);
    // The forward list is read in the order start, end, mode, kind.
    EXPECT_EQ(r.mForward.mStart, 5.0f);
    EXPECT_EQ(r.mForward.mEnd, -5.0f);
    EXPECT_EQ(r.mForward.mMode, 1);
    EXPECT_EQ(r.mForward.mKind, 20);
    // No key reaches the colour easing's play mode.
    EXPECT_EQ(r.mRgbaPlay, 1);
}

TEST_F(EffectOrbs, TheIndexListCoversTheGridAndGridsThatCannotBeDrawnHaveNone) {
    // A grid has (segmentU + 1) * segmentV vertices and segmentU * (segmentV - 1) * 6 indices. For
    // 255 by 255 that is 65280 vertices, which 16-bit indices can still address, but 254 * 255 * 6
    // = 388620 indices, so the index count needs a wider type. One row, no columns or no arc gives
    // zero for both.
    const struct {
        const char* what;
        uint8_t segmentU, segmentV, orbRate;
        uint32_t vertices, indices;
    } cases[] = {
        {"one row", 16, 1, 100, 0, 0},
        {"16 x 16", 16, 16, 100, 17 * 16, 15 * 16 * 6},
        {"255 x 255, past 16 bits of count", 255, 255, 100, 256 * 255, 388620},
        {"no column step", 0, 16, 100, 0, 0},
        {"no arc", 16, 16, 0, 0, 0},
        {"one cell", 1, 2, 100, 4, 6},
    };
    for (const auto& c : cases) {
        OrbEffect effect;
        effect.param->mSegmentU = c.segmentU;
        effect.param->mSegmentV = c.segmentV;
        effect.param->mOrbRate = c.orbRate;
        EXPECT_EQ(tEftOrb::makeIndices(*effect.param).size(), c.indices) << c.what;
        tEftOrb* orb = orbOf(mEffect->spawn(&effect.chain, kOrigin));
        ASSERT_NE(orb, nullptr) << c.what;
        EXPECT_EQ(orb->getIndexCount(), c.indices) << c.what;
        EXPECT_EQ(orb->getVertexCount(), c.vertices) << c.what;
        frames(2);
        // One spare entry gives the buffer real storage even when the grid has no vertices.
        std::vector<tEftOrb::VTX_UV3_T> room(c.vertices + 1);
        // A grid that cannot be drawn must write nothing and say so, even with a valid buffer.
        EXPECT_EQ(orb->writeVertices(room.data(), tEftOrb::VERTEX_MASK_FLOW, {}), c.vertices) << c.what;
        mEffect->killAll();
        frames(3);
    }

    OrbEffect effect;
    // The default grid has 16 columns of cells and 16 rows of vertices. Its last index is 271 = 17
    // * 16 - 1, the final vertex.
    const std::vector<uint16_t> indices = tEftOrb::makeIndices(*effect.param);
    // Two triangles a cell, d, d + 1, d + c, d + 1, d + c + 1, d + c with c = 17 columns.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 12),
              (std::vector<uint16_t>{0, 1, 17, 1, 18, 17, 1, 2, 18, 2, 19, 18}));
    // The last cell: row 14, column 15.
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()),
              (std::vector<uint16_t>{253, 254, 270, 254, 271, 270}));
}

TEST_F(EffectOrbs, AHalfArcIsAHemisphereThatTheShiftMovesDownByItsHeight) {
    // Four columns of a quarter turn from -90 degrees, three rows: the pole, 45 degrees down,
    // and the rim at 90.
    const float root = std::sqrt(0.5f);
    // Bit 0 of the flag lowers each row by the height of 100, so the pole drops from 100 to 0, the
    // middle from 70.7 to -29.3 and the rim from 0 to -100.
    const struct {
        uint32_t flag;
        float pole, middle, rim;
    } cases[] = {{0, 100.0f, 100.0f * root, 0.0f}, {1, 0.0f, 100.0f * root - 100.0f, -100.0f}};
    for (const auto& c : cases) {
        OrbEffect effect;
        effect.param->mFlag = c.flag;
        effect.param->mSegmentU = 4;
        effect.param->mSegmentV = 3;
        // A rate of 100 spans 180 degrees from pole to pole, so 50 ends at the equator and three
        // rows fall at 0, 45 and 90 degrees.
        effect.param->mOrbRate = 50;
        tEftOrb* orb = orbOf(mEffect->spawn(&effect.chain, kOrigin));
        frames(2);
        const std::vector<tEftOrb::VTX_T> v = plainVertices(*orb);
        // Five columns by three rows: four segments need a fifth column to close the turn.
        ASSERT_EQ(v.size(), 15u);
        // The five vertices of the pole row share one point, but each is still written so that the
        // rows keep equal length.
        for (int j = 0; j < 5; ++j) {
            EXPECT_NEAR(v[j].mPos[0], 0.0f, 1e-4f) << c.flag;
            EXPECT_NEAR(v[j].mPos[1], 0.0f, 1e-4f) << c.flag;
            EXPECT_NEAR(v[j].mPos[2], c.pole, 1e-3f) << c.flag;
            // The angle is measured from the y axis, so x takes the sine and y the cosine.
            const float theta = kPi * 0.5f * static_cast<float>(j) - kPi * 0.5f;
            const tEftOrb::VTX_T& middle = v[5 + j];
            EXPECT_NEAR(middle.mPos[0], std::sin(theta) * 100.0f * root, 1e-3f) << c.flag << " " << j;
            EXPECT_NEAR(middle.mPos[1], std::cos(theta) * 100.0f * root, 1e-3f) << c.flag << " " << j;
            EXPECT_NEAR(middle.mPos[2], c.middle, 1e-3f) << c.flag;
            const tEftOrb::VTX_T& rim = v[10 + j];
            EXPECT_NEAR(rim.mPos[0], std::sin(theta) * 100.0f, 1e-3f) << c.flag << " " << j;
            EXPECT_NEAR(rim.mPos[1], std::cos(theta) * 100.0f, 1e-3f) << c.flag << " " << j;
            EXPECT_NEAR(rim.mPos[2], c.rim, 1e-3f) << c.flag;
        }
        // The first column starts at -x and the last closes the turn onto it.
        EXPECT_NEAR(v[10].mPos[0], -100.0f, 1e-3f);
        EXPECT_NEAR(v[14].mPos[0], -100.0f, 1e-3f);
        mEffect->killAll();
        frames(3);
    }
}

TEST_F(EffectOrbs, OvalsTwistGrowthPlacementAndTheForwardOffset) {
    OrbEffect effect;
    Vx::EFT_ORB_T& p = *effect.param;
    p.mSegmentU = 8;
    p.mSegmentV = 4;
    // The twist turns each row 30 degrees further than the row before it.
    p.mTwist = 30;
    p.mOvalU = 50;
    p.mOvalV = 200;
    p.mRadius[0] = 10.0f;
    p.mRadius[1] = 30.0f;
    p.mHeight[0] = p.mHeight[1] = 40.0f;
    p.mGeometryCurve = 0;
    // Equal ends leave the forward easing with nothing to run, so it reports itself inactive
    // further down, yet its value of 25 must still be applied.
    p.mForward = {25.0f, 25.0f, 0, 95};
    // Placed at (5, 6, 7), its axis still along z.
    tEftOrb* orb =
        orbOf(mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(5.0f, 6.0f, 7.0f), Vx::Vec3())));
    frame();
    // The first frame shows the start value. Thirty more of the 60 frames give 10 + (30 - 10) *
    // 0.5 = 20.
    EXPECT_FLOAT_EQ(orb->radius(), 10.0f);
    frames(30);
    // Half way through the 60 frames the radius has grown half way; the forward offset holds.
    EXPECT_FLOAT_EQ(orb->radius(), 20.0f);
    EXPECT_FLOAT_EQ(orb->height(), 40.0f);
    EXPECT_FALSE(orb->getForward().isActive());
    EXPECT_FLOAT_EQ(orb->getForward().mCurrent, 25.0f);

    const std::vector<tEftOrb::VTX_T> v = plainVertices(*orb);
    // Nine columns by four rows.
    ASSERT_EQ(v.size(), 36u);
    // The pole: the height plus the forward offset above the placement.
    EXPECT_NEAR(v[0].mPos[2], 7.0f + 40.0f + 25.0f, 1e-3f);
    // With the whole arc in four rows, rows 1 and 2 lie at 60 and 120 degrees; rows 0 and 3 are
    // the poles, where the column angle would make no difference.
    for (int row : {1, 2}) {
        const float a = kPi * static_cast<float>(row) / 3.0f;
        for (int column : {0, 3}) {
            const tEftOrb::VTX_T& vertex = v[9 * row + column];
            // For row 1, column 3 this is 135 - 90 + 30 = 75 degrees.
            const float theta = 2.0f * kPi / 8.0f * static_cast<float>(column) - kPi * 0.5f +
                                30.0f * kPi / 180.0f * static_cast<float>(row);
            // x carries mOvalU of the radius, y mOvalV.
            EXPECT_NEAR(vertex.mPos[0] - 5.0f, std::sin(theta) * 10.0f * std::sin(a), 1e-3f) << row << column;
            // The radius of 20 becomes 10 across at 50 percent and 40 along y at 200 percent,
            // while the height of 40 is untouched by either.
            EXPECT_NEAR(vertex.mPos[1] - 6.0f, std::cos(theta) * 40.0f * std::sin(a), 1e-3f) << row << column;
            EXPECT_NEAR(vertex.mPos[2] - 7.0f, std::cos(a) * 40.0f + 25.0f, 1e-3f) << row << column;
        }
    }
}

TEST_F(EffectOrbs, ColourStopsRunByTheirShareOfTheArcAndEndRowsCanBeClear) {
    // Bit 0x4 clears the alpha of the first row and 0x8 that of the last; 0xC does both. The red,
    // green and blue values stay as they were.
    const struct {
        uint8_t orbRate;
        uint32_t flag;
        bool firstClear, lastClear;
    } cases[] = {{100, 0, false, false},
                 {50, 0, false, false},
                 {100, 0xC, true, true},
                 {50, 0x8, false, true},
                 {50, 0x4, true, false}};
    for (const auto& c : cases) {
        OrbEffect effect;
        Vx::EFT_ORB_T& p = *effect.param;
        p.mSegmentU = 2;
        p.mSegmentV = 5;
        p.mOrbRate = c.orbRate;
        p.mFlag = c.flag;
        // Equal ends hold each stop still, so the expected colours do not depend on the frame.
        p.mRgba[0][0] = p.mRgba[0][1] = 0xFFFF0000u;
        p.mRgba[1][0] = p.mRgba[1][1] = 0xFF00FF00u;
        p.mRgba[2][0] = p.mRgba[2][1] = 0xFF0000FFu;
        tEftOrb* orb = orbOf(mEffect->spawn(&effect.chain, kOrigin));
        frames(2);
        const std::vector<tEftOrb::VTX_T> v = plainVertices(*orb);
        // g = 0, 0.5, 1, 1.5, 2 down the rows whatever the arc: red, half way to green, green,
        // half way to blue, blue (channels truncated).
        const std::vector<std::vector<int>> rows = {{255, 0, 0, c.firstClear ? 0 : 255},
                                                    {127, 127, 0, 255},
                                                    {0, 255, 0, 255},
                                                    {0, 127, 127, 255},
                                                    {0, 0, 255, c.lastClear ? 0 : 255}};
        for (int row = 0; row < 5; ++row) {
            // The colour belongs to the row, so each of the three columns has to match it.
            for (int column = 0; column < 3; ++column) {
                EXPECT_EQ(bytesOf(v[3 * row + column].mColor), rows[row])
                    << "rate " << int(c.orbRate) << " flag " << c.flag << " row " << row;
            }
        }
        mEffect->killAll();
        frames(3);
    }
}

TEST_F(EffectOrbs, TheColourEasingPlaysByItsModeByteAndTheGroupShiftsTheHue) {
    // Stops eased from black to white over the 60 frames: half way at frame 31 when the
    // easing plays, still black when binary data stopped it (mode 0).
    const struct {
        uint8_t mode;
        uint8_t half;
    } cases[] = {{1, 127}, {0, 0}};
    for (const auto& c : cases) {
        OrbEffect effect;
        for (auto& stop : effect.param->mRgba) {
            stop[0] = 0xFF000000u;
            stop[1] = 0xFFFFFFFFu;
        }
        effect.param->mRgbaPlay = c.mode;
        tEftOrb* orb = orbOf(mEffect->spawn(&effect.chain, kOrigin));
        frame();
        // Together with the frame before, this reaches frame 31, half way through the easing: 255
        // * 0.5 = 127.5, truncated to 127.
        frames(30);
        for (int k = 0; k < 3; ++k) {
            const Vx::Color stop = orb->stopColor(k);
            EXPECT_EQ(stop.r(), c.half) << int(c.mode);
            EXPECT_EQ(stop.b(), c.half) << int(c.mode);
            // Both ends are opaque, so alpha shows no trace of the easing.
            EXPECT_EQ(stop.a(), 255);
        }
        mEffect->killAll();
        frames(3);
    }

    OrbEffect effect;
    effect.param->mRgba[0][0] = effect.param->mRgba[0][1] = 0xFFFF0000u;
    Vx::cEftGroup* group = mEffect->spawn(&effect.chain, kOrigin);
    tEftOrb* orb = orbOf(group);
    frames(2);
    EXPECT_EQ(orb->stopColor(0).value, 0xFFFF0000u);
    group->mHeader.mHueOfs = 85;  // a third of a turn: red to green
    // No frame is run after the hue offset changes: the shift is applied when the colour is asked
    // for, not stored in the element.
    const Vx::Color shifted = orb->stopColor(0);
    // The limits are loose because a byte offset need not hit an exact third of a turn.
    EXPECT_GE(shifted.g(), 240);
    EXPECT_LE(shifted.r(), 20);
    EXPECT_EQ(shifted.a(), 255);
    // The written vertices must carry the shifted colour as well, not the one in the record.
    const std::vector<tEftOrb::VTX_T> v = plainVertices(*orb);
    EXPECT_EQ(bytesOf(v[0].mColor), (std::vector<int>{shifted.r(), shifted.g(), shifted.b(), 255}));
}

TEST_F(EffectOrbs, TheTexturesChooseTheVerticesAndTheirCoordinates) {
    const struct {
        uint32_t base, mask, flow;
        tEftOrb::EVertexKind kind;
        uint32_t stride;
    } cases[] = {
        {0, 0, 0, tEftOrb::VERTEX_PLAIN, 16},       {1, 0, 0, tEftOrb::VERTEX_LENS, 24},
        {2, 0, 0, tEftOrb::VERTEX_LENS, 24},        {3, 0, 0, tEftOrb::VERTEX_TEXTURED, 24},
        {0x77, 0, 0, tEftOrb::VERTEX_TEXTURED, 24}, {0, 5, 0, tEftOrb::VERTEX_MASK_FLOW, 40},
        {0, 0, 5, tEftOrb::VERTEX_MASK_FLOW, 40},   {2, 5, 5, tEftOrb::VERTEX_MASK_FLOW, 40},
    };
    for (const auto& c : cases) {
        OrbEffect effect;
        effect.param->mTexBase.mHash = c.base;
        effect.param->mTexMask.mHash = c.mask;
        effect.param->mTexFlow.mHash = c.flow;
        EXPECT_EQ(tEftOrb::vertexKind(*effect.param), c.kind) << c.base << " " << c.mask << " " << c.flow;
        EXPECT_EQ(tEftOrb::vertexStride(c.kind), c.stride);
    }

    // Layer coordinates: u across the columns, the arc's share w down the rows, each times the
    // layer's size, plus the layer's scroll.
    OrbEffect effect;
    Vx::EFT_ORB_T& p = *effect.param;
    p.mSegmentU = 4;
    p.mSegmentV = 3;
    // Half the arc, so the share w runs from 0 to 0.5 down the three rows instead of to 1.
    p.mOrbRate = 50;
    p.mTexBase.mSize[0] = 2.0f;
    p.mTexBase.mSize[1] = 3.0f;
    // Layers scroll when they name a texture (ids from 4).
    p.mTexMask.mHash = 0x55;
    p.mTexMask.mSpeed[0] = 0.01f;
    p.mTexFlow.mSize[1] = 4.0f;
    tEftOrb* orb = orbOf(mEffect->spawn(&effect.chain, kOrigin));
    frames(5);
    std::vector<tEftOrb::VTX_UV3_T> v(orb->getVertexCount());
    orb->writeVertices(v.data(), tEftOrb::VERTEX_MASK_FLOW, {});
    const tEftOrb::VTX_UV3_T& vertex = v[5 + 3];  // row 1 (w = 0.25), column 3 (u = 0.75)
    // The scroll is read from the element in the same frame as the vertices were written, so both
    // sides of the comparisons below use the same offset.
    const float* base = orb->getTexAnim(0).mUv;
    const float* mask = orb->getTexAnim(1).mUv;
    const float* flow = orb->getTexAnim(2).mUv;
    EXPECT_NE(mask[0], 0.0f) << "the mask layer scrolls";
    EXPECT_FLOAT_EQ(vertex.mUv[0][0], 0.75f * 2.0f + base[0]);
    EXPECT_FLOAT_EQ(vertex.mUv[0][1], 0.25f * 3.0f + base[1]);
    EXPECT_FLOAT_EQ(vertex.mUv[1][0], 0.75f + mask[0]);
    EXPECT_FLOAT_EQ(vertex.mUv[1][1], 0.25f + mask[1]);
    // The scales of the layers are independent: 4 here, 3 for the base and the default 1 for the
    // mask.
    EXPECT_FLOAT_EQ(vertex.mUv[2][1], 0.25f * 4.0f + flow[1]);
    std::vector<tEftOrb::VTX_UV_T> textured(orb->getVertexCount());
    orb->writeVertices(textured.data(), tEftOrb::VERTEX_TEXTURED, {});
    // Entry 8 is the same vertex as above, and the single pair of this format must equal the base
    // pair of the larger one.
    EXPECT_FLOAT_EQ(textured[8].mUv[0], vertex.mUv[0][0]);
    EXPECT_FLOAT_EQ(textured[8].mUv[1], vertex.mUv[0][1]);
    // The positions are compared byte for byte, since the format must not influence the geometry.
    EXPECT_EQ(std::memcmp(textured[8].mPos, vertex.mPos, sizeof(vertex.mPos)), 0);
}

TEST_F(EffectOrbs, ALensReadsTheScreenPushedOutFromItsCentreByTheFrameBufferScale) {
    OrbEffect effect;
    Vx::EFT_ORB_T& p = *effect.param;
    p.mSegmentU = 4;
    p.mSegmentV = 3;
    p.mTexBase.mHash = 2;
    // The two axes get different scales, so mixing them up would show.
    p.mTexBase.mFBScale[0] = 1.0f;
    p.mTexBase.mFBScale[1] = 0.5f;
    p.mRadius[0] = p.mRadius[1] = 20.0f;
    p.mHeight[0] = p.mHeight[1] = 20.0f;
    tEftOrb* orb =
        orbOf(mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(10.0f, 5.0f, 0.0f), Vx::Vec3())));
    frames(2);
    // Looking down -z onto a 200 x 200 square about the origin.
    tEftOrb::VIEW_T view;
    // The 200-unit square maps onto the whole screen, which makes one unit 0.005 of its width or
    // height.
    view.mProjection = Vx::makeOrthoMatrix(-100.0f, 100.0f, -100.0f, 100.0f, -1000.0f, 1000.0f);
    view.mWidth = 640.0f;
    view.mHeight = 640.0f;
    std::vector<tEftOrb::VTX_UV_T> v(orb->getVertexCount());
    ASSERT_EQ(orb->writeVertices(v.data(), tEftOrb::VERTEX_LENS, view), 15u);
    const Vx::Vec2 centre = Vx::tEftBase::projectToScreen(Vx::Vec3(10.0f, 5.0f, 0.0f), view.mView,
                                                          view.mProjection, view.mWidth, view.mHeight);
    // x is (10 + 100) / 200 = 0.55. The y axis is turned over on screen, so it is (100 - 5) / 200
    // = 0.475.
    EXPECT_NEAR(centre.x, 0.55f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.475f, 1e-4f);
    for (const tEftOrb::VTX_UV_T& vertex : v) {
        const Vx::Vec2 s =
            Vx::tEftBase::projectToScreen(Vx::Vec3(vertex.mPos[0], vertex.mPos[1], vertex.mPos[2]),
                                          view.mView, view.mProjection, view.mWidth, view.mHeight);
        // Across at scale 1 the lens reads where it stands; down at 0.5 half as far again out.
        EXPECT_NEAR(vertex.mUv[0], s.x, 1e-5f);
        // The vertex's distance from the centre is stretched by 1.5 here and by 1 across, both of
        // which equal 2 minus the scale.
        EXPECT_NEAR(vertex.mUv[1], centre.y + 1.5f * (s.y - centre.y), 1e-5f);
    }
    // On the equator (row 1 of the whole arc), 20 units right of the centre: 0.1 of the screen
    // across.
    EXPECT_NEAR(v[7].mUv[0], 0.65f, 1e-4f);
}

}  // namespace
