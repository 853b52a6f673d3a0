/*
 * Spawns ring effects through the effect fixture, steps them frame by frame, and compares the
 * widths, heights, turns, vertices, shader entries and constants they report with numbers worked
 * out by hand. Tests that need a live ring shape a RingEffect's record through param, spawn its
 * chain and take the element out of the group with ringOf; verticesOf then reads its vertex data
 * on the CPU. Settings in the group's header are written between the spawn and the first frame, in
 * time for the first update. The shader entry and JSON tests work on records alone, without
 * spawning.
 */
#include "effect/tEftRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "math/cAttachment.h"

namespace {

using yoha::test::EffectFixture;
using Vx::nEffect::VTX_RING_T;
using Vx::nEffect::VTX_RING_TEX3_T;
using Vx::nEffect::VTX_RING_TEX_T;

using EffectRings = EffectFixture;

constexpr float kPi = 3.14159265f;

// A loaded effect of one ring element, changed by the caller before spawning.
struct RingEffect {
    // The pointer is read before the move because record gives up its object to the chain. The
    // object itself stays where it is, so param remains valid afterwards.
    RingEffect() {
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_RING);
        param = static_cast<Vx::EFT_RING_T*>(record.get());
        chain.addRecord(std::move(record));
    }
    Vx::cEftResChain chain;
    // Not owned: it points into the record held by chain and is good as long as the chain keeps
    // that record.
    Vx::EFT_RING_T* param;
};

// Gives null for a null group or a first element of another kind, so callers can assert on the
// result. An empty group makes at(0) throw instead.
Vx::tEftRing* ringOf(Vx::cEftGroup* group) {
    return group ? dynamic_cast<Vx::tEftRing*>(group->getElements().at(0)) : nullptr;
}

// V has to be the vertex type that belongs to entry: VTX_RING_T for 2, VTX_RING_TEX_T for 4,
// VTX_RING_TEX3_T for 6. The element writes the layout that entry asks for into a buffer sized by
// V, and the compiler cannot check that the two agree.
template <class V>
std::vector<V> verticesOf(const Vx::tEftRing& ring, int32_t entry) {
    std::vector<V> out(ring.getVertexCount());
    // writeVertices returns bytes, not a vertex count.
    EXPECT_EQ(ring.writeVertices(out.data(), entry), out.size() * sizeof(V));
    return out;
}

// Leaves the curve fields as the record has them. Equal start and end hold a value still, which
// lets a test read it at whatever frame suits it.
void setEase(Vx::EFT_EASE_T& ease, float start, float end) {
    ease.mStart = start;
    ease.mEnd = end;
}

const Vx::cAttachmentRot kOrigin{Vx::Vec3(), Vx::Vec3()};

