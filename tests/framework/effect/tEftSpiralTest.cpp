/*
 * Checks the spiral trail effect from its parameter record through to the vertices and indices it
 * writes. Two tests need no running effect: one pins the record's byte offsets, defaults and JSON
 * keys, the other the sizes and wrap-around of the point ring. The rest follow one path: shape a
 * record, spawn it through the fixture, step frames, then read the live trails or let the element
 * fill buffers sized by its own budgets. Point 0 is the newest of a trail, and a point becomes
 * three ribbon vertices or one line vertex. Loops that spawn per case kill the group and step two
 * more frames before the next case.
 */
#include "effect/tEftSpiral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "EftTrailTestSupport.h"

namespace {

using Vx::cEftSpiralPrim;
using Vx::EFT_SPIRAL_T;
using Vx::tEftSpiral;
using Vx::nEftTrail::VIEW_T;
using Vx::nEftTrail::VTX_DIST_T;
using Vx::nEftTrail::VTX_PC_T;
using Vx::nEftTrail::VTX_PCT_T;
using yoha::test::offsetIn;
using yoha::test::TrailKindEffect;
using yoha::test::vecNear;

using SpiralEffect = TrailKindEffect<EFT_SPIRAL_T, tEftSpiral>;
using SpiralTrails = yoha::test::TrailKindFixture;

// Radians in one degree: records hold roll in degrees, while the angles read back from trails and
// instances are in radians.
constexpr float kDeg = 0.017453292f;

// A trail of eight points that lives 100 frames, one at a time.
void setTrail(EFT_SPIRAL_T& p, uint8_t points = 8) {
    p.mPrimNum = 1;
    p.mLocus[0] = p.mLocus[1] = points;
    p.mFadeIn = 0;
    p.mLife = 100;
    p.mFadeOut = 0;
    // An interval of 200 frames outlasts the life of 100, so no second emission joins the trail
    // during the few frames a test runs.
    p.mGenInt[0] = p.mGenInt[1] = 200;
}

// Taking a reference to an array of exactly three floats makes a plain pointer or an array of
// another length fail to compile.
Vx::Vec3 posOf(const float (&p)[3]) {
    return {p[0], p[1], p[2]};
}

TEST(SpiralRecord, FieldsDefaultsAndKeys) {
    // Serves only as an object to measure field addresses in; the defaults are checked on a record
    // from createEftParam further down.
    const EFT_SPIRAL_T r{};
    const struct {
        size_t offset;
        size_t expected;
    } fields[] = {
        {offsetIn(r, r.mFlag), 248},      {offsetIn(r, r.mRotBase), 252}, {offsetIn(r, r.mRotRand), 258},
        {offsetIn(r, r.mLocus), 261},     {offsetIn(r, r.mSegment), 263}, {offsetIn(r, r.mWidthType), 264},
        {offsetIn(r, r.mMove), 268},      {offsetIn(r, r.mRadius), 276},  {offsetIn(r, r.mCentri), 288},
        {offsetIn(r, r.mRollStart), 292}, {offsetIn(r, r.mRollAdd), 294}, {offsetIn(r, r.mRollSpeed), 296},
        {offsetIn(r, r.mWidthS), 304},    {offsetIn(r, r.mWidthE), 316},  {offsetIn(r, r.mRgbaC), 328},
        {offsetIn(r, r.mRgba), 336},
    };
    for (const auto& f : fields) EXPECT_EQ(f.offset, f.expected);
    // The size registered for the kind must follow the struct, so a field added to the struct
    // shows up here as well as in the offsets.
    EXPECT_EQ(Vx::eftParamSize(Vx::EFT_KIND_SPIRAL), sizeof(EFT_SPIRAL_T));

    // `made` owns the record and `d` only refers into it, so the pointer has to outlive the checks
    // below.
    Vx::EftParamPtr made = Vx::createEftParam(Vx::EFT_KIND_SPIRAL);
    const auto& d = static_cast<const EFT_SPIRAL_T&>(*made);
    EXPECT_EQ(d.mPrimNum, 7);
    EXPECT_EQ(d.mGenInt[0], 10);
    EXPECT_EQ(d.mRotRand[2], 180);
    EXPECT_EQ(d.mLocus[0], 16);
    EXPECT_EQ(d.mLocus[1], 1);
    EXPECT_EQ(d.mSegment, 1);
    EXPECT_FLOAT_EQ(d.mRadius.mEnd, 200.0f);
    EXPECT_EQ(d.mRadius.mKind, 95);
    EXPECT_FLOAT_EQ(d.mRollSpeed[0], 8.0f);
    EXPECT_FLOAT_EQ(d.mWidthE.mStart, 15.0f);
    EXPECT_EQ(d.mRgbaC[1], 0x00FFFFFFu);

    // Values are given as strings, some with fewer parts than the field holds: "5" for three
    // rotations, "7" for a width range, one colour for two. These drive the checks on filling up
    // missing values.
    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"SPIRAL","mFlag":"0x16D","mRotBase":"10,-20","mRotRand":"5",)"
        R"("mLocus":"12,24","mSegment":"3","mWidthType":"4","mMove":"1,2","mRadius":"5,6,3,40","mCentri":"0.5",)"
        R"("mRollStart":"-90","mRollAdd":"45","mRollSpeed":"2,4","mWidthS":"1,2,4,10","mWidthE":"7",)"
        R"("mRgbaC":"0x11223344,0x55667788","mRgba":"0x01020304"}],"Textures":[]})";
    Vx::cEftResChain chain;
    // A failed load has to stop the test here, because the record read next exists only after a
    // successful one.
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    const auto& p = static_cast<const EFT_SPIRAL_T&>(*chain.getRecords().at(0));
    EXPECT_EQ(p.mFlag, 0x16Du);
    // Missing trailing values repeat the last one given.
    EXPECT_EQ(p.mRotBase[1], -20);
    EXPECT_EQ(p.mRotBase[2], -20);
    EXPECT_EQ(p.mRotRand[0], 5);
    EXPECT_EQ(p.mRotRand[2], 5);
    EXPECT_EQ(p.mLocus[1], 24);
    EXPECT_EQ(p.mSegment, 3);
    EXPECT_EQ(p.mWidthType, 4);
    EXPECT_FLOAT_EQ(p.mMove[1], 2.0f);
    // The four parts of "5,6,3,40" land in start, end, mode and kind in that order, the same order
    // the brace initialisers in the later tests rely on.
    EXPECT_FLOAT_EQ(p.mRadius.mEnd, 6.0f);
    EXPECT_EQ(p.mRadius.mMode, 3);
    EXPECT_EQ(p.mRadius.mKind, 40);
    EXPECT_FLOAT_EQ(p.mCentri, 0.5f);
    EXPECT_EQ(p.mRollStart, -90);
    EXPECT_EQ(p.mRollAdd, 45);
    EXPECT_FLOAT_EQ(p.mRollSpeed[1], 4.0f);
    EXPECT_FLOAT_EQ(p.mWidthS.mEnd, 2.0f);
    EXPECT_FLOAT_EQ(p.mWidthE.mStart, 7.0f);
    EXPECT_EQ(p.mRgbaC[1], 0x55667788u);
    EXPECT_EQ(p.mRgba[1], 0x01020304u);
}

