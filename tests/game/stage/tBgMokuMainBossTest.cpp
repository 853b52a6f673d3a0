// The main-boss arena's oil: its rise and fall through the script callbacks, the stage flag it
// drives and the water surface's alpha.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <picojson.h>

#include "game/stage/StageLoadFixture.h"
#include "particle/iWater.h"
#include "stage/cBgObjectPlane.h"
#include "stage/tBgMokuMainBoss.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"

namespace yoha::test {
namespace {

using Arena = tBgMokuMainBoss;

// makeArena() has to run before oilY() and oilOn(), since both read through mArena, which owns the
// arena under test.
class BossOilTest : public StageLoadFixture {
protected:
    void TearDown() override {
        mArena.reset();
        StageLoadFixture::TearDown();
    }
    // The arena, loaded, with a plane of the name at height y (a water surface when watered)
    // and the "Oil_On" flag declared when asked.
    Arena& makeArena(const char* name, float y, bool watered, bool declared) {
        // Destroys the arena of an earlier call before the next stage is made. A reference
        // returned by that call dangles from here on.
        mArena.reset();
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", "MokuMain1Boss"}};
        if (declared) {
            desc.mMore = {
                {"EventFlag", tools::StageJson::list({tools::StageJson::object({{"Oil_On", "0"}}, false)})}};
        }
        // The static_cast checks nothing; it relies on the TaskClass above making exactly this
        // arena class.
        mArena.reset(static_cast<Arena*>(tBg::createByClass(makeStage(desc))));
        auto plane = std::make_unique<cBgObjectPlane>();
        if (watered) {
            picojson::value value;
            const std::string text = R"({"WaterFlat":[{}]})";
            Vx::jsonParse(value, text.data(), text.data() + text.size(), nullptr);
            plane->readJson(value.get<picojson::object>(), {}, "test");
        }
        // Name, height and water are all set before initialize(), so the arena's setup meets a
        // finished plane.
        plane->setName(name);
        plane->mPosition.y = y;
        mArena->addObject(std::move(plane));
        EXPECT_TRUE(mArena->initialize());
        return *mArena;
    }
    // Read by list position rather than through getOilObject(), so the height is also available
    // when the plane's name does not match.
    float oilY() const { return mArena->getObjects()[0]->mPosition.y; }
    bool oilOn() const { return mArena->getBgFlag(Arena::kOilFlag); }

    std::unique_ptr<Arena> mArena;
};

TEST_F(BossOilTest, AFullRiseOrFallTakes150FramesAndTheFlagFollowsTheLevel) {
    Arena& arena = makeArena("StagnantOil", 177.0f, true, true);
    ASSERT_NE(arena.getOilObject(), nullptr);
    ASSERT_EQ(arena.getCallbacks().size(), 2u);
    iWater* water = static_cast<cBgObjectPlane*>(arena.getOilObject())->mWater.getWater();
    ASSERT_NE(water, nullptr);

    arena.updateA();
    EXPECT_EQ(oilY(), 177.0f) << "lowered: held at the bottom";
    EXPECT_FALSE(oilOn());
    EXPECT_EQ(water->mAlpha, 0.0f);

    // Callback 0 starts the rise and callback 1, further down, the fall.
    ASSERT_TRUE(arena.callCallback(0, nullptr));
    EXPECT_TRUE(arena.isRising());
    arena.updateA();
    EXPECT_TRUE(oilOn()) << "any oil sets the flag";
    // One update ran above and 148 run here, 149 in all: the oil stands 20/150, about 0.13, short
    // of 197.
    for (int frame = 1; frame < 149; ++frame) arena.updateA();
    EXPECT_LT(oilY(), 197.0f);
    EXPECT_NEAR(water->mAlpha, 149.0f / 150.0f, 1e-4f);
    arena.updateA();
    EXPECT_NEAR(oilY(), 197.0f, 1e-3f);
    // Further updates must not overshoot: the height now equals 197 exactly, where the summed
    // steps only had to come near it.
    for (int frame = 0; frame < 10; ++frame) arena.updateA();
    EXPECT_EQ(oilY(), 197.0f);
    EXPECT_EQ(water->mAlpha, 1.0f);
    EXPECT_TRUE(arena.getOilObject()->mbDirty);

    ASSERT_TRUE(arena.callCallback(1, nullptr));
    // Alpha follows the height: halfway, at 187, it is 10/20 = 0.5. After 149 updates about 0.13
    // of oil is left, so the flag still holds.
    for (int frame = 0; frame < 149; ++frame) {
        arena.updateA();
        ASSERT_TRUE(oilOn()) << "frame " << frame;
        EXPECT_NEAR(water->mAlpha, (oilY() - 177.0f) / 20.0f, 1e-5f);
    }
    arena.updateA();
    EXPECT_NEAR(oilY(), 177.0f, 1e-3f);
    // The 150th step may miss the bottom by a rounding error, so one more update settles the
    // height on exactly 177 before the flag is checked.
    arena.updateA();
    EXPECT_EQ(oilY(), 177.0f);
    EXPECT_FALSE(oilOn()) << "off only back at the bottom";
    EXPECT_FALSE(arena.callCallback(2, nullptr));
}

TEST_F(BossOilTest, UndeclaredFlagUnwateredOrMissingOilChangeNothingElse) {
    Arena& undeclared = makeArena("StagnantOil", 190.0f, false, false);
    ASSERT_TRUE(undeclared.callCallback(0, nullptr));
    // Moving the oil must not create the flag as a side effect; reading an undeclared flag gives
    // false.
    undeclared.updateA();
    EXPECT_FALSE(undeclared.hasBgFlag(Arena::kOilFlag));
    EXPECT_FALSE(oilOn());
    EXPECT_GT(oilY(), 190.0f) << "the oil moves without a water surface";

    // This name begins with the right one, so a prefix comparison would wrongly accept it.
    Arena& other = makeArena("StagnantOil2", 190.0f, true, true);
    EXPECT_EQ(other.getOilObject(), nullptr) << "the name must match exactly";
    // The callback is still accepted without an oil object, and the update after it moves nothing
    // and leaves the declared flag off.
    ASSERT_TRUE(other.callCallback(0, nullptr));
    other.updateA();
    EXPECT_EQ(oilY(), 190.0f);
    EXPECT_FALSE(oilOn());
}

}  // namespace
}  // namespace yoha::test
