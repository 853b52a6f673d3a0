/*
 * Checks how a hill gains plants as phase and growth advance, and what vertices a plant builds for
 * its stem, tip, ear and leaves. Hill tests feed FIELD_T records to update(), passing the previous
 * phase by hand, and count plants and waves. Plant tests call grow(), then refreshFrame(), then a
 * build function, and measure the vertices. The random values come from a pool with a fixed seed
 * that each test gets afresh, so a test can draw the expected values itself, provided it draws in
 * the same order as the plant.
 */
#include "stage/cInakabu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "system/cRandomPool.h"

namespace {

using Vx::Vec3;

constexpr uint32_t kSeed = 4242;
constexpr float kPi = 3.14159265f;

// A template hill on a one-entry pool of a fixed seed; replay() starts an identical pool, so a
// test draws the same values the plants drew, in the order it expects them drawn.
class cInakabuTest : public ::testing::Test {
protected:
    void SetUp() override { mPool = std::make_unique<Vx::cRandomPool>(1, kSeed); }
    void replay() {
        // The old pool is destroyed first; a plain assignment would construct the new one while
        // the old one still lives.
        mPool.reset();
        mPool = std::make_unique<Vx::cRandomPool>(1, kSeed);
    }
    static cInakabu::FIELD_T field(uint8_t phase, uint8_t prevPhase, float growth, bool seedlings = false) {
        cInakabu::FIELD_T f;
        f.mbHasHills = true;
        f.mbSeedlings = seedlings;
        f.mPhase = phase;
        f.mPrevPhase = prevPhase;
        f.mGrowth = growth;
        return f;
    }
    static Vec3 pos(const RICE_VERTEX_T& v) { return Vec3(v.mPosition[0], v.mPosition[1], v.mPosition[2]); }
    static float angleBetween(const Vec3& a, const Vec3& b) {
        // The cosine is clamped because rounding can push the dot product of two parallel unit
        // vectors just past 1, where acos gives NaN.
        const float c = Vec3::dot(Vec3::normalize(a), Vec3::normalize(b));
        return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * 180.0f / kPi;
    }

    std::unique_ptr<Vx::cRandomPool> mPool;
    cInakabu mHill;
    // Out-argument for the hill updates; tests that check a dirty flag use a local one.
    bool mDirty = false;
};

TEST_F(cInakabuTest, BasePlantsAndTillerWaves) {
    struct CASE_T {
        bool mbSeedlings;
        uint8_t mPhaseSteps[3];  // phases of three updates
        size_t mPlants;
        uint8_t mWaves;
    };
    // The counts are base plants plus six a wave: 3 + 6 = 9, 3 + 6 + 6 = 15, and 1 + 6 + 6 = 13
    // for a seedling hill, which therefore stays below the limit of fifteen.
    const CASE_T cases[] = {
        {false, {2, 2, 2}, 3, 0},   // no wave before phase 3
        {true, {2, 2, 2}, 1, 0},    // raised as seedlings: one plant a hill
        {false, {3, 3, 3}, 9, 1},   // phase 3: one wave of six
        {false, {3, 4, 4}, 15, 2},  // phase 4: the second, up to fifteen
        {true, {3, 4, 5}, 13, 2},
        {false, {5, 5, 8}, 15, 2},  // a loaded game jumps to phase 5: both waves at once
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << "seedlings " << c.mbSeedlings << " last phase " << int(c.mPhaseSteps[2]));
        cInakabu hill;
        uint8_t prev = 0;
        for (uint8_t phase : c.mPhaseSteps) {
            hill.update(field(phase, prev, 0.2f, c.mbSeedlings), mDirty);
            prev = phase;
        }
        EXPECT_EQ(hill.mPlants.size(), c.mPlants);
        EXPECT_EQ(hill.mWaves, c.mWaves);
        for (size_t i = 0; i < hill.mPlants.size(); ++i) {
            const cIne& plant = hill.mPlants[i];
            const size_t base = c.mbSeedlings ? 1 : 3;
            if (i < base) {
                EXPECT_EQ(plant.mAngleKey, 0.0f);
                EXPECT_EQ(plant.mTillerStart, 0.0f);
            } else {
                // A side shoot's key is its index in the hill times the step, and its start tells
                // its wave: 0.375 for the six after the base plants, 0.46875 for the second wave.
                EXPECT_FLOAT_EQ(plant.mAngleKey, static_cast<float>(i) * cInakabu::kAngleKeyStep);
                EXPECT_EQ(plant.mTillerStart, i < base + 6 ? 0.375f : 0.46875f);
            }
        }
    }
}