TEST_F(EffectRings, TheDefaultRingGrowsOverItsLifeTransparentAtItsEdgesAndWhiteInTheMiddle) {
    RingEffect effect;
    Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getKind(), 3);
    EXPECT_FALSE(ring->isEmitter());
    EXPECT_EQ(ring->getSegments(), 32);
    // 32 segments need 33 columns, since the closing column is a vertex set of its own: 33 x 3
    // rows = 99 vertices, and 32 x 12 = 384 indices.
    EXPECT_EQ(ring->getVertexCount(), 99);
    EXPECT_EQ(ring->getIndexCount(), 384);
    EXPECT_EQ(Vx::tEftRing::shaderEntry(*effect.param), 2);

    // The first update shows the widths at time 0, so the widths read after n updates are those of
    // time n - 1.
    frame();
    // Inner, centre and outer radii (U and V alike on a round ring) at the start.
    EXPECT_FLOAT_EQ(ring->getRows()[0], 50.0f);
    // getRows() holds three floats per row (U width, height, V width) in the order inner, centre,
    // outer. Index 3 is therefore the centre's U width, here half way between 50 and 100.
    EXPECT_FLOAT_EQ(ring->getRows()[3], 75.0f);
    EXPECT_FLOAT_EQ(ring->getRows()[6], 100.0f);
    EXPECT_FLOAT_EQ(ring->getRows()[8], 100.0f);
    // With the update above this makes 31, which puts the widths at time 30 of 60.
    frames(30);
    // Half way through the 60 frames of fade-in, life and fade-out.
    EXPECT_FLOAT_EQ(ring->getRows()[0], 125.0f);
    EXPECT_FLOAT_EQ(ring->getRows()[6], 150.0f);
    EXPECT_FLOAT_EQ(ring->getPhaseRate(), 1.0f);

    const std::vector<VTX_RING_T> v = verticesOf<VTX_RING_T>(*ring, 2);
    // Column 32 closes the ring: it lies on column 0 but carries the angle 2 pi, not 0. Within a
    // column the vertex order is centre, outer, inner, unlike the order of getRows().
    for (int column : {0, 5, 32}) {
        const float theta = 2.0f * kPi * static_cast<float>(column) / 32.0f;
        const VTX_RING_T& centre = v[3 * column];
        const VTX_RING_T& outer = v[3 * column + 1];
        const VTX_RING_T& inner = v[3 * column + 2];
        EXPECT_NEAR(centre.mPos[3], theta, 1e-5f) << column;
        EXPECT_FLOAT_EQ(centre.mPos[0], 137.5f);
        EXPECT_FLOAT_EQ(outer.mPos[2], 150.0f);
        EXPECT_FLOAT_EQ(inner.mPos[0], 125.0f);
        EXPECT_EQ(std::vector<int>(centre.mColor, centre.mColor + 4), (std::vector<int>{255, 255, 255, 255}));
        EXPECT_EQ(outer.mColor[3], 0);
        EXPECT_EQ(inner.mColor[3], 0);
        // The edge fades through alpha alone. Its colour stays white, so interpolating towards the
        // centre does not darken it.
        EXPECT_EQ(inner.mColor[0], 255);
    }

    // The ring plays its 60 frames once and ends.
    frames(28);
    EXPECT_LT(ring->getState(), Vx::Task::STATE_DYING);
    // Ending and removal may fall on different updates, so a few frames are allowed; the bound
    // keeps a ring that does not end from hanging the test.
    for (int i = 0; i < 5 && mEffect->getGroupCount() != 0; ++i) frame();
    EXPECT_EQ(mEffect->getGroupCount(), 0u);
}

TEST_F(EffectRings, TheSharedIndexBufferHoldsTwoQuadsPerSegment) {
    const std::vector<uint16_t> indices = Vx::sEffect::makeRingIndices();
    // 65 segments x 12 indices, the most a ring may draw.
    ASSERT_EQ(indices.size(), 780u);
    // Vertices 0, 1, 2 are column 0's centre, outer and inner, and 3, 4, 5 are column 1's. The
    // first six indices span outer to centre, the next six centre to inner; the second segment
    // repeats both with 3 added.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 24),
              (std::vector<uint16_t>{1, 4, 3, 1, 3, 0, 0, 3, 5, 0, 5, 2, 4, 7, 6, 4, 6, 3, 3, 6, 8, 3, 8, 5}));
    // The last segment's columns reach vertex 197 = 3 x 66 - 1.
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 197);
}