// A count already a power of two is kept (16 gives 16), one more doubles it (17 gives 32), and 0
// still gets one slot. 40000 would need 65536 but is held at 32768, so the capacity can be smaller
// than the count asked for.
TEST(SpiralRing, CapacityIsTheNextPowerOfTwo) {
    const struct {
        uint32_t count, capacity;
    } cases[] = {{0, 1}, {1, 1}, {3, 4}, {16, 16}, {17, 32}, {255, 256}, {40000, 32768}};
    for (const auto& c : cases)
        EXPECT_EQ(Vx::nEftTrail::cTrailRing::capacityFor(c.count), c.capacity) << c.count;
    Vx::nEftTrail::cTrailRing ring;
    // Three points give four slots. Stepping back once from slot 0 wraps the head to slot 3, so
    // the first point moves to index 1: (3 + 1) mod 4 = 0. Index 4 goes right round to the head,
    // (3 + 4) mod 4 = 3, and finds the new point.
    ring.make(3);
    ring.at(0) = Vx::Vec3(1.0f, 0.0f, 0.0f);
    ring.stepBack();
    ring.at(0) = Vx::Vec3(2.0f, 0.0f, 0.0f);
    EXPECT_EQ(ring.head(), 3u);
    EXPECT_EQ(ring.at(1).x, 1.0f);
    EXPECT_EQ(ring.at(4).x, 2.0f);
}

