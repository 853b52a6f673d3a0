// The duck on the village outdoor stage: the stage's own paddy and flat water, the game state's
// paddy water, and the duck's script asking each frame whether it swims, all through the frame
// loop.
#include <gtest/gtest.h>

#include <memory>

#include "SpeciesWorld.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboWater.h"
#include "heroine/species/cChrExKamo.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "stage/tBgHomeOut.h"
#include "stage/tWaterFlat.h"
#include "state/sSpec.h"

using namespace yoha::test;
using C = tCharacter;

namespace {

class DuckPaddyTest : public SpeciesWorld {
protected:
    // The paddy's floor; the loaded village puts its field (1000 x 1000) at (0, 2024, 0).
    static constexpr float kFloor = 2000.0f;
    static constexpr uint32_t kUserWord = 7;
    static constexpr uint32_t kSubWord = 5;

    void SetUp() override {
        SpeciesWorld::SetUp();
        mSpec = std::make_unique<sSpec>();
    }
    void TearDown() override {
        SpeciesWorld::TearDown();
        mSpec.reset();
    }

    // The village outdoors, loaded as the stage loader does, over a floor at kFloor; it is the
    // current stage and the scheduler starts it on the next frame.
    tBgHomeOut& village() {
        mStageDatabases.push_back(makeStageDatabase("Home"));
        auto* stage = new tBgHomeOut(*mStageDatabases.back());
        EXPECT_TRUE(stage->initialize());
        mGrids.push_back(GroundShapes().floor(kFloor, -2000.0f, 2000.0f, -2000.0f, 2000.0f).build());
        stage->setStaticGrid(mGrids.back().get());
        mStages->addTask(stage);
        return *stage;
    }
    void setWater(float volume) { mSpec->getTanbo()->getWater()->mVolume = volume; }
    static float waterHeight(float volume) {
        return tBgHomeOut::kWaterEmpty + tBgHomeOut::kWaterRange * volume;
    }

