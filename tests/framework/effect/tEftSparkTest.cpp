/*
 * Spawns effects of one spark record and checks the trails they leave: how sparks move, how wide
 * they are, and which vertices and indices they write. setSpark narrows the record's random ranges
 * to single values, a test then sets what it is about, spawns, steps frames and reads the live
 * sparks back. Drawing choices such as line or ribbon follow the record as it is at the call, so
 * several tests edit it after spawning. The last test holds the written data to the budgets from
 * which the buffers are sized.
 */
#include "effect/tEftSpark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "EftTrailTestSupport.h"

namespace {

using Vx::cEftSparkPrim;
using Vx::EFT_SPARK_T;
using Vx::tEftSpark;
using Vx::nEftTrail::VIEW_T;
using Vx::nEftTrail::VTX_PC_T;
using Vx::nEftTrail::VTX_PCT_T;
using yoha::test::offsetIn;
using yoha::test::TrailKindEffect;
using yoha::test::vecNear;

using SparkEffect = TrailKindEffect<EFT_SPARK_T, tEftSpark>;
using SparkTrails = yoha::test::TrailKindFixture;

// One spark of a fixed trail length that lives 100 frames.
void setSpark(EFT_SPARK_T& p, uint8_t points = 8) {
    // A single spark lets the tests take the first live one without searching.
    p.mPrimNum = 1;
    p.mGenNum = 1;
    // Equal ends leave the random choice one value. The life of 100 frames outlasts every test, so
    // no spark ends while it is being read.
    p.mLocus[0] = p.mLocus[1] = points;
    p.mLifeRange[0] = p.mLifeRange[1] = 100;
    p.mFadeOutRange[0] = p.mFadeOutRange[1] = 0;
}

TEST(SparkRecord, FieldsDefaultsAndKeys) {
    const EFT_SPARK_T r{};
    const struct {
        size_t offset;
        size_t expected;
    } fields[] = {
        {offsetIn(r, r.mFlag), 248},      {offsetIn(r, r.mFadeInRange), 252},
        {offsetIn(r, r.mLifeRange), 256}, {offsetIn(r, r.mFadeOutRange), 260},
        {offsetIn(r, r.mLocus), 264},     {offsetIn(r, r.mRadius), 268},
        {offsetIn(r, r.mDeg), 272},       {offsetIn(r, r.mSpd), 276},
        {offsetIn(r, r.mAccel), 284},     {offsetIn(r, r.mYSpd), 288},
        {offsetIn(r, r.mGravType), 292},  {offsetIn(r, r.mGrav), 296},
        {offsetIn(r, r.mWidthR), 300},    {offsetIn(r, r.mWidthT), 308},
        {offsetIn(r, r.mRgbaR), 316},     {offsetIn(r, r.mRgbaT), 324},
    };
    // A failure here means a field was added, resized or moved, since each offset depends on the
    // fields before it.
    for (const auto& f : fields) EXPECT_EQ(f.offset, f.expected);
    EXPECT_EQ(Vx::eftParamSize(Vx::EFT_KIND_SPARK), sizeof(EFT_SPARK_T));

    Vx::EftParamPtr made = Vx::createEftParam(Vx::EFT_KIND_SPARK);
    const auto& d = static_cast<const EFT_SPARK_T&>(*made);
    EXPECT_EQ(d.mPrimNum, 16);
    EXPECT_EQ(d.mGenNum, 16);
    EXPECT_EQ(d.mGenInt[1], 4);
    EXPECT_EQ(d.mLifeRange[1], 4);
    EXPECT_EQ(d.mFadeOutRange[1], 20);
    EXPECT_EQ(d.mLocus[0], 4);
    EXPECT_EQ(d.mLocus[1], 12);
    EXPECT_EQ(d.mDeg[1], 75);
    EXPECT_FLOAT_EQ(d.mSpd[0], 20.0f);
    EXPECT_FLOAT_EQ(d.mGrav, -0.1f);
    // The alpha is 0 here and 0xFF in mRgbaT, so by default a trail fades to nothing along its
    // length.
    EXPECT_EQ(d.mRgbaR[0], 0x00FF9600u);
    EXPECT_EQ(d.mRgbaT[0], 0xFFFFFA70u);

    // Some ranges are given one value and others two: "3" for mLifeRange must fill both ends,
    // while "5,6" for mFadeOutRange sets them separately.
    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"SPARK","mFlag":"0xE","mFadeInRange":"1,2","mLifeRange":"3",)"
        R"("mFadeOutRange":"5,6","mLocus":"20,30","mRadius":"7","mDeg":"10,20","mSpd":"3,4","mAccel":"0.5",)"
        R"("mYSpd":"2","mGravType":"1","mGrav":"-0.5","mWidthR":"1,2","mWidthT":"3","mRgbaR":"0x1",)"
        R"("mRgbaT":"0x2,0x3"}],"Textures":[]})";
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    const auto& p = static_cast<const EFT_SPARK_T&>(*chain.getRecords().at(0));
    EXPECT_EQ(p.mFlag, 0xEu);
    EXPECT_EQ(p.mFadeInRange[1], 2);
    EXPECT_EQ(p.mLifeRange[1], 3);
    EXPECT_EQ(p.mFadeOutRange[0], 5);
    EXPECT_EQ(p.mLocus[1], 30);
    EXPECT_FLOAT_EQ(p.mRadius, 7.0f);
    EXPECT_EQ(p.mDeg[1], 20);
    EXPECT_FLOAT_EQ(p.mSpd[1], 4.0f);
    EXPECT_FLOAT_EQ(p.mAccel, 0.5f);
    EXPECT_FLOAT_EQ(p.mYSpd, 2.0f);
    EXPECT_EQ(p.mGravType, 1);
    EXPECT_FLOAT_EQ(p.mGrav, -0.5f);
    EXPECT_FLOAT_EQ(p.mWidthR[1], 2.0f);
    EXPECT_FLOAT_EQ(p.mWidthT[1], 3.0f);
    EXPECT_EQ(p.mRgbaR[1], 1u);
    EXPECT_EQ(p.mRgbaT[1], 3u);
}