TEST_F(cInakabuTest, WavesCutShortCountAndNeverReset) {
    mHill.update(field(2, 0, 0.2f), mDirty);
    // Plants are put in by hand so that the first wave finds room for three of its six.
    for (int i = 0; i < 9; ++i) mHill.mPlants.emplace_back(0.0f, 0.0f, 0);  // 12 plants
    mHill.update(field(3, 2, 0.4f), mDirty);
    EXPECT_EQ(mHill.mPlants.size(), 15u) << "the wave stops at fifteen";
    EXPECT_EQ(mHill.mWaves, 1);
    mHill.update(field(4, 3, 0.5f), mDirty);
    EXPECT_EQ(mHill.mPlants.size(), 15u);
    EXPECT_EQ(mHill.mWaves, 2) << "a wave with no room still counts";

    cInakabu::FIELD_T empty = field(4, 4, 0.5f);
    empty.mbHasHills = false;
    mHill.update(empty, mDirty);
    EXPECT_TRUE(mHill.mPlants.empty()) << "no hills, no plants";
    // Phase 5 gives a new hill both waves at once, as the table in BasePlantsAndTillerWaves shows.
    // Here the waves counted before the hills went still stand, so the three base plants come back
    // alone.
    mHill.update(field(5, 4, 0.6f), mDirty);
    EXPECT_EQ(mHill.mPlants.size(), 3u) << "base plants again, and no wave a second time";
}

TEST_F(cInakabuTest, LeavesOnAGrowthJump) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "late" : "not late");
        cIne plant(0.0f, 0.0f, late ? cIne::LATE_BIRTH : 0);
        bool dirty = false;
        plant.grow(0.5f, dirty);
        ASSERT_EQ(plant.mLeaves.size(), 3u);
        EXPECT_TRUE(dirty);
        // In one jump to 0.5 both missing leaves appear together. With LATE_BIRTH they get the
        // fixed births 0.08 and 0.1, so at 0.5 they have long been growing and the second is
        // longer than 1 below; otherwise both are born at 0.5.
        EXPECT_EQ(plant.mLeaves[1].mBirth, late ? 0.08f : 0.5f);
        EXPECT_EQ(plant.mLeaves[2].mBirth, late ? 0.1f : 0.5f);
        EXPECT_GE(plant.mLeaves[1].mLength, 0.4f);
        EXPECT_LE(plant.mLeaves[2].mLength, 1.4f) << "length factor r(0.4, 0.7) x 2";
        // Born at the growth itself a leaf starts at length 0.
        RICE_VERTEX_T v[3 * 20];
        plant.refreshFrame();
        plant.buildLeaves(v, 0);
        // Level 0 has ten pairs a leaf, so the second leaf fills vertices 20 to 39. Vertices 20
        // and 38 lie on the same side of its first and last pair.
        const float second = Vec3::distance(pos(v[20]), pos(v[38]));
        if (late) {
            EXPECT_GT(second, 1.0f);
        } else {
            EXPECT_NEAR(second, 0.0f, 1e-4f);
        }
        dirty = false;
        plant.grow(0.6f, dirty);
        EXPECT_EQ(plant.mLeaves.size(), 3u) << "at most three leaves";
        EXPECT_FALSE(dirty);
    }
}

