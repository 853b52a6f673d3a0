// Water surfaces of plane and sphere objects: the kind picked, size from scale, the push of a
// moving sphere, the visibility rule and copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "particle/iWater.h"
#include "stage/cBgObjectPlane.h"
#include "stage/cBgObjectSphere.h"
#include "stage/cBoWater.h"
#include "stage/iBoMaterial.h"
#include "system/JsonGetters.h"
#include "system/sTimer.h"

namespace {

// A parse error fails the test without ending it: the caller then gets an empty object, as it does
// for text that is no JSON object.
picojson::object parseWaterObject(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

// Takes the members without their braces. updateTransform() runs after readJson(), so the water
// has its first size and position when a test looks at it.
template <class T>
std::unique_ptr<T> watered(const std::string& members) {
    auto object = std::make_unique<T>();
    object->readJson(parseWaterObject("{" + members + "}"), {}, "test");
    object->updateTransform();
    return object;
}

TEST(BoWaterTest, TheFirstWaterKeyPicksTheKind) {
    struct CASE_T {
        const char* mMembers;
        int mKind;  // -1 no water
    };
    // The order in the text does not decide: rows two and three write WaterSphere first and still
    // expect the other kind, and picojson keeps an object's keys sorted.
    const CASE_T cases[] = {
        {"", -1},
        {"\"WaterSphere\":[{}],\"WaterFlat\":[{}]", 0},
        {"\"WaterSphere\":[{}],\"WaterBump\":[{}]", 1},
        {"\"WaterSphere\":[{\"mQuality\":\"2\"}]", 2},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mMembers);
        auto plane = watered<cBgObjectPlane>(c.mMembers);
        iWater* water = plane->mWater.getWater();
        EXPECT_EQ(water ? water->getKind() : -1, c.mKind);
        if (c.mKind == 2) {
            EXPECT_EQ(water->mQuality, 2);
        }
        // A copied object clones its water.
        auto copy = plane->clone();
        iWater* copied = static_cast<cBgObjectPlane&>(*copy).mWater.getWater();
        EXPECT_EQ(copied ? copied->getKind() : -1, c.mKind);
        if (water) {
            EXPECT_NE(copied, water);
        }
    }
}

TEST(BoWaterTest, SizeFollowsTheScale) {
    auto plane = watered<cBgObjectPlane>("\"WaterFlat\":[{}],\"mPos\":\"5,6,7\"");
    iWater* water = plane->mWater.getWater();
    ASSERT_NE(water, nullptr);
    // Scale 1 makes 200 units a side. Further down, x scale 2 gives 400, and z scale 3 gives 600
    // for the surface's y, so the surface's second side follows the object's z.
    EXPECT_EQ(water->getSize().x, 200.0f);
    EXPECT_EQ(water->getSize().y, 200.0f);
    EXPECT_EQ(water->mPosition.z, 7.0f);
    // Cleared so that the flag seen at the end can come from the resize alone.
    water->mbMeshDirty = false;
    plane->mScale = Vx::Vec3(2, 1, 3);
    plane->mbDirty = true;
    plane->updateTransform();
    EXPECT_EQ(water->getSize().x, 400.0f);
    EXPECT_EQ(water->getSize().y, 600.0f);
    EXPECT_TRUE(water->mbMeshDirty);
}

TEST(BoWaterTest, AMovingSpherePushesItsSurfaceCappedBehind) {
    struct CASE_T {
        float mDistance;
        float mDelta;
        bool mPushes;
        float mFront;
        float mBehind;
    };
    // Ahead, the strength is -distance / delta / 8 in each pushing row: 10 / 1 / 8 = 1.25, 1 / 1 /
    // 8 = 0.125, 10 / 2 / 8 = 0.625. Behind, it has the same size with a plus sign, except that
    // the first row stops at 0.35; the third row's 0.625 shows that this limit is not one fixed
    // number.
    const CASE_T cases[] = {
        {10.0f, 1.0f, true, -1.25f, 0.35f},   {1.0f, 1.0f, true, -0.125f, 0.125f},
        {10.0f, 2.0f, true, -0.625f, 0.625f}, {0.0f, 1.0f, false, 0.0f, 0.0f},
        {10.0f, 1e-6f, false, 0.0f, 0.0f},
    };
    for (const CASE_T& c : cases) {
        float front = 0.0f, behind = 0.0f;
        EXPECT_EQ(cBoWater::pushStrengths(c.mDistance, c.mDelta, front, behind), c.mPushes) << c.mDistance;
        if (!c.mPushes) continue;
        EXPECT_FLOAT_EQ(front, c.mFront);
        EXPECT_FLOAT_EQ(behind, c.mBehind);
    }

    // The two pushes land on the surface of a sphere that moved 10 in a frame.
    auto timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
    auto sphere = watered<cBgObjectSphere>("\"WaterSphere\":[{}]");
    iWater* water = sphere->mWater.getWater();
    ASSERT_NE(water, nullptr);
    // Drops hits left from the set-up, so the two counted below belong to the move.
    water->takeHits();
    sphere->mPosition.x += 10.0f;
    sphere->mbDirty = true;
    sphere->updateTransform();
    const auto hits = water->takeHits();
    ASSERT_EQ(hits.size(), 2u);
    // The expected strengths use the timer's own delta, so the test does not depend on its value
    // beyond pushStrengths() accepting it.
    const float dt = timer->getDeltaTime();
    float front = 0.0f, behind = 0.0f;
    ASSERT_TRUE(cBoWater::pushStrengths(10.0f, dt, front, behind));
    EXPECT_FLOAT_EQ(hits[0].mStrength, front);
    EXPECT_FLOAT_EQ(hits[1].mStrength, behind);
}

// Each hiding cause is undone before the next is set; the last, the event layer without a
// material, stays and is lifted by giving the object one.
TEST(BoWaterTest, VisibleOnlyWhileTheObjectIsShown) {
    auto plane = watered<cBgObjectPlane>("\"WaterFlat\":[{}]");
    cBoWater& water = plane->mWater;
    EXPECT_TRUE(water.isVisible());
    plane->setState(iBgObject::STATE_HIDDEN);
    EXPECT_FALSE(water.isVisible());
    plane->clearState(iBgObject::STATE_HIDDEN);
    plane->mAttribute |= iBgObject::ATTR_HIDE;
    EXPECT_FALSE(water.isVisible());
    plane->mAttribute = 0;
    plane->setState(iBgObject::STATE_FORCED_OFF);
    EXPECT_FALSE(water.isVisible());
    plane->clearState(iBgObject::STATE_FORCED_OFF);
    plane->mLayer = iBgObject::LAYER_EVENT;
    EXPECT_FALSE(water.isVisible());
    plane->mpMaterial = iBoMaterial::create(iBoMaterial::TYPE_CONSTANT);
    EXPECT_TRUE(water.isVisible());
    // The surface asks the same test before it takes a hit.
    EXPECT_TRUE(water.getWater()->mHitFilter());
}

}  // namespace
