/*
 * Tests tilling on a field of 32 by 32 plough cells. A stroke goes through till(), which raises
 * the cells, clears hills, weeds and stones near the point, sends hits to the ground and water
 * receivers, adds experience and may make the heroine speak; the tests prepare the field, make a
 * stroke and read these effects back. The whole-field calls, the overlay, the stone she aims at
 * and the evaluation have tests of their own. The plough map, skills and sounds keep their
 * contents between strokes, so tests with several rows clear or compare them row by row.
 */
#include "farming/cSoilworkTaokoshi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "SoilworkFixture.h"

namespace yoha::test {
namespace {

using Lines = std::vector<std::string>;
using Vx::Vec3;

// A live tilling step of the paddy, no stones, an untouched plough map and a heroine at the
// field's centre with the hoe (no tool).
class SoilworkTaokoshiTest : public SoilworkFixture {
protected:
    void SetUp() override {
        SoilworkFixture::SetUp();
        tanbo().clearSoilworks();
        mStep = static_cast<cSoilworkTaokoshi*>(tanbo().addSoilwork(1));
        // This comes after the step is added, since a step's initialize() tops the stones up to
        // ten and would undo an earlier clearing.
        soil().Stones.clear();
        mGroundReceiver.takeHits();
        mWaterReceiver.takeHits();
    }
    // Cells lie row by row, so column 13 of row 16 is entry 16 x 32 + 13 = 525. Neither index is
    // checked, so both must be 0 to 31.
    uint8_t cell(int32_t column, int32_t row) const {
        return mStep->mpSoil->Plow[static_cast<size_t>(row) * cSpecTanboSoil::kPlowSide + column];
    }
    uint32_t plowSum() const {
        return std::accumulate(std::begin(mStep->mpSoil->Plow), std::end(mStep->mpSoil->Plow), 0u);
    }
    // A stroke by the heroine at a paddy point (x, z), on the ground.
    void stroke(float x, float z, float size, float depth, float splash = 1.0f) {
        mStep->till(&mHeroine, Vec3(x, 0.0f, z), size, depth, splash);
    }
    // A weed plant of a kind at paddy-side coordinates.
    void putWeed(uint8_t kind, float x, float y) {
        // The cast is not checked, so the kind must be one of the weeds, from kFirstWeed up.
        // Coordinates are fractions of the field's side, so 0.05 is 50 on a field 1000 wide.
        auto* weed = static_cast<cSpecTanboLiveWeed*>(soil().getLive(kind));
        weed->Plants.push_back({x, y, 0.0f, 1.0f});
    }