TEST_F(SparkTrails, SparksFallEverFasterUnderTheDefaultGravity) {
    SparkEffect effect(Vx::EFT_KIND_SPARK);
    setSpark(*effect.record);
    tEftSpark* spark = effect.spawn(*mEffect);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->getKind(), 7);
    EXPECT_TRUE(spark->isLineSpark());
    std::vector<float> vy;
    for (int i = 0; i < 12; ++i) {
        frame();
        // The live sparks are fetched anew each frame, and the vertical speed is kept after each
        // update.
        vy.push_back(yoha::test::livePrims<cEftSparkPrim>(*spark).at(0)->mVelocity.y);
    }
    // The gravity speed grows by -0.1 each update, so each frame takes more off the climb.
    for (size_t i = 2; i < vy.size(); ++i) {
        // Compares two successive changes of speed, hence the start at 2. Gravity should make the
        // later change lower by 0.1; asking for 0.05 leaves room for rounding yet fails for a
        // constant pull, where the two are equal.
        EXPECT_LT(vy[i] - vy[i - 1], vy[i - 1] - vy[i - 2] - 0.05f) << i;
    }
}

TEST_F(SparkTrails, GravityPullsUpOrMirrorsTheLaunch) {
    const struct {
        uint8_t type;
        bool mirrored;
    } cases[] = {{0, false}, {1, true}, {5, false}};
    for (const auto& c : cases) {
        SparkEffect effect(Vx::EFT_KIND_SPARK);
        setSpark(*effect.record);
        effect.record->mGravType = c.type;
        // With no pull the velocity after one frame still points the way the spark was launched,
        // which the mirrored case needs for its expected direction.
        effect.record->mGrav = 0.0f;
        tEftSpark* spark = effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3(0.0f, 0.0f, 0.0f)));
        frame();
        const cEftSparkPrim& s = *yoha::test::livePrims<cEftSparkPrim>(*spark).at(0);
        const Vx::Vec3 launch = Vx::Vec3::normalize(s.mVelocity);
        // Type 1 turns x and y of the launch around and keeps z; the others, including the
        // unlisted 5, pull along +y.
        const Vx::Vec3 expected =
            c.mirrored ? Vx::Vec3(-launch.x, -launch.y, launch.z) : Vx::Vec3(0.0f, 1.0f, 0.0f);
        EXPECT_TRUE(vecNear(s.mGravDir, expected)) << int(c.type);
        // The effect goes out of scope at the end of this pass, so its group is ended and two
        // frames are run while the record still exists.
        effect.group->kill();
        frames(2);
    }
}

TEST_F(SparkTrails, ALongUpdateAddsOnePointPerFrameCrossedEvenlySpaced) {
    SparkEffect effect(Vx::EFT_KIND_SPARK);
    setSpark(*effect.record);
    effect.record->mGrav = 0.0f;
    tEftSpark* spark = effect.spawn(*mEffect);
    // One update now covers three frames, so the trail must gain three points and not a single
    // long segment.
    effect.group->mTimeScale = 3.0f;
    frame();
    const cEftSparkPrim& s = *yoha::test::livePrims<cEftSparkPrim>(*spark).at(0);
    const Vx::Vec3 step = s.mVelocity;
    EXPECT_NEAR(std::sqrt(Vx::Vec3::lengthSq(step)), 20.0f, 1e-3f);
    // Point 0 is the newest. The first four points are one velocity step of 20 units apart, which
    // puts the head 60 units from the start.
    for (uint32_t j = 0; j < 3; ++j) EXPECT_TRUE(vecNear(s.mTrail.at(j) - s.mTrail.at(j + 1), step)) << j;
    // Points not yet reached by the movement all rest at the launch place, here the origin.
    EXPECT_TRUE(vecNear(s.mTrail.at(3), s.mTrail.at(7)));
    EXPECT_TRUE(vecNear(s.mTrail.at(3), Vx::Vec3()));
}