TEST_F(EffectRings, ArcsCracksAndSegmentCounts) {
    // mFillDeg 180: the arc spans 180 degrees and is turned back by half of it, so it is
    // centred on angle 0; both ends are transparent.
    {
        RingEffect effect;
        effect.param->mFillDeg = 180;
        Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
        // 25 updates lie past the 20-frame fade-in, so a centre alpha below 255 comes from the
        // arc's ends or the cracks and not from the fade.
        frames(25);
        EXPECT_FLOAT_EQ(ring->getDrawRoll().y, -90.0f);
        EXPECT_FLOAT_EQ(ring->getDrawRoll().z, 0.0f);
        const std::vector<VTX_RING_T> v = verticesOf<VTX_RING_T>(*ring, 2);
        // The 32 segments are spread over the arc instead of the full circle, so the last column
        // stands at 180 degrees and column 16 at its middle.
        EXPECT_NEAR(v[3 * 32].mPos[3], kPi, 1e-5f);
        EXPECT_EQ(v[0].mColor[3], 0);
        EXPECT_EQ(v[3 * 32].mColor[3], 0);
        EXPECT_EQ(v[3 * 16].mColor[3], 255);
        mEffect->killAll();
    }
    // mCrack 2 on 32 segments: alpha x |cos(2 x 180 / 32 x i)| is 0 at 90 and 270 degrees; the
    // closing column of a full ring keeps its colour.
    {
        RingEffect effect;
        effect.param->mCrack = 2;
        Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
        frames(25);
        const std::vector<VTX_RING_T> v = verticesOf<VTX_RING_T>(*ring, 2);
        const struct {
            int column;
            int alpha;
        } cases[] = {{0, 255}, {4, 180}, {8, 0}, {16, 255}, {24, 0}, {32, 255}};
        // Column 4 is at 2 x 180 / 32 x 4 = 45 degrees, and 255 x 0.7071 = 180. The tolerance of 1
        // leaves room for rounding to a byte.
        for (const auto& c : cases) EXPECT_NEAR(v[3 * c.column].mColor[3], c.alpha, 1) << c.column;
        mEffect->killAll();
    }
    // Segment counts: 65 fills the shared buffer, above 65 is drawn with 65 (and said so), 0
    // draws nothing.
    const struct {
        int segments;
        int drawn;
        // Both counts follow from the drawn segments n: 3 x (n + 1) vertices and 12 x n indices.
        // With n = 0 one column of 3 vertices is still counted, but there is nothing to index.
        int vertices;
        int indices;
    } cases[] = {{65, 65, 198, 780}, {80, 65, 198, 780}, {255, 65, 198, 780}, {0, 0, 3, 0}, {1, 1, 6, 12}};
    for (const auto& c : cases) {
        RingEffect effect;
        effect.param->mSegment = static_cast<uint8_t>(c.segments);
        Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->getSegments(), c.drawn) << c.segments;
        EXPECT_EQ(ring->getVertexCount(), c.vertices) << c.segments;
        EXPECT_EQ(ring->getIndexCount(), c.indices) << c.segments;
        frames(3);
        // The layout follows the entry passed in, not the ring's own textures, so this untextured
        // ring can be written in the 44-byte layout of entry 6.
        std::vector<VTX_RING_TEX3_T> out(ring->getVertexCount());
        // A ring without segments writes 0 bytes although it counts 3 vertices. verticesOf would
        // report that as a failure, hence the direct call.
        EXPECT_EQ(ring->writeVertices(out.data(), 6) == 0, c.drawn == 0) << c.segments;
        mEffect->killAll();
        frame();
    }
    EXPECT_NE(log().find("tEftRing: mSegment 80 above 65, drawn with 65"), std::string::npos) << log();
}

TEST_F(EffectRings, AnEndlessRingTurnsByItsRollEveryFrame) {
    RingEffect effect;
    effect.param->mLife = -1;
    effect.param->mRoll.mEnd[1] = 2.0f;
    Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
    frames(30);
    const float before = ring->getDrawRoll().y;
    frame();
    // With mLife -1 the roll's end is read as a turn per frame and not as an angle to arrive at.
    EXPECT_NEAR(ring->getDrawRoll().y - before, 2.0f, 1e-3f);
    // 2 degrees a frame from the half-arc turn, with no end.
    EXPECT_NEAR(ring->getDrawRoll().y, -180.0f + 2.0f * ring->getTotalTime(), 1e-3f);
    frames(300);
    EXPECT_EQ(ring->getPhase(), Vx::tEftBase::PHASE_LOOP);
    // 30 + 1 + 300 = 331 updates give -180 + 662 = 482 degrees: the angle is not wrapped at 360.
    EXPECT_NEAR(ring->getDrawRoll().y, -180.0f + 2.0f * 331.0f, 1e-2f);
}