    cSoilworkTaokoshi* mStep = nullptr;
};

// initialize() fills the stones up to ten and keeps those present: the one put here gets nine
// more, and with 13 on the field none is added. The cell set to 9 makes the clearing of the map
// visible.
TEST_F(SoilworkTaokoshiTest, StartsWithTenStonesAndAClearedPloughMap) {
    const uint32_t resets = mStage->getSoil()->getPlowGridResets();
    soil().Plow[5] = 9;
    soil().Stones.clear();
    putStone(0.1f, 0.1f);
    mStep->initialize();
    EXPECT_EQ(plowSum(), 0u);
    EXPECT_EQ(mStage->getSoil()->getPlowGridResets(), resets + 1) << "the shown ground redraws";
    ASSERT_EQ(soil().Stones.size(), 10u);
    EXPECT_EQ(soil().Stones[0].mX, 0.1f) << "stones present stay";
    for (const cSpecTanboSoil::STONE_T& stone : soil().Stones) {
        EXPECT_EQ(stone.mState, 0);
        EXPECT_LE(std::fabs(stone.mX), 0.5f);
        EXPECT_LE(std::fabs(stone.mZ), 0.5f);
        EXPECT_LE(std::fabs(stone.mRotation), 3.1416f);
        EXPECT_GE(stone.mScale, 0.8f);
        EXPECT_LE(stone.mScale, 1.2f);
        EXPECT_LE(stone.mKind, 2);
    }
    for (int i = 0; i < 3; ++i) putStone(0.0f, 0.0f);
    mStep->initialize();
    EXPECT_EQ(soil().Stones.size(), 13u) << "none added past ten";
}

TEST_F(SoilworkTaokoshiTest, AStrokesCells) {
    // Size 1 gives radius 150: cells 13..18 around the centre; depth 1 gives k = 64 and a
    // fall-off of int(dist x 1000 / 150 x 64).
    struct CASE_T {
        const char* mLabel;
        float mX, mZ, mSize, mDepth;
        int mStrokes;
        std::vector<std::array<int32_t, 3>> mCells;  // column, row, value
        uint32_t mSum;                               // 0: not checked
    };
    // A cell gains k minus its fall-off. Cells are 31.25 wide, so cell 13 is 93.75 from the
    // centre: 64 - int(93.75 / 150 x 64) = 64 - 40 = 24, and column 18 gets 64 - 26 = 38. At depth
    // 10 k is 640, so the centre stops at 255 while cell 13 gets 640 - 400 = 240. Cell 19 is as
    // far off as cell 13 but gets nothing, because the range of cells ends before it.
    const CASE_T cases[] = {
        {"centre",
         0,
         0,
         1,
         1,
         1,
         {{16, 16, 64}, {13, 16, 24}, {18, 16, 38}, {13, 13, 8}, {12, 16, 0}, {19, 16, 0}},
         0},
        {"half depth", 0, 0, 1, 0.5f, 1, {{16, 16, 32}, {13, 16, 12}, {13, 13, 4}}, 0},
        {"rows run from +z", 0, 250, 1, 1, 1, {{16, 8, 64}, {16, 24, 0}}, 0},
        {"corner", -500, 500, 1, 1, 1, {{0, 0, 64}, {2, 0, 38}, {3, 0, 0}}, 385u},
        {"saturating", 0, 0, 1, 1, 5, {{16, 16, 255}, {13, 16, 120}}, 0},
        {"deep", 0, 0, 1, 10, 1, {{16, 16, 255}, {13, 16, 240}}, 0},
        {"no depth", 0, 0, 1, 0, 1, {}, 0u},
        {"negative depth", 0, 0, 1, -1, 1, {}, 0u},
        {"depth past every integer", 0, 0, 1, 1.0e30f, 1, {{16, 16, 255}}, 0},
        {"a stroke wider than the field", 0, 0, 1.0e30f, 1, 1, {{0, 0, 64}, {31, 31, 64}}, 1024u * 64u},
        {"far outside the field", 1.0e30f, 0, 1, 1, 1, {}, 0u},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // Strokes add up in the map, as the row with five of them shows (5 x 24 = 120), so each
        // row starts from bare ground.
        std::fill(std::begin(soil().Plow), std::end(soil().Plow), uint8_t{0});
        for (int n = 0; n < c.mStrokes; ++n) stroke(c.mX, c.mZ, c.mSize, c.mDepth);
        for (const auto& [column, row, value] : c.mCells)
            EXPECT_EQ(cell(column, row), value) << column << "," << row;
        if (c.mCells.empty() || c.mSum) {
            EXPECT_EQ(plowSum(), c.mSum);
        }
    }
}

// The hill, the stone and the skill to break stones are there so that a stroke let through by
// mistake would show in one of the counts. A refused stroke has to leave the map, the field, the
// receivers and the changed mark alone.
TEST_F(SoilworkTaokoshiTest, StrokesThatDoNothing) {
    plantHills(1);
    putStone(0.0f, 0.0f);
    learnSkill("Taokoshi_StoneBreak");
    tCharacter villager;
    villager.mNameHash = Vx::hashString("Dudavi");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct CASE_T {
        const char* mLabel;
        std::function<void()> mStroke;
    };
    const CASE_T cases[] = {
        {"size no number", [&] { stroke(0, 0, nan, 1); }},
        {"point no number", [&] { mStep->till(&mHeroine, Vec3(nan, 0, 0), 1, 0.5f, 1); }},
        {"30 above her", [&] { mStep->till(&mHeroine, Vec3(0, 30, 0), 1, 0.5f, 1); }},
        {"the heroine outside a paddy",
         [&] {
             mHeroine.mPaddy = nullptr;
             stroke(0, 0, 1, 1);
             mHeroine.mPaddy = paddy();
         }},
        {"another character off the field", [&] { mStep->till(&villager, Vec3(600, 0, 0), 1, 1, 1); }},
        {"the heroine out of her normal state",
         [&] {
             mHeroine.mPlayerMode = 0;
             mStep->till(&mHeroine, Vec3(600, 0, 0), 1, 1, 1);
             mHeroine.mPlayerMode = 1;
         }},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        c.mStroke();
        EXPECT_EQ(plowSum(), 0u);
        EXPECT_EQ(soil().getInakabuCount(), 1);
        EXPECT_EQ(soil().Stones.size(), 1u);
        EXPECT_EQ(mGroundReceiver.getHitCount() + mWaterReceiver.getHitCount(), 0u);
        EXPECT_FALSE(paddy()->mbChanged);
    }
    // Deep strokes are taken at her height: 30 above her still ploughs then.
    mStep->till(&mHeroine, Vec3(0, 30, 0), 1, 0.9f, 1);
    EXPECT_GT(plowSum(), 0u);
    // Another character needs the paddy on show.
    std::fill(std::begin(soil().Plow), std::end(soil().Plow), uint8_t{0});
    mBg->killTasks();
    mStep->till(&villager, Vec3(0, 0, 0), 1, 1, 1);
    EXPECT_EQ(plowSum(), 0u);
}

// A stroke of no size ploughs nothing (its fall-off would divide by the radius) but runs the
// rest: what stands at the very point goes, and the ground and the water get their marks.
TEST_F(SoilworkTaokoshiTest, AStrokeOfNoSizeStillClearsThePointAndMarks) {
    learnSkill("Taokoshi_StoneBreak");
    struct CASE_T {
        const char* mLabel;
        float mSize;
        int mHills;      // left of one at the point
        size_t mStones;  // left of one at the point
    };
    // Hills, weeds and stones go when their distance is within a share of the radius. At size 0
    // that limit is 0 and a thing at distance 0 still goes; at size -1 the limit is negative and
    // all three stay, yet the marks are made.
    const CASE_T cases[] = {{"size 0", 0.0f, 0, 0}, {"negative size", -1.0f, 1, 1}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        plantHills(1);
        soil().Stones.clear();
        putStone(0.0f, 0.0f);
        auto* weed = static_cast<cSpecTanboLiveWeed*>(soil().getLive(iSpecTanboLive::KIND_KONAGI));
        weed->Plants.clear();
        putWeed(iSpecTanboLive::KIND_KONAGI, 0.0f, 0.0f);
        paddy()->mbChanged = false;
        stroke(0, 0, c.mSize, 1);
        EXPECT_EQ(plowSum(), 0u);
        EXPECT_EQ(soil().getInakabuCount(), c.mHills);
        EXPECT_EQ(weed->Plants.size(), static_cast<size_t>(c.mHills));
        EXPECT_EQ(soil().Stones.size(), c.mStones);
        const std::vector<RECEIVED_HIT_T> ground = mGroundReceiver.takeHits();
        const std::vector<RECEIVED_HIT_T> water = mWaterReceiver.takeHits();
        ASSERT_EQ(ground.size(), 1u);
        ASSERT_EQ(water.size(), 1u);
        EXPECT_FLOAT_EQ(ground[0].mRadius, c.mSize * 150.0f / std::sqrt(2.0e6f) * 2.0f);
        EXPECT_TRUE(paddy()->mbChanged);
    }
}

TEST_F(SoilworkTaokoshiTest, AStrokeClearsHillsWeedsAndWithSkillOrHarrowStones) {
    // Radius 150: hills and weeds within 60, stones within 45.
    struct CASE_T {
        const char* mLabel;
        uint8_t mTool;
        bool mbSkill;
        size_t mStones;
    };
    const CASE_T cases[] = {
        {"hoe", 0, false, 2}, {"hoe with the skill", 0, true, 1}, {"harrow", 1, false, 1}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        db().mSkills.clear();
        if (c.mbSkill) learnSkill("Taokoshi_StoneBreak");
        mStep->mTool = c.mTool;
        soil().Inakabus.clear();
        // Each pair has one thing just inside its limit and one outside: hills at 59 and 61,
        // stones at 44 and 46, weeds at 50 and about 71.
        soil().Inakabus.emplace_back(59.0f, 0.0f, 0.0f);
        soil().Inakabus.emplace_back(0.0f, 0.0f, 61.0f);
        soil().refreshInakabuCount();
        soil().Stones.clear();
        putStone(0.0f, 0.044f);
        putStone(0.046f, 0.0f);
        auto* weed = static_cast<cSpecTanboLiveWeed*>(soil().getLive(iSpecTanboLive::KIND_KONAGI));
        weed->Plants.clear();
        weed->mPopulation = 0.5;
        putWeed(iSpecTanboLive::KIND_KONAGI, 0.0f, 0.05f);
        putWeed(iSpecTanboLive::KIND_KONAGI, 0.05f, 0.05f);
        mSounds->forgetRecent();
        const auto breaks = [this] {
            const std::vector<uint16_t> sounds = played();
            return std::count(sounds.begin(), sounds.end(), 979);
        };
        const auto before = breaks();
        // Depth 0 ploughs nothing but clears all the same.
        stroke(0, 0, 1, 0);
        EXPECT_EQ(plowSum(), 0u);
        ASSERT_EQ(soil().getInakabuCount(), 1);
        EXPECT_EQ(soil().Inakabus[0].mMatrix.getTranslation().z, 61.0f);
        ASSERT_EQ(weed->Plants.size(), 1u);
        EXPECT_EQ(weed->Plants[0].mX, 0.05f);
        // A removed plant takes 1/16 off its weed's population, here from 0.5 to 0.4375.
        EXPECT_DOUBLE_EQ(weed->mPopulation, 0.5 - 1.0 / 16.0);
        ASSERT_EQ(soil().Stones.size(), c.mStones);
        EXPECT_EQ(soil().Stones.back().mX, 0.046f);
        EXPECT_EQ(breaks() - before, c.mStones == 1 ? 1 : 0);
    }
    // A weed never drops below nothing.
    auto* weed = static_cast<cSpecTanboLiveWeed*>(soil().getLive(iSpecTanboLive::KIND_TAINUBIE));
    weed->mPopulation = 0.01;
    putWeed(iSpecTanboLive::KIND_TAINUBIE, 0.0f, 0.0f);
    stroke(0, 0, 1, 0);
    EXPECT_EQ(weed->mPopulation, 0.0);
}

TEST_F(SoilworkTaokoshiTest, ExperienceHitsAndTheChangedMark) {
    stroke(0, 0, 1, 1, 2.0f);
    const float rate = mStep->getPlowRate();
    // 261120 is 1024 cells x 255, the sum of a fully ploughed map, so the rate runs from 0 to 1.
    // From a bare map the stroke's experience is 1000 times the rate it reaches.
    EXPECT_FLOAT_EQ(rate, static_cast<float>(plowSum()) / 261120.0f);
    EXPECT_FLOAT_EQ(tanbo().SoilworkXp[0], rate * 1000.0f);
    EXPECT_TRUE(paddy()->mbChanged);

    // Radius 150 on a 1000 x 1000 receiver.
    const float radius = 150.0f / std::sqrt(2.0e6f) * 2.0f;
    // The receiver's diagonal is sqrt(2.0e6), about 1414, and half of it counts as 1, which turns
    // a radius of 150 into about 0.212. Taking the hits also empties the receiver, so at(0)
    // further down reads the newest stroke.
    const std::vector<RECEIVED_HIT_T> ground = mGroundReceiver.takeHits();
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0].mKind, kGround);
    EXPECT_FLOAT_EQ(ground[0].mRadius, radius);
    EXPECT_FLOAT_EQ(ground[0].mStrength, 3.6f);
    const std::vector<RECEIVED_HIT_T> water = mWaterReceiver.takeHits();
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(water[0].mKind, kWater);
    EXPECT_FLOAT_EQ(water[0].mRadius, radius);
    EXPECT_FLOAT_EQ(water[0].mStrength, 20.0f);