TEST_F(SparkTrails, LineSparksDrawALineListAndRibbonsTwoTrianglesASegment) {
    SparkEffect effect(Vx::EFT_KIND_SPARK);
    setSpark(*effect.record, 4);
    effect.record->mPrimNum = 2;
    effect.record->mGenNum = 2;
    tEftSpark* spark = effect.spawn(*mEffect);
    frames(3);
    ASSERT_EQ(spark->vertexKind(), tEftSpark::VERTEX_LINE);
    // Two sparks of 4 points give 8 vertices, and their 3 segments each take 2 indices: 2 * 3 * 2
    // = 12.
    EXPECT_EQ(spark->getVertexBudget(), 8u);
    EXPECT_EQ(spark->getIndexBudget(), 12u);
    std::vector<VTX_PC_T> v(spark->getVertexBudget());
    EXPECT_EQ(spark->writeVertices(v.data(), tEftSpark::VERTEX_LINE, VIEW_T()), 8u);
    // The head takes mRgbaT, the tail end heads towards mRgbaR.
    EXPECT_EQ(v[0].mColor[3], 255);
    EXPECT_LT(v[3].mColor[3], 100);
    std::vector<uint16_t> lines(spark->getIndexBudget());
    EXPECT_EQ(spark->writeIndices(lines.data(), true, false), 12u);
    // There is no pair 3, 4: it would draw a line from the end of the first spark to the head of
    // the second.
    EXPECT_EQ(lines, (std::vector<uint16_t>{0, 1, 1, 2, 2, 3, 4, 5, 5, 6, 6, 7}));

    // Any width turns the lines into ribbons, with no new spawn needed. A segment then takes 6
    // indices, so 2 * 3 * 6 = 36.
    effect.record->mWidthR[0] = effect.record->mWidthR[1] = 2.0f;
    ASSERT_EQ(spark->vertexKind(), tEftSpark::VERTEX_PLAIN);
    EXPECT_EQ(spark->getIndexBudget(), 36u);
    std::vector<uint16_t> triangles(spark->getIndexBudget());
    EXPECT_EQ(spark->writeIndices(triangles.data(), false, false), 36u);
    EXPECT_EQ(std::vector<uint16_t>(triangles.begin(), triangles.begin() + 12),
              (std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}));
    // The second spark begins after 18 indices, and its first vertex is 8 because the first one
    // used two vertices for each of its 4 points.
    EXPECT_EQ(triangles[18], 8);
}

TEST_F(SparkTrails, WidthsRiseToTheMiddleWithBitOneAndUSpreadsEvenlyWithBitTwo) {
    SparkEffect effect(Vx::EFT_KIND_SPARK);
    EFT_SPARK_T& p = *effect.record;
    setSpark(p);
    p.mWidthR[0] = p.mWidthR[1] = 1.0f;
    p.mWidthT[0] = p.mWidthT[1] = 9.0f;
    p.mTexBase.mHash = 30;
    p.mTexBase.mSize[0] = 3.0f;
    tEftSpark* spark = effect.spawn(*mEffect);
    frames(5);
    const cEftSparkPrim& s = *yoha::test::livePrims<cEftSparkPrim>(*spark).at(0);
    EXPECT_FLOAT_EQ(s.halfWidthAt(0), 1.0f);
    // Halfway along the 8 steps the width is 1 + (9 - 1) * 4 / 8 = 5.
    EXPECT_FLOAT_EQ(s.halfWidthAt(4), 5.0f);
    p.mFlag = Vx::EFT_SPARK_F_TENT_WIDTH | Vx::EFT_SPARK_F_EVEN_U;
    EXPECT_FLOAT_EQ(s.halfWidthAt(0), 1.0f);
    EXPECT_FLOAT_EQ(s.halfWidthAt(4), 9.0f);
    EXPECT_FLOAT_EQ(s.halfWidthAt(8), 1.0f);
    // The rise to the middle is held to its range and its symmetry but not to a straight line.
    EXPECT_LT(s.halfWidthAt(2), 9.0f);
    EXPECT_GT(s.halfWidthAt(2), 1.0f);
    EXPECT_NEAR(s.halfWidthAt(2), s.halfWidthAt(6), 1e-4f);
    // Five frames of eight points: each step of u is 1/5 of mSize x.
    std::vector<VTX_PCT_T> v(spark->getVertexBudget());
    ASSERT_EQ(spark->writeVertices(v.data(), tEftSpark::VERTEX_TEX, VIEW_T()), 16u);
    // Vertices come in pairs, one for each edge, so 2 * j stays on the same edge. With mSize x at
    // 3 a step is 3 / 5 = 0.6.
    for (uint32_t j = 1; j < 8; ++j) EXPECT_NEAR(v[2 * j].mUv[0] - v[2 * j - 2].mUv[0], 0.6f, 1e-5f) << j;
    EXPECT_TRUE(spark->getKindFlag() == false);
    p.mFlag |= Vx::EFT_SPARK_F_KIND_FLAG;
    EXPECT_TRUE(spark->getKindFlag());
}