TEST_F(EffectRings, HeightsAndTheCentreRow) {
    const struct {
        uint32_t flags;
        // The centre width is inner + rate x (outer - inner): 0.25 gives 50 + 12.5 = 62.5, and 1.5
        // gives 125, beyond the outer edge.
        float centreRate;
        float height;
        // Without the flag the heights run from 0 to 40 with the centre at rate x 40. The centred
        // flag lowers all three rows by half the height, so 0, 20, 40 become -20, 0, 20.
        float inner, centre, outer;  // heights
        float centreWidth;           // between inner 50 and outer 100
    } cases[] = {
        {0, 0.5f, 40.0f, 0.0f, 20.0f, 40.0f, 75.0f},
        {Vx::EFT_RING_F_HEIGHT_CENTRED, 0.5f, 40.0f, -20.0f, 0.0f, 20.0f, 75.0f},
        {0, 0.25f, 40.0f, 0.0f, 10.0f, 40.0f, 62.5f},
        // The width takes the rate as it is; the height clamps it to the outer row.
        {0, 1.5f, 40.0f, 0.0f, 40.0f, 40.0f, 125.0f},
    };
    for (const auto& c : cases) {
        RingEffect effect;
        effect.param->mFlag = c.flags;
        effect.param->mCenterRate = c.centreRate;
        setEase(effect.param->mHeight, c.height, c.height);
        setEase(effect.param->mWidthI, 50.0f, 50.0f);
        setEase(effect.param->mWidthO, 100.0f, 100.0f);
        Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
        frames(2);
        const float* rows = ring->getRows();
        EXPECT_FLOAT_EQ(rows[1], c.inner) << c.flags << " " << c.centreRate;
        EXPECT_FLOAT_EQ(rows[4], c.centre) << c.flags << " " << c.centreRate;
        EXPECT_FLOAT_EQ(rows[7], c.outer) << c.flags << " " << c.centreRate;
        EXPECT_FLOAT_EQ(rows[3], c.centreWidth) << c.centreRate;
        mEffect->killAll();
        frame();
    }
}

TEST_F(EffectRings, TheGroupScaleSizesTheRingAndItsOvalStretchesIt) {
    RingEffect effect;
    setEase(effect.param->mOvalV, 0.5f, 0.5f);
    setEase(effect.param->mHeight, 10.0f, 10.0f);
    Vx::cEftGroup* group = mEffect->spawn(&effect.chain, kOrigin);
    group->mHeader.mScale = 2.0f;
    Vx::tEftRing* ring = ringOf(group);
    frame();
    EXPECT_FLOAT_EQ(ring->getRows()[0], 100.0f);  // inner U
    // 50 x scale 2 x oval 0.5. The oval acts on V and leaves U and the height alone, so the height
    // below is 10 x 2.
    EXPECT_FLOAT_EQ(ring->getRows()[2], 50.0f);   // inner V, halved
    EXPECT_FLOAT_EQ(ring->getRows()[7], 20.0f);   // outer height
}

TEST_F(EffectRings, ARandomStartAngleKeepsTheRollsSpan) {
    // The angle is random, so the test repeats and checks its range and the differences, which
    // hold for any draw.
    for (int i = 0; i < 5; ++i) {
        RingEffect effect;
        effect.param->mFlag = Vx::EFT_RING_F_RANDOM_START;
        effect.param->mRoll.mStart[1] = 10.0f;
        effect.param->mRoll.mEnd[1] = 100.0f;
        effect.param->mRoll.mEnd[0] = 30.0f;
        Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
        frame();
        const Vx::cEasing<Vx::Vec3>& roll = ring->getRoll();
        EXPECT_GE(roll.mStart.y, 0.0f);
        EXPECT_LT(roll.mStart.y, 360.0f);
        // The end moves along with the start: a start of 200 in place of 10 makes the end 290 in
        // place of 100, and the ring still turns by 90 degrees.
        EXPECT_NEAR(roll.mEnd.y - roll.mStart.y, 90.0f, 1e-3f);
        EXPECT_NEAR(roll.mEnd.x - roll.mStart.x, 30.0f, 1e-3f);
        mEffect->killAll();
        frame();
    }
    // An endless ring starts at (0, r, 0) and keeps its end as its turn per frame.
    RingEffect endless;
    endless.param->mFlag = Vx::EFT_RING_F_RANDOM_START;
    endless.param->mLife = -1;
    endless.param->mRoll.mStart[0] = 45.0f;
    endless.param->mRoll.mEnd[1] = 3.0f;
    Vx::tEftRing* ring = ringOf(mEffect->spawn(&endless.chain, kOrigin));
    frame();
    EXPECT_FLOAT_EQ(ring->getRoll().mCurrent.x, 0.0f);
    // mCurrent keeps the random angle itself; the turn of 3 degrees appears in getDrawRoll(). For
    // r = 100 the ring is drawn at 100 - 180 + 3 = -77 degrees.
    const float r = ring->getRoll().mCurrent.y;
    EXPECT_NEAR(ring->getDrawRoll().y, r - 180.0f + 3.0f, 1e-3f);
}