    // The power skill widens the stroke; the harrow ignores it.
    learnSkill("Taokoshi_Power1", {2.0f});
    stroke(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(mGroundReceiver.takeHits().at(0).mRadius, radius * 2.0f);
    mStep->mTool = 1;
    stroke(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(mGroundReceiver.takeHits().at(0).mRadius, radius);
}

TEST_F(SoilworkTaokoshiTest, TheOverlayFadesInWhileSheAsksForIt) {
    paddy()->mPlowOverlayFullColor = Vx::Vec4(1.0f, 0.5f, 0.0f, 0.0f);
    // The alpha moves by 0.1 per unit of game time, so a delta of 2 gives steps of 0.2. The colour
    // shown is the full colour times the alpha, and w is 1 minus the alpha, so w is back at 1 when
    // the overlay is gone.
    mWorld.mGameDelta = 2.0f;
    mHeroine.setFlag(1, tYoruneFarm::ACT_FLAG_SHOW_INFO);
    mStep->update();
    EXPECT_EQ(mStep->mInfoAlpha, 0.0f) << "without the skill";
    learnSkill("Taokoshi_ShowInfo");
    mStep->update();
    EXPECT_FLOAT_EQ(mStep->mInfoAlpha, 0.2f);
    const Vx::Vec4& colour = paddy()->mPlowOverlayColor;
    EXPECT_FLOAT_EQ(colour.x, 0.2f);
    EXPECT_FLOAT_EQ(colour.y, 0.1f);
    EXPECT_FLOAT_EQ(colour.z, 0.0f);
    EXPECT_FLOAT_EQ(colour.w, 0.8f);
    for (int i = 0; i < 10; ++i) mStep->update();
    EXPECT_EQ(mStep->mInfoAlpha, 1.0f);
    // The flag alone is not enough: it has to come with the skill and with her tilling. Losing the
    // work or the flag fades the overlay out step by step instead of cutting it.
    mHeroine.mAct = 2;  // another work
    mStep->update();
    EXPECT_FLOAT_EQ(mStep->mInfoAlpha, 0.8f);
    mHeroine.mAct = 1;
    mHeroine.clearFlag(1, tYoruneFarm::ACT_FLAG_SHOW_INFO);
    for (int i = 0; i < 10; ++i) mStep->update();
    EXPECT_EQ(mStep->mInfoAlpha, 0.0f);
    EXPECT_FLOAT_EQ(paddy()->mPlowOverlayColor.w, 1.0f);
}

TEST_F(SoilworkTaokoshiTest, SheRemarksOnEveryThresholdAStrokeCrosses) {
    // Seven rows ploughed (0.219); a wide deep stroke lifts the rate past 0.25 and 0.5.
    std::fill_n(soil().Plow, 7 * 32, uint8_t{255});
    // Size 4 gives a radius of 600 and depth 10 starts from 640, enough to pass 0.25 and 0.5 in
    // one stroke. The rate is asserted to stay under 0.75 so that exactly two remarks are due.
    stroke(0, 0, 4, 10);
    const float rate = mStep->getPlowRate();
    ASSERT_GE(rate, 0.5f);
    ASSERT_LT(rate, 0.75f);
    const cChrSpeak& speak = mHeroine.getSpeak();
    ASSERT_EQ(speak.getDataCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto* balloon = dynamic_cast<const cChrSpeak::cDataFukidashi*>(speak.getData(i));
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->mClass, cChrSpeak::kClassFukidashi);
        EXPECT_EQ(balloon->mText, i == 0 ? "Taokoshi_Yorune_25" : "Taokoshi_Yorune_50");
    }
    // Not while her speech is off, and never for another character.
    mHeroine.getSpeak().stopAll();
    mHeroine.getSpeak().mFlags = 0;
    stroke(0, 0, 10, 10);
    EXPECT_EQ(speak.getDataCount(), 0u);
    EXPECT_EQ(mStep->getPlowRate(), 1.0f);
}

TEST_F(SoilworkTaokoshiTest, CompletingTillingAndCollectingStones) {
    for (int i = 0; i < 4; ++i) putStone(0.1f * i, 0.0f);
    putWeed(iSpecTanboLive::KIND_KONAGI, 0.0f, 0.0f);
    soil().getLive(iSpecTanboLive::KIND_KONAGI)->mPopulation = 0.4;
    soil().getLive(iSpecTanboLive::KIND_KAERU)->mPopulation = 0.4;
    result().mTaokoshi_StoneErase = 0;
    soil().completeTilling();
    EXPECT_EQ(plowSum(), 1024u * 255u);
    EXPECT_EQ(mStep->getPlowRate(), 1.0f);
    EXPECT_EQ(result().mTaokoshi_PlowRate, 1.0f);
    EXPECT_TRUE(soil().Stones.empty());
    EXPECT_EQ(held("Sekizai"), 4);
    // The number is the starting ten minus the stones left, not the stones picked up: four go to
    // her belongings, but 10 is recorded. The sound plays once for the lot.
    EXPECT_EQ(result().mTaokoshi_StoneErase, 10);
    EXPECT_EQ(played(), std::vector<uint16_t>{839});
    for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < iSpecTanboLive::KIND_COUNT; ++kind) {
        EXPECT_EQ(soil().getPopulation(kind), 0.0) << int(kind);
        EXPECT_TRUE(static_cast<cSpecTanboLiveWeed*>(soil().getLive(kind))->Plants.empty());
    }
    EXPECT_EQ(soil().getPopulation(iSpecTanboLive::KIND_KAERU), 0.4) << "allies stay";
    // Every cell's hit reaches each receiver locally; only the ground takes the ground's kind.
    const std::vector<RECEIVED_HIT_T> ground = mGroundReceiver.takeHits();
    ASSERT_EQ(ground.size(), 1024u);
    // One hit is sent per cell, in map order. A cell is 2 / 32 = 0.0625 wide in the receiver's
    // range of -1 to 1, and entry 33 is row 1, column 1, so it lies that far in from the corner at
    // (-1, 1).
    EXPECT_EQ(ground[0].mU, -1.0f);
    EXPECT_EQ(ground[0].mV, 1.0f);
    EXPECT_EQ(ground[33].mU, -0.9375f);
    EXPECT_EQ(ground[33].mV, 0.9375f);
    EXPECT_FLOAT_EQ(ground[0].mStrength, 3.6f);
    EXPECT_FLOAT_EQ(ground[0].mRadius, 62.0f / std::sqrt(2.0e6f) * 2.0f);
    EXPECT_EQ(mWaterReceiver.getHitCount(), 0u);