TEST_F(SpiralTrails, ATrailAdvancesOnePointAFrameAroundItsAxis) {
    SpiralEffect effect(Vx::EFT_KIND_SPIRAL);
    EFT_SPIRAL_T& p = *effect.record;
    setTrail(p);
    p.mMove[0] = p.mMove[1] = 10.0f;
    p.mRadius = {20.0f, 20.0f, 0, 95};
    p.mRollSpeed[0] = p.mRollSpeed[1] = 90.0f;
    // The default record has 180 in mRotRand[2]; left in place, a random turn would make the exact
    // positions below unpredictable.
    p.mRotRand[0] = p.mRotRand[2] = 0;
    tEftSpiral* spiral = effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 500.0f), Vx::Vec3()));
    ASSERT_NE(spiral, nullptr);
    EXPECT_EQ(spiral->getKind(), 5);
    // Eight points with three vertices each make 24, and the seven segments between them take
    // twelve indices each, 84 in all.
    EXPECT_EQ(spiral->getRibbonVertexBudget(), 24u);
    EXPECT_EQ(spiral->getRibbonIndexBudget(), 84u);
    frames(5);
    auto trails = yoha::test::livePrims<cEftSpiralPrim>(*spiral);
    ASSERT_EQ(trails.size(), 1u);
    const cEftSpiralPrim& t = *trails[0];
    // Newest first: a quarter turn and 10 along z per frame; the oldest points still wait at
    // the first position.
    EXPECT_TRUE(vecNear(t.worldPoint(0), Vx::Vec3(0.0f, 20.0f, 550.0f)));
    EXPECT_TRUE(vecNear(t.worldPoint(1), Vx::Vec3(-20.0f, 0.0f, 540.0f)));
    EXPECT_TRUE(vecNear(t.worldPoint(2), Vx::Vec3(0.0f, -20.0f, 530.0f)));
    EXPECT_TRUE(vecNear(t.worldPoint(3), Vx::Vec3(20.0f, 0.0f, 520.0f)));
    EXPECT_TRUE(vecNear(t.worldPoint(4), Vx::Vec3(0.0f, 20.0f, 510.0f)));
    EXPECT_TRUE(vecNear(t.worldPoint(5), Vx::Vec3(0.0f, 20.0f, 510.0f)));
    EXPECT_TRUE(vecNear(t.worldPoint(7), Vx::Vec3(0.0f, 20.0f, 510.0f)));
    // Five frames placed five distinct points, z 510 to 550, and so four segments between them.
    // The three waiting points add nothing to the length.
    EXPECT_FLOAT_EQ(t.visibleLength(), 4.0f);

    // Three vertices per point: the centre and the two sides around it.
    std::vector<VTX_PC_T> v(spiral->getRibbonVertexBudget());
    EXPECT_EQ(spiral->writeRibbonVertices(v.data(), tEftSpiral::VERTEX_PLAIN, VIEW_T()), 24u);
    for (uint32_t j = 0; j < 8; ++j) {
        EXPECT_TRUE(vecNear(posOf(v[3 * j].mPos), t.worldPoint(j))) << j;
        // Testing the midpoint proves the sides lie opposite each other at equal distance from the
        // centre, without fixing the width or the direction they face.
        const Vx::Vec3 mid = (posOf(v[3 * j + 1].mPos) + posOf(v[3 * j + 2].mPos)) * 0.5f;
        EXPECT_TRUE(vecNear(mid, t.worldPoint(j))) << j;
    }
    // Twelve indices per segment in the ribbon's pattern.
    std::vector<uint16_t> indices(spiral->getRibbonIndexBudget());
    EXPECT_EQ(spiral->writeIndices(indices.data(), false, false), 84u);
    // With centre 0 and sides 1 and 2, the first two triangles cover the strip from side 1 to the
    // centre and the next two the strip from the centre to side 2. The second segment repeats them
    // with 3 added.
    EXPECT_EQ(
        std::vector<uint16_t>(indices.begin(), indices.begin() + 24),
        (std::vector<uint16_t>{1, 4, 0, 4, 3, 0, 0, 3, 2, 3, 5, 2, 4, 7, 3, 7, 6, 3, 3, 6, 5, 6, 8, 5}));
    // The seventh segment starts at vertex 6 x 3 = 18, and the pattern ends on 2, hence 18 + 2 =
    // 20.
    EXPECT_EQ(indices[83], 20);
}