TEST_F(EffectRings, TheTwistTurnsByHalfASegmentOnOddUpdates) {
    RingEffect effect;
    effect.param->mFlag = Vx::EFT_RING_F_TWIST;
    // Four segments are 90 degrees each, so half a segment is a clearly measurable 45.
    effect.param->mSegment = 4;
    Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
    const Vx::tEftRing::VIEW_T view;
    std::vector<Vx::Vec4> rows;
    for (int i = 0; i < 4; ++i) {
        frame();
        rows.push_back(ring->ringMatrix(view).r0);
        // The ring's axis (row 1 of a flat ring) stays.
        EXPECT_NEAR(ring->ringMatrix(view).r1.y, 1.0f, 1e-5f);
    }
    // Relies on both rows having unit length. The clamp is needed because rounding can lift the
    // dot product of two equal rows just above 1, where acos gives NaN. The result has no sign, so
    // it does not tell which way the ring turned.
    auto angle = [](const Vx::Vec4& a, const Vx::Vec4& b) {
        return std::acos(std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f)) * 180.0f / kPi;
    };
    EXPECT_NEAR(angle(rows[0], rows[1]), 45.0f, 1e-2f);
    EXPECT_NEAR(angle(rows[1], rows[2]), 45.0f, 1e-2f);
    // Even updates are not turned: the odd ones agree.
    EXPECT_NEAR(rows[0].x, rows[2].x, 1e-5f);
    EXPECT_NEAR(rows[0].z, rows[2].z, 1e-5f);
}

TEST_F(EffectRings, TheUvFlowWipesTheBaseTextureInAndOut) {
    RingEffect effect;
    effect.param->mFlag = Vx::EFT_RING_F_UV_FLOW;
    effect.param->mTexBase.mHash = 0x1234;
    Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
    ASSERT_EQ(Vx::tEftRing::shaderEntry(*effect.param), 4);
    // A quarter of the 60 frames: the u step is 1 / (0.5 x 32) and u stops at 1.
    frames(15);
    // 15 updates of 60. Unlike the widths, the progress already counts the update just made.
    ASSERT_NEAR(ring->uvFlowProgress(), 0.25f, 1e-5f);
    std::vector<VTX_RING_TEX_T> v = verticesOf<VTX_RING_TEX_T>(*ring, 4);
    const struct {
        int column;
        float u;
    } before[] = {{0, 0.0f}, {8, 0.5f}, {16, 1.0f}, {20, 1.0f}, {32, 1.0f}};
    // The step is 1 / 16, so column 8 reaches 0.5 and column 16 reaches 1; the columns after it
    // stay at 1.
    for (const auto& c : before) EXPECT_NEAR(v[3 * c.column].mUv[0], c.u, 1e-4f) << c.column;
    // Three quarters: the first columns hold back, the others step by 1 / (0.5 x 32), the last
    // is at 1.
    frames(30);
    ASSERT_NEAR(ring->uvFlowProgress(), 0.75f, 1e-5f);
    v = verticesOf<VTX_RING_TEX_T>(*ring, 4);
    const struct {
        int column;
        float u;
    } after[] = {{0, 0.0f}, {10, 0.0f}, {16, 0.0f}, {17, 0.0625f}, {24, 0.5f}, {31, 0.9375f}, {32, 1.0f}};
    // Columns up to 16 are held at 0 and the ramp starts there: column 24 is 8 steps on, 8 / 16 =
    // 0.5, and column 31 is 15 steps on, 0.9375.
    for (const auto& c : after) EXPECT_NEAR(v[3 * c.column].mUv[0], c.u, 1e-4f) << c.column;
    // The rows' v: outer at the scroll, centre half the size down, inner the whole size.
    EXPECT_FLOAT_EQ(v[1].mUv[1], 0.0f);
    EXPECT_FLOAT_EQ(v[0].mUv[1], 0.5f);
    EXPECT_FLOAT_EQ(v[2].mUv[1], 1.0f);
}