TEST_F(cInakabuTest, GrowthOfShootsEarsAndMaxima) {
    struct CASE_T {
        float mField;
        float mShoot;  // growth of a side shoot starting at 0.375
    };
    // The shoot's values fit field growth x min(1, (field growth - 0.375) / 0.25). At 0.5 that is
    // 0.5 x 0.5 = 0.25; from 0.625 on the factor is 1 and the shoot has caught up with the field.
    const CASE_T cases[] = {{0.3f, 0.0f}, {0.375f, 0.0f}, {0.5f, 0.25f}, {0.625f, 0.625f}, {0.9f, 0.9f}};
    cIne shoot(0.375f, 3 * cInakabu::kAngleKeyStep, 0);
    for (const CASE_T& c : cases) {
        bool dirty = false;
        shoot.grow(c.mField, dirty);
        EXPECT_NEAR(shoot.mGrowth, c.mShoot, 1e-6f) << "field growth " << c.mField;
    }

    cIne plant(0.0f, 0.0f, 0);
    bool dirty = false;
    // The shares fit a ramp from 0 at growth 0.75 to 1 at 0.875: (0.8125 - 0.75) / 0.125 = 0.5.
    const float earLengths[][2] = {{0.74f, 0.0f}, {0.8125f, 0.5f}, {0.875f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& [growth, share] : earLengths) {
        plant.grow(growth, dirty);
        plant.refreshFrame();
        RICE_VERTEX_T v[20];
        plant.buildEar(v, 2);
        // Three pairs: the ear runs straight, its length between the first and last pair.
        const Vec3 first = (pos(v[0]) + pos(v[1])) * 0.5f;
        const Vec3 last = (pos(v[4]) + pos(v[5])) * 0.5f;
        EXPECT_NEAR(Vec3::distance(first, last), plant.mLength.mNow * plant.mEarLengthFactor * share, 1e-3f)
            << "growth " << growth;
    }
    EXPECT_EQ(plant.mWidth.mNow, plant.mWidth.mMax);
    EXPECT_EQ(plant.mLength.mNow, plant.mLength.mMax);
}

TEST_F(cInakabuTest, DrawOrderAndStemTipGeometry) {
    cIne plant(0.0f, 0.0f, 0);
    bool dirty = false;
    plant.grow(1.0f, dirty);
    // From here the pool repeats what the constructor and grow() drew. The order of the draws
    // below is the contract: one draw added, dropped or swapped in the plant shifts the values
    // after it, and the exact comparisons fail.
    replay();
    const float ring = Vx::randomFloat(-kPi, kPi);
    const float radius = Vx::randomFloat(3.0f, 6.0f);
    const float tilt = Vx::randomFloat(-20.0f, 20.0f);
    const float width = Vx::randomFloat(0.3f, 0.5f);
    const float length = Vx::randomFloat(32.0f, 42.0f);
    const float earTilt = Vx::randomFloat(1.0f, 4.0f);
    const float earFactor = Vx::randomFloat(1.0f, 2.5f);
    const float earAzimuth = Vx::randomFloat(-180.0f, 180.0f);
    const float leafTilt = Vx::randomFloat(5.0f, 15.0f);
    const float leafAzimuth = Vx::randomFloat(-180.0f, 180.0f);
    // The two leaves added on the way to growth 1: tilt, length, height, azimuth.
    const float secondTilt = Vx::randomFloat(-60.0f, -15.0f);
    const float secondLength = Vx::randomFloat(0.4f, 0.7f);
    const float secondHeight = Vx::randomFloat(0.25f, 0.4f);
    EXPECT_EQ(plant.mRingAngle, ring);
    EXPECT_EQ(plant.mRingRadius, radius);
    EXPECT_EQ(plant.mTilt, tilt);
    EXPECT_EQ(plant.mWidth.mMax, width);
    EXPECT_EQ(plant.mLength.mMax, length);
    EXPECT_EQ(plant.mEarTilt, earTilt);
    EXPECT_EQ(plant.mEarLengthFactor, earFactor);
    EXPECT_EQ(plant.mEarAzimuth, earAzimuth);
    ASSERT_EQ(plant.mLeaves.size(), 3u);
    EXPECT_EQ(plant.mLeaves[0].mTilt, leafTilt);
    EXPECT_EQ(plant.mLeaves[0].mAzimuth, leafAzimuth);
    EXPECT_EQ(plant.mLeaves[1].mTilt, secondTilt);
    EXPECT_EQ(plant.mLeaves[1].mLength, secondLength * 1.0f);
    EXPECT_EQ(plant.mLeaves[1].mHeight, secondHeight * 1.0f);

    ASSERT_TRUE(plant.refreshFrame());
    RICE_VERTEX_T stem[6];
    plant.buildStem(stem);
    const float a = tilt * kPi / 180.0f;
    // The tilt turns the upright axis about z, so up has no z part. The foot lies on the hill's
    // ring with the angle measured from the z axis, hence sine for x and cosine for z.
    const Vec3 up(-std::sin(a), std::cos(a), 0.0f);
    const Vec3 foot(radius * std::sin(ring), 0.0f, radius * std::cos(ring));
    const Vec3 centre = (pos(stem[0]) + pos(stem[1]) + pos(stem[2])) * (1.0f / 3.0f);
    EXPECT_NEAR(Vec3::distance(centre, foot), 0.0f, 1e-4f);
    for (int i = 0; i < 3; ++i) {
        // The width is the distance from the axis to a corner, not the distance across the stem.
        EXPECT_NEAR(Vec3::distance(pos(stem[i]), foot), width, 1e-4f);
        const Vec3 rise = pos(stem[i + 3]) - pos(stem[i]);
        EXPECT_NEAR(Vec3::distance(rise, up * length), 0.0f, 1e-3f);
        EXPECT_EQ(stem[i].mTexcoord[1], 1.0f);
        EXPECT_EQ(stem[i + 3].mTexcoord[1], 0.0f);
        EXPECT_NEAR(Vec3::dot(Vec3(stem[i].mNormal[0], stem[i].mNormal[1], stem[i].mNormal[2]), up), 0.0f, 1e-5f);
    }
    RICE_VERTEX_T tip[4];
    plant.buildTip(tip);
    // The apex lies 3 percent of the length above the stem's top, and its three base corners must
    // match stem[3] to stem[5], or a gap would open between stem and tip.
    EXPECT_NEAR(Vec3::distance(pos(tip[0]), foot + up * (1.03f * length)), 0.0f, 1e-3f);
    EXPECT_NEAR(Vec3::distance(Vec3(tip[0].mNormal[0], tip[0].mNormal[1], tip[0].mNormal[2]), up), 0.0f, 1e-5f);
    EXPECT_EQ(tip[0].mTexcoord[1], 0.03f);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(Vec3::distance(pos(tip[i]), pos(stem[i + 2])), 0.0f, 1e-4f);
}

TEST_F(cInakabuTest, RibbonsBendAsTheyGrow) {
    cIne plant(0.0f, 0.5f, 0);
    bool dirty = false;
    plant.grow(1.0f, dirty);
    ASSERT_TRUE(plant.refreshFrame());
    struct CASE_T {
        uint8_t mLevel;
        float mEarTurn;   // degrees between the ear's first and last segment
        float mLeafTurn;  // the same for a leaf: -60 / (P - 1) after every pair
    };
    // With P pairs the ear turns by 180 x ((P - 3) / (P - 1)) squared and the leaf by 60 x (P - 2)
    // / (P - 1). Ten pairs give 108.9 and 53.3 degrees, six give 64.8 and 48, three give 0 and 30.
    // Changing the pair counts changes these expectations too.
    const CASE_T cases[] = {
        {0, 180.0f * (7.0f / 9.0f) * (7.0f / 9.0f), 60.0f * 8.0f / 9.0f},
        {1, 180.0f * (3.0f / 5.0f) * (3.0f / 5.0f), 60.0f * 4.0f / 5.0f},
        {2, 0.0f, 30.0f},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.mLevel));
        const uint8_t pairs = kRicePairs[c.mLevel];
        std::vector<RICE_VERTEX_T> ear(2 * pairs);
        plant.buildEar(ear.data(), c.mLevel);
        const auto mid = [&](const std::vector<RICE_VERTEX_T>& r, int j) {
            return (pos(r[2 * j]) + pos(r[2 * j + 1])) * 0.5f;
        };
        const Vec3 firstEar = mid(ear, 1) - mid(ear, 0);
        const Vec3 lastEar = mid(ear, pairs - 1) - mid(ear, pairs - 2);
        EXPECT_NEAR(angleBetween(firstEar, lastEar), c.mEarTurn, 0.05f);
        EXPECT_EQ(ear[0].mPosition[3], 0.5f) << "the angle key rides in w";
        EXPECT_EQ(ear[1].mTexcoord[0], 1.0f);
        EXPECT_EQ(ear[2 * pairs - 1].mTexcoord[1], 0.0f);

        std::vector<RICE_VERTEX_T> leaves(plant.mLeaves.size() * 2 * pairs);
        plant.buildLeaves(leaves.data(), c.mLevel);
        const Vec3 firstLeaf = mid(leaves, 1) - mid(leaves, 0);
        // Leaves lie one after another in the buffer, so indices below pairs stay within the
        // first.
        const Vec3 lastLeaf = mid(leaves, pairs - 1) - mid(leaves, pairs - 2);
        EXPECT_NEAR(angleBetween(firstLeaf, lastLeaf), c.mLeafTurn, 0.05f);
        // Full length L = H x 2 for the first leaf, half width L / 20.
        float along = 0.0f;
        for (int j = 1; j < pairs; ++j) along += Vec3::distance(mid(leaves, j), mid(leaves, j - 1));
        EXPECT_NEAR(along, plant.mLength.mNow * 2.0f, 1e-2f);
        EXPECT_NEAR(Vec3::distance(pos(leaves[0]), pos(leaves[1])), plant.mLength.mNow * 2.0f / 10.0f, 1e-3f);
    }
}

TEST_F(cInakabuTest, PlantsTooSmallAreNotListed) {
    mHill.update(field(2, 0, 0.0f), mDirty);
    mHill.refreshVisible();
    EXPECT_TRUE(mHill.mVisible.empty()) << "growth 0: width and length 0";
    mHill.update(field(2, 2, 0.3f), mDirty);
    mHill.refreshVisible();
    EXPECT_EQ(mHill.mVisible.size(), 3u);
    // Three plants with three leaves each; the count covers the listed plants, so refreshVisible()
    // has to run after update().
    EXPECT_EQ(mHill.countVisibleLeaves(), 9u);
}

}  // namespace