TEST_F(SpiralTrails, SegmentZeroAddsNoPoint) {
    SpiralEffect effect(Vx::EFT_KIND_SPIRAL);
    setTrail(*effect.record);
    effect.record->mSegment = 0;
    // Movement is set on purpose: with 10 units a frame a growing trail would leave the spawn
    // position, so finding all eight points there shows that none was added.
    effect.record->mMove[0] = effect.record->mMove[1] = 10.0f;
    tEftSpiral* spiral = effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(5.0f, 6.0f, 7.0f), Vx::Vec3()));
    frames(6);
    const auto trails = yoha::test::livePrims<cEftSpiralPrim>(*spiral);
    ASSERT_EQ(trails.size(), 1u);
    for (uint32_t j = 0; j < 8; ++j)
        EXPECT_TRUE(vecNear(trails[0]->worldPoint(j), Vx::Vec3(5.0f, 6.0f, 7.0f))) << j;
}

TEST_F(SpiralTrails, EmissionsRollOnOrStartAtRandom) {
    for (const bool random : {false, true}) {
        SpiralEffect effect(Vx::EFT_KIND_SPIRAL);
        EFT_SPIRAL_T& p = *effect.record;
        setTrail(p);
        p.mPrimNum = 4;
        p.mGenNum = 3;
        p.mRollStart = 10;
        p.mRollAdd = 30;
        // With no turning, the angle read after one frame is the one the emission gave.
        p.mRollSpeed[0] = p.mRollSpeed[1] = 0.0f;
        if (random) p.mFlag = Vx::EFT_SPIRAL_F_RANDOM_ROLL;
        tEftSpiral* spiral = effect.spawn(*mEffect);
        frame();
        const auto trails = yoha::test::livePrims<cEftSpiralPrim>(*spiral);
        ASSERT_EQ(trails.size(), 3u);
        if (!random) {
            for (size_t i = 0; i < 3; ++i) {
                // The step is added before a trail takes its angle, so the first gets 10 + 30 = 40
                // degrees, then 70 and 100. The instance keeps the last value, 100, as the base
                // for a later emission.
                EXPECT_NEAR(trails[i]->mAngle, (10.0f + 30.0f * static_cast<float>(i + 1)) * kDeg, 1e-5f)
                    << i;
            }
            EXPECT_NEAR(static_cast<Vx::cEftSpiralIns*>(spiral->getInstances().at(0))->mRoll, 100.0f * kDeg,
                        1e-5f);
        } else {
            for (const cEftSpiralPrim* t : trails) {
                // Random angles span half a turn either way; the limit sits just above pi to
                // absorb rounding.
                EXPECT_LE(std::fabs(t->mAngle), 3.1416f);
            }
            EXPECT_NE(trails[0]->mAngle, trails[1]->mAngle);
        }
        effect.group->kill();
        frames(2);
    }
}