TEST_F(EffectRings, CoordinatesAlongTheRingAndPolarCoordinates) {
    RingEffect effect;
    effect.param->mTexBase.mHash = 0x1234;
    effect.param->mTexMask.mHash = 0x99;
    effect.param->mTexBase.mSize[0] = 2.0f;
    Vx::tEftRing* ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
    frames(31);
    ASSERT_EQ(Vx::tEftRing::shaderEntry(*effect.param), 6);
    std::vector<VTX_RING_TEX3_T> v = verticesOf<VTX_RING_TEX3_T>(*ring, 6);
    // u grows by 8 / 32 x the block's size per column.
    EXPECT_FLOAT_EQ(v[3 * 4].mUv[0][0], 2.0f);
    // Set 0 belongs to the base texture and set 1 to the mask. Column 4 gives 4 x 8 / 32 = 1,
    // which the base doubles through its size of 2 and the mask leaves as it is.
    EXPECT_FLOAT_EQ(v[3 * 4].mUv[1][0], 1.0f);
    mEffect->killAll();
    frame();

    effect.param->mFlag = Vx::EFT_RING_F_POLAR;
    effect.param->mTexMask.mHash = 0;
    ring = ringOf(mEffect->spawn(&effect.chain, kOrigin));
    // 31 updates again, so the widths are those of time 30: outer 150, inner 125.
    frames(31);
    // The polar flag by itself asks for the three-coordinate layout; the mask has just been taken
    // away.
    ASSERT_EQ(Vx::tEftRing::shaderEntry(*effect.param), 6);
    v = verticesOf<VTX_RING_TEX3_T>(*ring, 6);
    // Column 8 lies at 90 degrees: (r x 0.01 x size x sin, r x 0.01 x size x cos) of each row's width.
    const VTX_RING_TEX3_T& outer = v[3 * 8 + 1];
    EXPECT_NEAR(outer.mUv[0][0], 150.0f * 0.01f * 2.0f, 1e-4f);
    EXPECT_NEAR(outer.mUv[0][1], 0.0f, 1e-4f);
    EXPECT_NEAR(outer.mUv[1][0], 1.5f, 1e-4f);
    const VTX_RING_TEX3_T& inner = v[3 * 0 + 2];
    EXPECT_NEAR(inner.mUv[2][0], 0.0f, 1e-4f);
    // Column 0 is at angle 0, where sin is 0 and cos is 1, leaving 125 x 0.01 = 1.25 in the second
    // coordinate.
    EXPECT_NEAR(inner.mUv[2][1], 1.25f, 1e-4f);
}

TEST_F(EffectRings, ShaderEntriesByFlagsAndTextures) {
    const struct {
        uint32_t flags;
        uint32_t base, mask, flow;
        // The standing flag adds 1 to the entry its other settings choose. Base values 1 and 2
        // lead to 8 and 9 instead of the textured 4 and 5, and value 2 keeps entry 8 even with the
        // distortion flag.
        int32_t entry;
    } cases[] = {
        {0, 0, 0, 0, 2},
        {Vx::EFT_RING_F_STANDING, 0, 0, 0, 3},
        {0, 0x1234, 0, 0, 4},
        {Vx::EFT_RING_F_STANDING, 0x1234, 0, 0, 5},
        {0, 0x1234, 0x55, 0, 6},
        {0, 0, 0, 0x55, 6},
        {Vx::EFT_RING_F_POLAR, 0, 0, 0, 6},
        {Vx::EFT_RING_F_POLAR | Vx::EFT_RING_F_STANDING, 0x1234, 0, 0, 7},
        {0, 1, 0, 0, 8},
        {Vx::EFT_RING_F_STANDING, 2, 0, 0, 9},
        {Vx::EFT_RING_F_DISTORTION, 2, 0, 0, 8},
        {Vx::EFT_RING_F_DISTORTION, 0x1234, 0, 0, 10},
        {Vx::EFT_RING_F_DISTORTION | Vx::EFT_RING_F_STANDING, 0x1234, 0, 0, 11},
    };
    for (const auto& c : cases) {
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_RING);
        auto& p = static_cast<Vx::EFT_RING_T&>(*record);
        p.mFlag = c.flags;
        p.mTexBase.mHash = c.base;
        p.mTexMask.mHash = c.mask;
        p.mTexFlow.mHash = c.flow;
        EXPECT_EQ(Vx::tEftRing::shaderEntry(p), c.entry) << c.flags << " " << c.base << " " << c.mask;
        // Position and angle (16 bytes) plus colour (4) make 20. One coordinate pair adds 8 for
        // 28, three pairs add 24 for 44.
        EXPECT_EQ(Vx::tEftRing::vertexStride(c.entry), c.entry >= 8 && c.entry <= 9   ? 20u
                                                       : c.entry <= 3                 ? 20u
                                                       : c.entry == 6 || c.entry == 7 ? 44u
                                                                                      : 28u);
    }
}