    // With no stones left collecting changes nothing.
    mSounds->forgetRecent();
    const size_t sounds = played().size();
    // With nothing to collect the call leaves the recorded 3 as it is; writing ten minus no stones
    // would turn it into 10.
    result().mTaokoshi_StoneErase = 3;
    soil().collectStones();
    EXPECT_EQ(result().mTaokoshi_StoneErase, 3);
    EXPECT_EQ(held("Sekizai"), 4);
    EXPECT_EQ(played().size(), sounds);

    soil().Inakabus.emplace_back(0.0f, 0.0f, 0.0f);
    soil().refreshInakabuCount();
    soil().clearRiceHills();
    EXPECT_EQ(soil().getInakabuCount(), 0);
    EXPECT_TRUE(soil().Inakabus.empty());
}

// The target is an index into the stone list, used only while it is in range and her mode allows
// it, as 1 and 3 do here. Without a usable target getTargetStone() gives -1 and takeTargetStone()
// changes nothing.
TEST_F(SoilworkTaokoshiTest, TheTargetedStone) {
    putStone(0.0f, 0.0f);
    putStone(0.2f, 0.0f);
    struct CASE_T {
        const char* mLabel;
        int16_t mTarget;
        uint8_t mMode;
        int32_t mIndex;
    };
    const CASE_T cases[] = {
        {"none", -1, 1, -1},
        {"first", 0, 1, 0},
        {"second", 1, 3, 1},
        {"out of the list", 2, 1, -1},
        {"not in her normal state", 0, 2, -1},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        mHeroine.mTargetStone = c.mTarget;
        mHeroine.mPlayerMode = c.mMode;
        EXPECT_EQ(mStep->getTargetStone(), c.mIndex);
    }
    // The last row left her in mode 2, which would refuse the stone whatever the target. In mode 1
    // it is the index 2, one past the end, that is refused.
    mHeroine.mPlayerMode = 1;
    mHeroine.mTargetStone = 2;
    mStep->takeTargetStone();
    EXPECT_EQ(soil().Stones.size(), 2u);
    EXPECT_EQ(held("Sekizai"), 0);
    EXPECT_TRUE(played().empty());
    mHeroine.mTargetStone = 1;
    mStep->takeTargetStone();
    ASSERT_EQ(soil().Stones.size(), 1u);
    EXPECT_EQ(soil().Stones[0].mX, 0.0f);
    EXPECT_EQ(held("Sekizai"), 1);
    EXPECT_EQ(played(), std::vector<uint16_t>{839});
}