TEST_F(SpiralTrails, AJumpBeyondTheResetDistanceCollapsesTheTrail) {
    // The limit of 50 lies between the two moves tried, 40 and 60 a frame, so only the second
    // exceeds it.
    mEffect->mTrailResetDistance = 50.0f;
    const struct {
        float move;
        bool collapsed;
    } cases[] = {{40.0f, false}, {60.0f, true}};
    for (const auto& c : cases) {
        SpiralEffect effect(Vx::EFT_KIND_SPIRAL);
        setTrail(*effect.record);
        // Without a radius the trail runs straight, and the gap between neighbouring points equals
        // the move itself.
        effect.record->mRadius = {0.0f, 0.0f, 0, 95};
        effect.record->mMove[0] = effect.record->mMove[1] = c.move;
        tEftSpiral* spiral = effect.spawn(*mEffect);
        frames(4);
        const cEftSpiralPrim& t = *yoha::test::livePrims<cEftSpiralPrim>(*spiral).at(0);
        const float gap = Vx::Vec3::distance(t.worldPoint(0), t.worldPoint(1));
        EXPECT_NEAR(gap, c.collapsed ? 0.0f : c.move, 1e-3f) << c.move;
        effect.group->kill();
        frames(2);
    }
}

TEST_F(SpiralTrails, ZeroEndWidthsDrawOnlyLinesAndBitTwoAddsThem) {
    const struct {
        float widthEnd;
        uint32_t flags;
        bool lines, ribbons;
    } cases[] = {
        {0.0f, 0, true, false}, {15.0f, 0, false, true}, {15.0f, Vx::EFT_SPIRAL_F_LINES, true, true}};
    for (const auto& c : cases) {
        SpiralEffect effect(Vx::EFT_KIND_SPIRAL);
        setTrail(*effect.record, 4);
        effect.record->mWidthE = {c.widthEnd, c.widthEnd, 0, 95};
        effect.record->mFlag = c.flags;
        tEftSpiral* spiral = effect.spawn(*mEffect);
        EXPECT_EQ(spiral->drawsLines(), c.lines);
        EXPECT_EQ(spiral->drawsRibbons(), c.ribbons);
        frames(2);
        // The line writers run in each case, even where drawsLines() is false: what they write
        // depends on the four points, not on whether lines are wanted.
        std::vector<VTX_PC_T> v(spiral->getLineVertexBudget());
        EXPECT_EQ(spiral->writeLineVertices(v.data()), 4u);
        std::vector<uint32_t> indices(spiral->getLineIndexBudget());
        // Two true arguments with a 32-bit buffer yield line pairs, where the ribbon check passes
        // false twice with a 16-bit one. Three segments at two indices each give 6.
        EXPECT_EQ(spiral->writeIndices(indices.data(), true, true), 6u);
        EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 1, 2, 2, 3}));
        effect.group->kill();
        frames(2);
    }
}

TEST_F(SpiralTrails, FixedWidthTypesKeepAWorldAxisWhateverTheFrame) {
    const struct {
        uint8_t type;
        Vx::Vec3 side;
    } cases[] = {{1, {5.0f, 0.0f, 0.0f}}, {2, {0.0f, 5.0f, 0.0f}}, {3, {0.0f, 0.0f, 5.0f}}};
    for (const auto& c : cases) {
        SpiralEffect effect(Vx::EFT_KIND_SPIRAL);
        EFT_SPIRAL_T& p = *effect.record;
        setTrail(p);
        p.mWidthType = c.type;
        // The value is the distance from the centre to one side, not the full width, so 5 shows up
        // unhalved in the difference below.
        p.mWidthS = p.mWidthE = {5.0f, 5.0f, 0, 95};
        p.mMove[0] = p.mMove[1] = 3.0f;
        // The tilted spawn frame is the point of the check: sides built from that frame instead of
        // the world axes would not match c.side.
        tEftSpiral* spiral =
            effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3(30.0f, 45.0f, 0.0f)));
        frames(3);
        std::vector<VTX_PC_T> v(spiral->getRibbonVertexBudget());
        spiral->writeRibbonVertices(v.data(), tEftSpiral::VERTEX_PLAIN, VIEW_T());
        for (uint32_t j = 0; j < 8; ++j) {
            EXPECT_TRUE(vecNear(posOf(v[3 * j + 1].mPos) - posOf(v[3 * j].mPos), c.side))
                << int(c.type) << "/" << j;
        }
        effect.group->kill();
        frames(2);
    }
}

