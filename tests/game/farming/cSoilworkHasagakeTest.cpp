/*
 * Follows the bundles from the field to the racks and on to threshing. The ten racks have room for
 * two bundles each; hanging ends when the field is clear and she carries none, or when 20 hang.
 * Evaluating it sets the end time and opens drying, and evaluating drying records the dryness,
 * empties the racks and opens threshing. The soil's bundle list and rack counters are the state
 * these steps share, together with her carry flag.
 */
#include "farming/cSoilworkHasagake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HarvestFixture.h"
#include "farming/cSoilworkHasahoshi.h"

namespace yoha::test {
namespace {

using Lines = std::vector<std::string>;

// Hanging and drying, with the heroine (hanging, normal state) in the paddy and its ten racks.
class SoilworkHasagakeTest : public HarvestFixture {
protected:
    void SetUp() override {
        HarvestFixture::SetUp();
        mHeroine.mAct = 6;
    }
    void carry(bool carrying) {
        if (carrying) {
            mHeroine.setFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
        } else {
            mHeroine.clearFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
        }
    }
    // Fills from the first rack on, two at a time, and sets the rest to 0: 11 bundles give five
    // racks of 2, one of 1 and four empty ones. Bundles past 20 are dropped.
    void fillRacks(uint32_t bundles) {
        for (uint8_t& count : soil().HasaInataba) {
            count = static_cast<uint8_t>(std::min<uint32_t>(bundles, 2));
            bundles -= count;
        }
    }
};

TEST_F(SoilworkHasagakeTest, WorkTimeGrowsWithTheBundlesOnTheRacks) {
    auto& hanging = step<cSoilworkHasagake>(iSoilwork::TYPE_HASAGAKE);
    // The rows lie on 2 + (bundles - 2) / 3, held between 2 and 8 hours: 11 bundles give 2 + 9 / 3
    // = 5 and 20 give 2 + 18 / 3 = 8, while 0 and 1 stay at 2.
    for (const auto& [bundles, hours] :
         std::vector<std::pair<uint32_t, float>>{{0, 2.0f}, {1, 2.0f}, {2, 2.0f}, {11, 5.0f}, {20, 8.0f}}) {
        fillRacks(bundles);
        EXPECT_FLOAT_EQ(hanging.getWorkHours(), hours) << bundles;
    }
    // Counters past a full rack (a damaged save) still give at most 8 hours.
    for (uint8_t& count : soil().HasaInataba) count = 200;
    EXPECT_FLOAT_EQ(hanging.getWorkHours(), 8.0f);
}

TEST_F(SoilworkHasagakeTest, HangingEndsWhenTheFieldIsClearedOrTheRacksAreFull) {
    auto& hanging = step<cSoilworkHasagake>(iSoilwork::TYPE_HASAGAKE);
    // Full racks end the step even while bundles lie and she carries one; otherwise both the lying
    // and the carried bundles must be gone. A single free place, 19 of 20, keeps the step open as
    // long as a bundle lies.
    const struct {
        const char* mName;
        size_t mLying;
        bool mCarrying;
        uint32_t mHung;
        bool mFinished;
    } cases[] = {
        {"bundles lie", 3, false, 4, false},    {"she carries one", 0, true, 4, false},
        {"cleared", 0, false, 4, true},         {"racks full", 3, true, 20, true},
        {"nineteen hung", 1, false, 19, false},
    };
    for (const auto& c : cases) {
        soil().Inatabas.resize(c.mLying);
        carry(c.mCarrying);
        fillRacks(c.mHung);
        EXPECT_EQ(hanging.isFinished(), c.mFinished) << c.mName;
    }
    // Not the farming heroine: nobody carries.
    soil().Inatabas.clear();
    fillRacks(0);
    carry(true);
    // Her carry flag is still set, but it does not count in this player mode, so the cleared field
    // ends the step.
    mHeroine.mPlayerMode = 2;
    EXPECT_TRUE(hanging.isFinished());
}

TEST_F(SoilworkHasagakeTest, StartingTheStepStepsTheBundlesAndKeepsHerNearTheRacks) {
    soil().Inatabas.resize(2);
    const float before = soil().Inatabas[0].mScale.mTime;
    mHeroine.setPosition({120.0f, 5.0f, -450.0f});
    step<cSoilworkHasagake>(iSoilwork::TYPE_HASAGAKE);
    EXPECT_GT(soil().Inatabas[0].mScale.mTime, before) << "one frame of the fall";
    EXPECT_EQ(mHeroine.getPosition(), Vx::Vec3(120.0f, 5.0f, -300.0f));

    mHeroine.setPosition({0.0f, 0.0f, 450.0f});
    mHeroine.mPaddy = nullptr;  // no work target
    step<cSoilworkHasagake>(iSoilwork::TYPE_HASAGAKE);
    EXPECT_FLOAT_EQ(mHeroine.getPosition().z, 450.0f);
}

TEST_F(SoilworkHasagakeTest, HangBundlesPutsTheFieldsBundlesOnTheRacks) {
    // With bundles: each on the first rack with room; the racks keep their looks.
    soil().HasaInataba[0] = 2;
    soil().HasaInataba[1] = 1;
    soil().Inatabas.resize(4);
    carry(true);
    // Room is used from the first rack on: the four bundles put 1 on rack 1, 2 on rack 2 and 1 on
    // rack 3. The 200 points are 50 for each of the four; the bundle she carries is only let go
    // of, not hung as a fifth.
    soil().hangBundles();
    EXPECT_EQ(std::vector<uint8_t>(soil().HasaInataba, soil().HasaInataba + 10),
              (std::vector<uint8_t>{2, 2, 2, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(soil().Inatabas.empty());
    EXPECT_FLOAT_EQ(xp(5), 200.0f);
    EXPECT_FALSE(mHeroine.isCarryingBundle());
    EXPECT_TRUE(mRackObjects[0]->getState() & iBgObject::STATE_FORCED_OFF);

    // Without: every rack shown and filled to two.
    carry(true);
    soil().hangBundles();
    EXPECT_EQ(hung(), 20u);
    EXPECT_FLOAT_EQ(xp(5), 200.0f + 50.0f * 13);
    for (const auto& rack : mRackObjects) EXPECT_FALSE(rack->getState() & iBgObject::STATE_FORCED_OFF);
    EXPECT_FALSE(mHeroine.isCarryingBundle());

    // More bundles than room: the rest are gone all the same.
    soil().Inatabas.resize(3);
    soil().hangBundles();
    EXPECT_EQ(hung(), 20u);
    EXPECT_TRUE(soil().Inatabas.empty());
}

TEST_F(SoilworkHasagakeTest, HangBundlesNeedsThePaddyOnShow) {
    soil().Inatabas.resize(2);
    carry(true);
    mBg->killTasks();
    mBg.reset();
    soil().hangBundles();
    EXPECT_EQ(soil().Inatabas.size(), 2u);
    EXPECT_EQ(hung(), 0u);
    EXPECT_TRUE(mHeroine.isCarryingBundle());
}

TEST_F(SoilworkHasagakeTest, ReleaseRackLetsGoOnlyAtARackWithRoom) {
    const struct {
        const char* mName;
        int16_t mRack;
        uint8_t mCount;
        bool mCarrying;  // afterwards
    } cases[] = {
        {"no rack", -1, 0, true},
        {"a rack with room", 3, 1, false},
        {"a full rack", 3, 2, true},
        {"a rack the paddy lacks", 12, 0, true},
    };
    for (const auto& c : cases) {
        carry(true);
        mHeroine.mTargetRack = c.mRack;
        // Keeps the write inside the ten rack counters: -1 and 12 name none of them.
        if (c.mRack >= 0 && c.mRack < 10) soil().HasaInataba[c.mRack] = c.mCount;
        mHeroine.releaseRack();
        EXPECT_EQ(mHeroine.isCarryingBundle(), c.mCarrying) << c.mName;
    }
    // Erasing moves the later racks up, so list position 3 now holds another rack. The counter is
    // set to have room, which leaves the rack's absence as the reason why she keeps the bundle.
    paddy()->mRacks.erase(paddy()->mRacks.begin() + 3);
    soil().HasaInataba[3] = 0;
    carry(true);
    mHeroine.mTargetRack = 3;
    mHeroine.releaseRack();
    EXPECT_TRUE(mHeroine.isCarryingBundle()) << "rack 3 does not stand by this paddy";
}

TEST_F(SoilworkHasagakeTest, TheEvaluationEndsTheHangingAndOpensDrying) {
    for (uint8_t act : {6, 5}) {
        mWorld.mEventScripts.clear();
        auto& hanging = step<cSoilworkHasagake>(iSoilwork::TYPE_HASAGAKE);
        hanging.mBeginTime = 1000.0f;
        // Twenty bundles finish the step although one still lies in the field, and they also give
        // the full 8 hours: 1000 + 8 = 1008.
        fillRacks(20);
        soil().Inatabas.resize(1);
        mHeroine.mAct = act;
        frame();
        EXPECT_TRUE(soil().Inatabas.empty());
        EXPECT_FLOAT_EQ(result().mHasagakeEndTime, 1008.0f);
        EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_HASAHOSHI), nullptr);
        EXPECT_EQ(mWorld.mEventScripts,
                  act == 6 ? Lines{"Script/process/Tanbo/Complete/Complete_Hasagake.vxs"} : Lines{})
            << int(act);
    }
}

TEST_F(SoilworkHasagakeTest, DryingRatesTheDrynessEmptiesTheRacksAndOpensThreshing) {
    cSpecTanboIneGrow& crop = soil().getIneGrow();
    // Dryness from 0.8 up is enough, from 0.3 up to 0.8 middle, and below 0.3 a shortage; the rows
    // sit on both sides of these borders. Water counts as volume / 0.3333 and at most 1, so a
    // volume of 0.2 gives about 0.6.
    const struct {
        float mDry;
        float mVolume;
        WEIGHTS_T mWeights;
    } cases[] = {
        {0.8f, 0.0f, {{"Hasahoshi_Dry_Enough", 1.0}, {"Hasahoshi_Water", 0.0}}},
        {0.79f, 0.2f, {{"Hasahoshi_Dry_Middle", 1.0}, {"Hasahoshi_Water", 0.2 / 0.3333}}},
        {0.3f, 1.0f, {{"Hasahoshi_Dry_Middle", 1.0}, {"Hasahoshi_Water", 1.0}}},
        {0.29f, 0.0f, {{"Hasahoshi_Dry_Shortage", 1.0}}},
    };
    for (const auto& c : cases) {
        auto& drying = step<cSoilworkHasahoshi>(iSoilwork::TYPE_HASAHOSHI);
        clearQualities();
        crop.mDryRate = c.mDry;
        tanbo().getWater()->mVolume = c.mVolume;
        fillRacks(20);
        // Set by hand so that the next frame evaluates the step without waiting for the drying to
        // run its course.
        drying.mState = iSoilwork::kStateFinished;
        frame();
        const std::string name = std::to_string(c.mDry);
        expectGains(c.mWeights, name);
        EXPECT_FLOAT_EQ(result().mHasahoshi_DryRate, c.mDry) << name;
        EXPECT_EQ(hung(), 0u) << name;
        EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_DAKKOKU), nullptr) << name;
    }
}

}  // namespace
}  // namespace yoha::test