TEST_F(SoilworkTaokoshiTest, Evaluation) {
    // Qualities: yield from enough ploughing, hardness from a shortage, viscosity from stones
    // removed, fragrance from the manure (on 100, off 10).
    struct CASE_T {
        const char* mLabel;
        size_t mCells;  // cells ploughed from the first, to mValue
        uint8_t mValue;
        size_t mStones;
        bool mbManure;
        uint8_t mWork;
        bool mbYield, mbHardness, mbViscose;
    };
    // The rates come from the sums: 768 x 85 / 261120 = 0.25, and 512 x 64 / 261120 is about
    // 0.125. At a quarter neither yield nor hardness gains, so it is the point between enough
    // ploughing and a shortage.
    const CASE_T cases[] = {
        {"untouched, no stone removed", 0, 0, 10, false, 1, false, false, false},
        {"exactly a quarter, every stone removed, manured", 768, 85, 0, true, 0, false, false, true},
        {"an eighth", 512, 64, 10, false, 1, false, true, false},
        {"fully ploughed, half the stones", 1024, 255, 5, false, 2, true, false, true},
    };
    double fragrance[2] = {};  // manure off, on
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        std::fill(std::begin(soil().Plow), std::end(soil().Plow), uint8_t{0});
        std::fill_n(soil().Plow, c.mCells, c.mValue);
        soil().Stones.clear();
        for (size_t i = 0; i < c.mStones; ++i) putStone(0.0f, 0.0f);
        // Manuring that began on the current date counts as on; a default date stands for none.
        tanbo().getManure()->ManuringBegin = c.mbManure ? date().mDate : GAMEDATE_T{};
        mHeroine.mAct = c.mWork;
        result().mFlag = 0;
        mWorld.mEventScripts.clear();
        cSpecTanboIneGrow& grow = soil().getIneGrow();
        for (double& quality : grow.Potential) quality = 0.0;
        mStep->evaluate();
        EXPECT_EQ(grow.Potential[cSpecTanboIne::QUALITY_YIELD] > 0.0, c.mbYield);
        EXPECT_EQ(grow.Potential[2] > 0.0, c.mbHardness);
        EXPECT_EQ(grow.Potential[3] > 0.0, c.mbViscose);
        EXPECT_GT(grow.Potential[5], 0.0);
        fragrance[c.mbManure ? 1 : 0] = grow.Potential[5];
        EXPECT_EQ((result().mFlag & cSpecTanboResult::FLAG_BASE_MANURE) != 0, c.mbManure);
        EXPECT_FLOAT_EQ(result().mTaokoshi_PlowRate, static_cast<float>(plowSum()) / 261120.0f);
        EXPECT_EQ(result().mTaokoshi_StoneErase, 10 - c.mStones);
        // Only the row with act 1, tilling, starts the completion script; in acts 0 and 2 the
        // results are written without it.
        EXPECT_EQ(mWorld.mEventScripts,
                  c.mWork == 1 ? Lines{"Script/process/Tanbo/Complete/Complete_Taokoshi.vxs"} : Lines{});
        EXPECT_TRUE(tanbo().getSoilwork(2) == nullptr) << "tilling queues nothing";
    }
    EXPECT_NEAR(fragrance[1], fragrance[0] * 10.0, 1e-3);
}

}  // namespace
}  // namespace yoha::test