TEST_F(SpiralTrails, FlagBitsShapeWidthAlphaAndCoordinates) {
    // Four frames grown: visible length 3 of 8 points, so x = j / 3 up to 1.
    const struct {
        uint32_t flags;
        const char* what;
    } cases[] = {{0, "plain"},
                 {Vx::EFT_SPIRAL_F_WIDTH_BACK, "width there and back"},
                 {Vx::EFT_SPIRAL_F_CLEAR_HEAD, "clear head"},
                 {Vx::EFT_SPIRAL_F_EVEN_U, "even u"},
                 {Vx::EFT_SPIRAL_F_WIDE_V, "v by width"}};
    for (const auto& c : cases) {
        SpiralEffect effect(Vx::EFT_KIND_SPIRAL);
        EFT_SPIRAL_T& p = *effect.record;
        setTrail(p);
        p.mFlag = c.flags;
        // Type 1 lays the sides along world x, which lets width() below read one coordinate alone.
        p.mWidthType = 1;
        p.mWidthS = {2.0f, 2.0f, 0, 95};
        p.mWidthE = {8.0f, 8.0f, 0, 95};
        p.mRadius = {0.0f, 0.0f, 0, 95};
        p.mMove[0] = p.mMove[1] = 50.0f;
        p.mRgbaC[0] = p.mRgbaC[1] = 0xFFFFFFFFu;
        p.mTexBase.mHash = 20;
        p.mTexBase.mSize[0] = 2.0f;
        p.mTexBase.mSize[1] = 4.0f;
        tEftSpiral* spiral = effect.spawn(*mEffect);
        frames(4);
        std::vector<VTX_PCT_T> v(spiral->getRibbonVertexBudget());
        spiral->writeRibbonVertices(v.data(), tEftSpiral::VERTEX_TEX, VIEW_T());
        auto width = [&v](uint32_t j) { return v[3 * j + 1].mPos[0] - v[3 * j].mPos[0]; };
        const bool back = (c.flags & Vx::EFT_SPIRAL_F_WIDTH_BACK) != 0;
        EXPECT_NEAR(width(0), 2.0f, 1e-4f) << c.what;
        EXPECT_NEAR(width(3), back ? 2.0f : 8.0f, 1e-4f) << c.what;
        // At point 1, x is 1/3, so the plain width is 2 + 6 / 3 = 4. There and back, the blend
        // rises to 1 at the middle and falls again; it stands at 2/3 here, giving 2 + 6 x 2/3 = 6,
        // and returns to 2 at point 3.
        EXPECT_NEAR(width(1), back ? 6.0f : 4.0f, 1e-4f) << c.what;
        const bool clear = (c.flags & Vx::EFT_SPIRAL_F_CLEAR_HEAD) != 0;
        // Only the newest point goes clear; the next one is already fully opaque.
        EXPECT_EQ(v[0].mColor[3], clear ? 0 : 255) << c.what;
        EXPECT_EQ(v[3].mColor[3], 255) << c.what;
        // u: 50 units a point at 0.01 per unit, or 1 / min(4 frames, 8 points), times mSize x 2.
        const float du = (c.flags & Vx::EFT_SPIRAL_F_EVEN_U) != 0 ? 0.5f : 1.0f;
        EXPECT_NEAR(v[3].mUv[0] - v[0].mUv[0], du, 1e-4f) << c.what;
        EXPECT_NEAR(v[6].mUv[0] - v[3].mUv[0], du, 1e-4f) << c.what;
        // v: centre, + side, - side; with bit 6 scaled by the half-width (4 at point 1).
        const bool wide = (c.flags & Vx::EFT_SPIRAL_F_WIDE_V) != 0;
        // Plain v runs from 0 to the texture size of 4 with the centre at 2. By width, the + side
        // gets 4 x 0.01 x 4 = 0.16 and the centre half of that, 0.08.
        EXPECT_NEAR(v[3].mUv[1], wide ? 4.0f * 0.5f * 0.01f * 4.0f : 2.0f, 1e-5f) << c.what;
        EXPECT_NEAR(v[4].mUv[1], wide ? 4.0f * 0.01f * 4.0f : 4.0f, 1e-5f) << c.what;
        EXPECT_NEAR(v[5].mUv[1], 0.0f, 1e-5f) << c.what;
        effect.group->kill();
        frames(2);
    }
}