TEST_F(EffectRings, TheConstantBufferRegisterByRegister) {
    RingEffect effect;
    Vx::EFT_RING_T& p = *effect.param;
    p.mFlag = Vx::EFT_RING_F_DISTORTION;
    p.mTexBase.mHash = 0x1234;
    p.mTexBase.mRot = 90;
    p.mTexFlow.mRot = 180;
    p.mTexBase.mFBScale[0] = 0.5f;
    p.mTexBase.mDistortion = 3.0f;
    p.mTexFlow.mDistortion = 0.25f;
    p.mTexMask.mMaskFade = 51;
    p.mVShakeFreq = 4;
    setEase(p.mVShakeAmp, 6.0f, 6.0f);
    setEase(p.mForward, 2.0f, 2.0f);
    p.mIntensity[0] = 0.5f;
    p.mContrast = 2.0f;
    Vx::cEftGroup* group = mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(10.0f, 20.0f, 30.0f), Vx::Vec3()));
    group->mHeader.mIntensity[0] = 3.0f;
    Vx::tEftRing* ring = ringOf(group);
    frames(3);
    const int32_t entry = Vx::tEftRing::shaderEntry(p);
    ASSERT_EQ(entry, 10);
    Vx::tEftRing::VIEW_T view;
    view.mViewDir = Vx::Vec3(0.0f, -1.0f, 0.0f);
    view.mRenderWidth = 640.0f;
    view.mRenderHeight = 360.0f;
    // Filled twice on purpose: the second call below has to overwrite what the first one left.
    Vx::cbRing cb;
    ring->fillConstants(cb, entry, view);
    EXPECT_FLOAT_EQ(cb.mViewProj[0][0], 1.0f);
    EXPECT_FLOAT_EQ(cb.mViewProj[3][3], 1.0f);
    // The ring's position moved along its axis by 2 a frame for three frames.
    EXPECT_FLOAT_EQ(cb.mRing[3][0], 10.0f);
    // The spawn height 20 plus 3 updates x 2. Translation sits in the matrix's fourth row.
    EXPECT_FLOAT_EQ(cb.mRing[3][1], 26.0f);
    EXPECT_FLOAT_EQ(cb.mRing[3][2], 30.0f);
    EXPECT_FLOAT_EQ(cb.mRing[3][3], 1.0f);
    // The record holds texture turns in degrees and the buffer holds radians. Index 0 is the base
    // texture's, index 2 the flow texture's.
    EXPECT_NEAR(cb.mRot[0], kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(cb.mRot[2], kPi, 1e-5f);
    EXPECT_FLOAT_EQ(cb.mRot[3], 6.0f);
    EXPECT_FLOAT_EQ(cb.mShake[0], 4.0f);
    EXPECT_NEAR(cb.mShake[1], ring->getShakePhase() * kPi / 180.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cb.mShake[3], 0.1f);
    // The ring's intensity times the group's, 0.5 x 3. The fourth component carries the contrast.
    EXPECT_FLOAT_EQ(cb.mColor[0], 1.5f);
    EXPECT_FLOAT_EQ(cb.mColor[1], 1.0f);
    EXPECT_FLOAT_EQ(cb.mColor[3], 2.0f);
    EXPECT_FLOAT_EQ(cb.mRenderSize[0], 640.0f);
    EXPECT_FLOAT_EQ(cb.mRenderSize[3], 360.0f);
    EXPECT_FLOAT_EQ(cb.mScreen[2], 0.5f);
    EXPECT_FLOAT_EQ(cb.mDistortion[0], 3.0f);
    EXPECT_FLOAT_EQ(cb.mDistortion[1], 3.0f);
    EXPECT_FLOAT_EQ(cb.mDistortion[2], 0.25f);
    EXPECT_FLOAT_EQ(cb.mViewDir[1], -1.0f);
    // Untextured entries leave the screen registers empty; bit 7 keeps the group's intensity out.
    p.mEftF = Vx::EFT_F_NO_GROUP_INTENSITY;
    // The flag was set on the record after the spawn and still takes effect, so the ring reads the
    // live record when it fills the buffer.
    ring->fillConstants(cb, 2, view);
    // Still 640 from the call with entry 10 unless fillConstants clears it for entry 2.
    EXPECT_FLOAT_EQ(cb.mRenderSize[0], 0.0f);
    EXPECT_FLOAT_EQ(cb.mViewDir[1], 0.0f);
    EXPECT_FLOAT_EQ(cb.mColor[0], 0.5f);
}