    // A duck at (x, floor, z) whose script asks every frame whether it swims, counts the
    // frames that report a change in r20, and floats while swimming as its swimming action
    // does (the ground step leaves floating characters where they are).
    tCharacter& duck(float x, float z) {
        tCharacter* made = species("Kamo", 1, Vx::Vec3(x, kFloor, z), false);
        EXPECT_NE(made, nullptr);
        const auto result = yoha::tools::assembleVxs(
            ".script 1 8 16\n"
            "loop: 48.92 r10\n"
            "    4.7 r3, @same\n"
            "    4.4 r20\n"
            "same: 41.26 r10, #1, $7\n"
            "    4.7 r3, @walk\n"
            "    41.28 r10, #8, $1\n"
            "    2.0 @wait\n"
            "walk: 41.29 r10, #8, $1\n"
            "wait: 1.0 n16=1\n"
            "    2.0 @loop\n");
        EXPECT_TRUE(result.ok()) << result.errorText();
        made->mScript = std::make_unique<tScriptCmd>(result.mImage, "Kamo.vxs", nullptr);
        made->mScript->getRecord(1)[10] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(made));
        return *made;
    }
    static uint64_t changes(const tCharacter& duck) { return duck.mScript->getRecord(1)[20]; }
    static bool swimming(const tCharacter& duck) {
        const bool user = (duck.getFlagWord(kUserWord) & cChrExKamo::USER_FLAG_SWIMMING) != 0;
        const bool fly = (duck.getFlagWord(kSubWord) & C::SUB_FLAG_FLY) != 0;
        EXPECT_EQ(user, fly) << "the swimming bit and the flyer bit go together";
        return user;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    std::unique_ptr<sSpec> mSpec;
};

// In the paddy with 0.2 of water the duck swims on the surface the stage raised for that level,
// and says so once; with less it leaves the water (once more), and kept on the ground it stands
// on the paddy's floor again.
TEST_F(DuckPaddyTest, SwimsOnTheVillagePaddysWaterFromLevelPointTwo) {
    tBgHomeOut& home = village();
    startManagerTasks();
    setWater(0.2f);
    tCharacter& kamo = duck(100.0f, -50.0f);
    auto& ex = SpeciesWorld::ex<cChrExKamo>(kamo);
    frames(4);
    ASSERT_NE(home.getWater(), nullptr);
    EXPECT_FLOAT_EQ(home.getWater()->mPosition.y, waterHeight(0.2f));
    EXPECT_TRUE(ex.isOnPaddy());
    EXPECT_TRUE(swimming(kamo));
    EXPECT_EQ(changes(kamo), 1u) << "the change is reported on the frame it happens";
    EXPECT_FLOAT_EQ(kamo.getPosition().y, waterHeight(0.2f));
    EXPECT_FLOAT_EQ(kamo.getPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(kamo.getPosition().z, -50.0f);

    // The surface follows the water, and the duck with it.
    setWater(0.6f);
    frames(3);
    EXPECT_TRUE(swimming(kamo));
    EXPECT_EQ(changes(kamo), 1u);
    EXPECT_FLOAT_EQ(kamo.getPosition().y, waterHeight(0.6f));
    setWater(0.2f);
    frames(3);
    EXPECT_FLOAT_EQ(kamo.getPosition().y, waterHeight(0.2f));

    setWater(0.19f);
    kamo.setFlag(kUserWord, cChrExKamo::USER_FLAG_GROUNDED);
    frames(3);
    EXPECT_FALSE(swimming(kamo));
    EXPECT_EQ(changes(kamo), 2u);
    EXPECT_TRUE(ex.isOnPaddy());
    EXPECT_FLOAT_EQ(kamo.getPosition().y, kFloor) << "put back on the ground";

    // The water comes back, then the stage goes: the duck stops swimming with it.
    setWater(0.2f);
    frames(3);
    EXPECT_TRUE(swimming(kamo));
    EXPECT_EQ(changes(kamo), 3u);
    mStages->killTasks();
    frames(2);
    EXPECT_FALSE(swimming(kamo));
    EXPECT_FALSE(ex.isOnPaddy());
    EXPECT_EQ(changes(kamo), 4u);
}

// Where the duck swims: the field with a 20 x 20 footprint around its ground point (so 10 past
// the field's edge it still swims, while the bare field test already says it is off), and only
// from a water level of 0.2.
TEST_F(DuckPaddyTest, SwimsOverTheFieldWithItsFootprint) {
    village();
    startManagerTasks();
    const struct {
        const char* mWhat;
        float mX, mZ, mVolume;
        bool mbOnPaddy, mbSwims;
    } cases[] = {
        {"inside", 100.0f, -50.0f, 0.2f, true, true},
        {"too little water", 100.0f, -50.0f, 0.199f, true, false},
        {"full", -300.0f, 400.0f, 1.0f, true, true},
        {"past the edge by 9", 509.0f, 0.0f, 0.2f, false, true},
        {"past the far edge by 9", 0.0f, -509.0f, 0.5f, false, true},
        {"past the edge by 11", 511.0f, 0.0f, 0.2f, false, false},
        {"well off", 900.0f, 900.0f, 1.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        setWater(c.mVolume);
        tCharacter& kamo = duck(c.mX, c.mZ);
        frames(3);
        EXPECT_EQ(SpeciesWorld::ex<cChrExKamo>(kamo).isOnPaddy(), c.mbOnPaddy);
        EXPECT_EQ(swimming(kamo), c.mbSwims);
        EXPECT_EQ(changes(kamo), c.mbSwims ? 1u : 0u);
        if (c.mbSwims) {
            EXPECT_FLOAT_EQ(kamo.getPosition().y, waterHeight(c.mVolume));
        }
        kamo.kill();
        frames(1);
    }
}

}  // namespace