TEST_F(SpiralTrails, TheDistortionPathCarriesScreenPositionsAndSegmentEnds) {
    SpiralEffect effect(Vx::EFT_KIND_SPIRAL);
    EFT_SPIRAL_T& p = *effect.record;
    setTrail(p, 4);
    p.mFlag = Vx::EFT_SPIRAL_F_DISTORTION;
    // Radius and width are small because positions serve directly as clip coordinates here, and x
    // and y should stay within -1 to 1.
    p.mRadius = {0.2f, 0.2f, 0, 95};
    p.mRollSpeed[0] = p.mRollSpeed[1] = 30.0f;
    p.mRotRand[0] = p.mRotRand[2] = 0;
    p.mWidthS = p.mWidthE = {0.05f, 0.05f, 0, 95};
    tEftSpiral* spiral = effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 0.5f), Vx::Vec3()));
    // The flag alone does not switch distortion on; the base texture hash decides as well. The
    // hash is changed after the spawn and the answers follow at once, so the element reads the
    // live record.
    EXPECT_FALSE(spiral->isDistortion());
    p.mTexBase.mHash = 3;
    EXPECT_FALSE(spiral->usesScreenCopy());
    p.mTexBase.mHash = 4;
    EXPECT_TRUE(spiral->usesScreenCopy());
    EXPECT_EQ(spiral->ribbonKind(), tEftSpiral::VERTEX_DIST);
    frames(4);
    // Without a camera: clip coordinates onto a 1 x 1 screen.
    VIEW_T view;
    // Unequal sides tell the axes apart: half of each, 100 and 50, scales mEnds in pixels, while
    // mScreen runs from 0 to 1. Clip x = 0 gives 0.5 in one and 100 in the other.
    view.mWidth = 200.0f;
    view.mHeight = 100.0f;
    std::vector<VTX_DIST_T> v(spiral->getRibbonVertexBudget());
    ASSERT_EQ(spiral->writeRibbonVertices(v.data(), tEftSpiral::VERTEX_DIST, view), 12u);
    const cEftSpiralPrim& t = *yoha::test::livePrims<cEftSpiralPrim>(*spiral).at(0);
    for (uint32_t j = 0; j < 4; ++j) {
        for (uint32_t n = 0; n < 3; ++n) {
            const VTX_DIST_T& vertex = v[3 * j + n];
            EXPECT_NEAR(vertex.mScreen[0], (vertex.mPos[0] + 1.0f) * 0.5f, 1e-4f);
            EXPECT_NEAR(vertex.mScreen[1], (1.0f - vertex.mPos[1]) * 0.5f, 1e-4f);
            // The three vertices of a point share the ends of the segment leading to it, from j -
            // 1 to j. Point 0 has no predecessor and takes the segment from 0 to 1.
            const Vx::Vec3 a = t.worldPoint(j == 0 ? 0 : j - 1);
            const Vx::Vec3 b = t.worldPoint(j == 0 ? 1 : j);
            EXPECT_NEAR(vertex.mEnds[0], (a.x + 1.0f) * 100.0f, 1e-2f) << j;
            EXPECT_NEAR(vertex.mEnds[1], (1.0f - a.y) * 50.0f, 1e-2f) << j;
            EXPECT_NEAR(vertex.mEnds[2], (b.x + 1.0f) * 100.0f, 1e-2f) << j;
            EXPECT_NEAR(vertex.mEnds[3], (1.0f - b.y) * 50.0f, 1e-2f) << j;
        }
    }
}

}  // namespace
