/*
 * Checks a camera view that widens as the characters of team 1 spread out and shifts in height
 * with the player. The largest |x| among those characters gives a factor from 0 to 1 that blends
 * look-at point and field of view, while the player's height gives separate offsets for eye and
 * look-at point. Tests place the characters first and then build and reset a component, since a
 * reset takes the view at once and later updates ease towards it.
 */
#include "camera/cCameraComponentHanasaka.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/camera/CameraTestSupport.h"

namespace yoha::test {
namespace {

using Vx::Vec2;
using Vx::Vec3;

class HanasakaCamera : public CameraWorld {
protected:
    HanasakaCamera() {
        mBlock.mLookat = Vx::cRangeValue<Vec3>(Vec3(0, 440, 0), Vec3(500, 600, 100));
        // In both height pairs x shifts the eye and y the look-at point.
        mBlock.mHeightLow = Vec2(-50, -30);
        mBlock.mHeightHigh = Vec2(80, 40);
        mBlock.mDepth = -1000.0f;
        mBlock.mFov = Vx::cRangeValue<float>(40.0f, 60.0f);
        mBlock.mZoomRange = Vx::cRangeValue<float>(300.0f, 1000.0f);
    }
    cCameraComponentHanasaka& hanasaka() {
        mpHanasaka = std::make_unique<cCameraComponentHanasaka>(&makeCamera(), "Main", &mBlock);
        return *mpHanasaka;
    }
    void flowerCharacter(uint32_t id, float x) {
        addCharacter(1, id)->mCenter = Vec3(x, 0, 0);
    }

    // Handed to the component by address, so it is declared before it and outlives it.
    cCameraComponentHanasakaData mBlock;
    std::unique_ptr<cCameraComponentHanasaka> mpHanasaka;
};

TEST_F(HanasakaCamera, TheViewWidensWithTheWavesSpread) {
    struct Case {
        const char* what;
        std::vector<float> xs;  // centres of the flower-wave characters
        float u;
    };
    // The factor is (|x| - 300) / 700, held to 0..1. In the third row the larger distance is 650,
    // which gives 350 / 700 = 0.5.
    const Case cases[] = {
        {"nobody", {}, 0.0f},
        {"inside the near end", {100, -250}, 0.0f},
        {"half way, by the largest |x|", {100, -650}, 0.5f},
        {"past the far end", {2000}, 1.0f},
    };
    mpPlayer->mCenter = Vec3(0, 330, 0);  // half of 660: no height offset
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The characters of the row before must leave the team, or their |x| would still count.
        mCharacterManager.getTeam(1).clear();
        for (size_t i = 0; i < c.xs.size(); ++i) flowerCharacter(static_cast<uint32_t>(10 + i), c.xs[i]);
        cCameraComponentHanasaka& h = hanasaka();
        h.reset();
        // The vector is the far end of the look-at range less the near end, so 600 - 440 = 160 in
        // y.
        const Vec3 look = Vec3(0, 440, 0) + Vec3(500, 160, 100) * c.u;
        EXPECT_NEAR(Vec3::distance(h.mLookAt, look), 0.0f, 1e-3f);
        EXPECT_NEAR(Vec3::distance(h.mEye, Vec3(look.x, look.y, look.z - 1000)), 0.0f, 1e-3f);
        EXPECT_NEAR(h.mFov, 40.0f + 20.0f * c.u, 1e-4f);
    }
}

TEST_F(HanasakaCamera, TheHeightOffsetFollowsTheHeroine) {
    struct Case {
        float height;
        Vec2 offset;
    };
    // c is the height over 660, held to 0..1, and e = 3c² - 2c³. Below the middle the low pair is
    // scaled by 1 - 2e, so 165 gives 0.6875 and an eye offset of -34.375.
    const Case cases[] = {
        {-100, {-50, -30}}, {0, {-50, -30}}, {330, {0, 0}}, {660, {80, 40}}, {2000, {80, 40}},
        {165, {-50 * (1 - 2 * 0.15625f), -30 * (1 - 2 * 0.15625f)}},  // c 0.25: e = 0.15625
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        mpPlayer->mCenter = Vec3(0, c.height, 0);
        cCameraComponentHanasaka& h = hanasaka();
        h.reset();
        EXPECT_NEAR(h.mHeightOffset.x, c.offset.x, 1e-4f);
        EXPECT_NEAR(h.mHeightOffset.y, c.offset.y, 1e-4f);
        // Team 1 is empty here, so the look-at height stays at the near end, 440.
        EXPECT_NEAR(h.mEye.y, 440 + c.offset.x, 1e-3f);
        EXPECT_NEAR(h.mLookAt.y, 440 + c.offset.y, 1e-3f);
    }
    // Afterwards it eases by 0.05 a frame.
    cCameraComponentHanasaka& h = hanasaka();
    mpPlayer->mCenter = Vec3(0, 330, 0);
    h.reset();
    mpPlayer->mCenter = Vec3(0, 660, 0);
    // Both weights at 1 mean that the view was already showing, so the offset eases instead of
    // jumping.
    h.mWeight = 1.0f;
    h.mPrevWeight = 1.0f;
    h.update();
    EXPECT_NEAR(h.mHeightOffset.x, 80 * 0.05f, 1e-4f);
}

TEST_F(HanasakaCamera, ARangeWithoutWidthIsAStepAtItsEnd) {
    mBlock.mZoomRange = Vx::cRangeValue<float>(500.0f, 500.0f);
    struct Case {
        float x;
        float u;
    };
    // At |x| = 500 the plain division would be 0 / 0, which is not a number. The factor is 0 below
    // 500 and 1 from 500 on.
    for (const Case& c : {Case{0, 0}, Case{499, 0}, Case{500, 1}, Case{-800, 1}}) {
        SCOPED_TRACE(c.x);
        mCharacterManager.getTeam(1).clear();
        flowerCharacter(10, c.x);
        cCameraComponentHanasaka& h = hanasaka();
        h.reset();
        EXPECT_TRUE(std::isfinite(h.mEye.x) && std::isfinite(h.mLookAt.x) && std::isfinite(h.mFov));
        EXPECT_NEAR(h.mFov, 40.0f + 20.0f * c.u, 1e-4f);
    }
}

}  // namespace
}  // namespace yoha::test