TEST_F(SparkTrails, BudgetsHoldWhateverTheRecordAsks) {
    // The budgets follow from the points: 4 * 3 = 12 for the falling range, which is held to its
    // second value, 6 * 3 * 2 = 36 for ribbons, and 255 * 140 * 2 = 71400 for the last.
    const struct {
        uint8_t locus[2];
        uint16_t prims;
        uint32_t texture;
        float width;
        uint32_t vertices;
        bool wide;
        const char* what;
    } cases[] = {
        {{12, 4}, 3, 0, 0.0f, 12, false, "mLocus in falling order"},
        {{6, 6}, 3, 40, 0.0f, 36, false, "a textured line spark draws ribbons"},
        {{255, 255}, 140, 0, 1.0f, 71400, true, "more than 65,536 vertices"},
    };
    for (const auto& c : cases) {
        SparkEffect effect(Vx::EFT_KIND_SPARK);
        EFT_SPARK_T& p = *effect.record;
        p.mPrimNum = static_cast<int16_t>(c.prims);
        p.mGenNum = static_cast<uint8_t>(c.prims);
        p.mLocus[0] = c.locus[0];
        p.mLocus[1] = c.locus[1];
        p.mLifeRange[0] = p.mLifeRange[1] = 100;
        p.mTexBase.mHash = c.texture;
        p.mWidthR[0] = p.mWidthR[1] = c.width;
        tEftSpark* spark = effect.spawn(*mEffect);
        frames(2);
        // An assertion, because the buffers below are sized from this number.
        ASSERT_EQ(spark->getVertexBudget(), c.vertices) << c.what;
        const auto live = yoha::test::livePrims<cEftSparkPrim>(*spark);
        ASSERT_EQ(live.size(), c.prims) << c.what;
        for (const cEftSparkPrim* s : live) EXPECT_LE(s->mPointCount, spark->getRingCount()) << c.what;
        const tEftSpark::EVertexKind kind = spark->vertexKind();
        // Line and plain vertices share one layout, and the kinds after them carry texture
        // coordinates as well. The comparison depends on the order of the enumerators.
        const size_t stride = kind <= tEftSpark::VERTEX_PLAIN ? sizeof(VTX_PC_T) : sizeof(VTX_PCT_T);
        // One spare vertex's bytes after the budget must stay untouched.
        std::vector<uint8_t> vertices((c.vertices + 1) * stride, 0xAB);
        EXPECT_LE(spark->writeVertices(vertices.data(), kind, VIEW_T()), c.vertices) << c.what;
        for (size_t i = c.vertices * stride; i < vertices.size(); ++i) ASSERT_EQ(vertices[i], 0xAB) << c.what;
        const bool lines = kind == tEftSpark::VERTEX_LINE;
        // One extra index with a known value shows whether writing ran past the budget. The
        // indices are 32 bits wide in every case, matching the true passed to writeIndices.
        std::vector<uint32_t> indices(spark->getIndexBudget() + 1, 0xDEADBEEFu);
        const uint32_t count = spark->writeIndices(indices.data(), lines, true);
        EXPECT_LE(count, spark->getIndexBudget()) << c.what;
        EXPECT_EQ(indices.back(), 0xDEADBEEFu) << c.what;
        uint32_t highest = 0;
        for (uint32_t i = 0; i < count; ++i) highest = std::max(highest, indices[i]);
        // An index at or above the vertex count would read outside the vertex buffer.
        EXPECT_LT(highest, c.vertices) << c.what;
        // The last case must really go past 65535; if its indices had been cut to 16 bits, they
        // would stay below and still pass the check above.
        EXPECT_EQ(highest > 65535, c.wide) << c.what;
        effect.group->kill();
        frames(2);
    }
}

}  // namespace