TEST_F(EffectRings, HueShiftAndPhaseRateColourTheRows) {
    RingEffect effect;
    // The bytes run alpha, red, green, blue from the top. Start and end are the same, so the
    // colour does not drift while the ring fades in.
    effect.param->mRgbaC[0] = effect.param->mRgbaC[1] = 0xFFFF0000u;  // red
    Vx::cEftGroup* group = mEffect->spawn(&effect.chain, kOrigin);
    group->mHeader.mHueOfs = 85;  // a third of a turn: red to green
    Vx::tEftRing* ring = ringOf(group);
    frames(10);
    // Half way through the 20-frame fade-in.
    EXPECT_NEAR(ring->getPhaseRate(), 0.5f, 1e-5f);
    // Rows count from the centre here, as in the vertices, whereas row 0 of getRows() is the inner
    // one.
    const Vx::Color centre = ring->rowColor(0);
    EXPECT_LT(centre.r(), 20);
    EXPECT_GT(centre.g(), 230);
    // Full alpha 255 x phase rate 0.5 = 127.5, so either way of rounding passes.
    EXPECT_NEAR(centre.a(), 127, 1);
}

TEST_F(EffectRings, JsonKeysOfTheRecord) {
    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"RING","mWidthI":"10","mSegment":"12","mFlag":"0x101",)"
        R"("mRoll":"1,2,3,4,5,6,1,50","mRgbaC":"0x80112233","mFillDeg":"-90","mCrack":"3",)"
        R"("mCenterRate":"0.75","mVShakeFreq":"5","mVShakeSpd":"1.5","mUvFlowCurve":"2","mUvFlowPower":"7"}],)"
        R"("Textures":[]})";
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    // Fatal on failure, because the cast below reads record 0 as a ring.
    ASSERT_EQ(chain.getRecords().size(), 1u);
    const auto& p = static_cast<const Vx::EFT_RING_T&>(*chain.getRecords()[0]);
    // A descriptor of one value repeats it: start, end, curve kind and parameter 10.
    EXPECT_FLOAT_EQ(p.mWidthI.mStart, 10.0f);
    EXPECT_FLOAT_EQ(p.mWidthI.mEnd, 10.0f);
    EXPECT_EQ(p.mWidthI.mMode, 10);
    EXPECT_EQ(p.mWidthI.mKind, 10);
    EXPECT_FLOAT_EQ(p.mWidthO.mStart, 100.0f);  // untouched keys keep their defaults
    EXPECT_EQ(p.mSegment, 12);
    EXPECT_EQ(p.mFlag, 0x101u);
    // The descriptor lists three start values, three end values and then two curve values, so 6 is
    // the end's z and the closing 50 is mKind.
    EXPECT_FLOAT_EQ(p.mRoll.mEnd[2], 6.0f);
    EXPECT_EQ(p.mRoll.mKind, 50);
    EXPECT_EQ(p.mRgbaC[0], 0x80112233u);
    EXPECT_EQ(p.mRgbaC[1], 0x80112233u);
    EXPECT_EQ(p.mFillDeg, -90);
    EXPECT_EQ(p.mCrack, 3);
    EXPECT_FLOAT_EQ(p.mCenterRate, 0.75f);
    EXPECT_EQ(p.mVShakeFreq, 5);
    EXPECT_FLOAT_EQ(p.mVShakeSpd, 1.5f);
    EXPECT_EQ(p.mUvFlowCurve, 2);
    EXPECT_EQ(p.mUvFlowPower, 7);
}

}  // namespace
