/*
 * Tests of two camera components, one with a set position whose look-at point may pan towards the
 * player and one that follows behind her. The tests place the player, call reset() to take the
 * view at once, then set the weights by hand and call update() to watch how the view moves from
 * there. A rise of the weight from 0 makes the next update snap, so tests of gradual motion spend
 * that snap first. The orbit input is tested through a fake pad, mouse, app and config, and the
 * backwards cast against a small collision grid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "camera/cCameraComponentBehind.h"
#include "camera/cCameraComponentFix.h"
#include "framework/collision/GridTestSupport.h"
#include "game/camera/CameraTestSupport.h"
#include "system/sConfig.h"

namespace yoha::test {
namespace {

using Vx::Vec2;
using Vx::Vec3;
constexpr float kPi = std::numbers::pi_v<float>;

// The fixture owns the component under test, so the helpers can hand out plain references. Members
// are destroyed in reverse order and before the base class, so the components go before the pads
// and before whatever CameraWorld holds.
class CameraComponents : public CameraWorld {
protected:
    // Calling this again destroys the previous component, so a reference from an earlier call must
    // not be used afterwards.
    cCameraComponentFix& fix(float panRate) {
        cCameraComponentFixData block;
        block.mPosition = Vec3(0, 500, -2000);
        block.mLookat = Vec3(100, 0, 0);
        block.mFov = 30.0f;
        block.mPanRate = panRate;
        mpFix = std::make_unique<cCameraComponentFix>(&makeCamera(), "Fix", &block);
        return *mpFix;
    }
    // As with fix(), a second call replaces the component and ends the life of the first one.
    cCameraComponentBehind& behind() {
        mpBehind = std::make_unique<cCameraComponentBehind>(&makeCamera(), "Behind");
        return *mpBehind;
    }
    // The player's active pad, of the type.
    FakePad& pad(uint8_t type) {
        // Replacing the whole pad system leaves exactly one pad in the list, which is why index 0
        // is the active one.
        mpPads = std::make_unique<Vx::sPad>(std::make_unique<NoDevices>());
        mpPads->getPads().push_back(std::make_unique<FakePad>(type));
        mpPads->setActiveIndex(0);
        // The cast holds because back() is the FakePad pushed two lines above. The reference lasts
        // until the next pad() call or until mpPads is reset.
        return static_cast<FakePad&>(*mpPads->getPads().back());
    }

    std::unique_ptr<Vx::sPad> mpPads;
    std::unique_ptr<cCameraComponentFix> mpFix;
    std::unique_ptr<cCameraComponentBehind> mpBehind;
};

TEST_F(CameraComponents, FixPansTowardsThePlayerByItsRate) {
    placeCharacter(*mpPlayer, Vec3(1000, 0, 0), 90.0f);
    cCameraComponentFix& still = fix(0.0f);
    still.reset();
    EXPECT_EQ(still.mEye, Vec3(0, 500, -2000));
    EXPECT_EQ(still.mLookAt, Vec3(100, 0, 0)) << "a pan rate of 0 ignores the player";
    EXPECT_FLOAT_EQ(still.mFov, 30.0f);

    cCameraComponentFix& panning = fix(0.5f);
    panning.reset();
    // The point 70 above her in her own frame, half way from mLookat.
    EXPECT_NEAR(panning.mLookAt.x, 550.0f, 1e-3f);
    // Her point is at y 70 and mLookat at y 0, so half way is 35. In x it is 100 + (1000 - 100) *
    // 0.5 = 550.
    EXPECT_NEAR(panning.mLookAt.y, 35.0f, 1e-3f);

    // An idle component snaps; a running one moves by 0.05 x delta of the way.
    placeCharacter(*mpPlayer, Vec3(3000, 0, 0), 90.0f);
    // The weight rises from 0 here, so the first update jumps straight to 100 + (3000 - 100) * 0.5
    // = 1550. The second has no way left to go and must stay there.
    panning.mWeight = 1.0f;
    panning.update();
    EXPECT_NEAR(panning.mLookAt.x, 1550.0f, 1e-2f);
    panning.update();
    EXPECT_NEAR(panning.mLookAt.x, 1550.0f, 1e-2f);
    placeCharacter(*mpPlayer, Vec3(1000, 0, 0), 90.0f);
    panning.update();
    // The target is back at 550, 1000 away, and a twentieth of that is 50, which gives 1500.
    EXPECT_NEAR(panning.mLookAt.x, 1550.0f + (550.0f - 1550.0f) * 0.05f, 1e-2f);
    // Without weight it does not move.
    panning.mWeight = 0.0f;
    // The look-at point is at 1500 and its target still at 550, so an update that ignored the zero
    // weight would show up as a change.
    const Vec3 held = panning.mLookAt;
    panning.update();
    EXPECT_EQ(panning.mLookAt, held);
}

TEST_F(CameraComponents, BehindFollowsHopsOnlyFromTheirHeight) {
    cCameraComponentBehind& camera = behind();
    struct Case {
        float height;  // above the ground point at y 100
        float lookY;
    };
    // At height 0 the look-at point is 135 above the ground point, at 235. Between 50 and 300 the
    // share of the height that counts grows from 0 to 1: 175 is half way, so 87.5 is added and the
    // result is 322.5.
    const Case cases[] = {
        {0, 235},
        {50, 235},  // hops up to 50 are ignored
        {175, 235 + 175 * 0.5f},
        {300, 535},  // followed fully from 300
        {400, 635},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        placeCharacter(*mpPlayer, Vec3(10, 100 + c.height, 20), 0.0f);
        mpPlayer->mGroundKind = 1;
        mpPlayer->mGroundPos = Vec3(10, 100, 20);
        camera.reset();
        EXPECT_NEAR(camera.mLookAt.y, c.lookY, 1e-3f);
        EXPECT_NEAR(camera.mLookAt.x, 10.0f, 1e-3f);
    }
    // Without ground contact her position counts.
    mpPlayer->mGroundKind = 0;
    // She is still at y 500 from the last case, and 500 + 135 is 635. The result matches that case
    // because a height of 400 was already followed in full.
    camera.reset();
    EXPECT_NEAR(camera.mLookAt.y, 635.0f, 1e-3f);
}

TEST_F(CameraComponents, BehindStandsBehindHerAtItsDistanceAndPitch) {
    cCameraComponentBehind& camera = behind();
    // Facing +x (yaw -90): the camera stands on her -x side, slightly above.
    placeCharacter(*mpPlayer, Vec3(0, 0, 0), -90.0f);
    camera.reset();
    EXPECT_NEAR(camera.mYaw, -kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(camera.mPitch, -4.0f * kPi / 180.0f, 1e-6f);
    const Vec3 offset = camera.mEye - camera.mLookAt;
    EXPECT_NEAR(offset.length(), 350.0f, 1e-2f);
    // With a pitch of 4 degrees the level part of the 350 is about 349, nearly all of it along -x,
    // and the eye is about 24 higher than the look-at point. A negative pitch therefore means an
    // eye above her.
    EXPECT_LT(offset.x, -340.0f);
    EXPECT_GT(offset.y, 0.0f);
    EXPECT_NEAR(offset.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera.mFov, 50.0f);
}

TEST_F(CameraComponents, BehindSwingsOnlyWhileSheRunsAwayFromTheView) {
    struct Case {
        float viewYawDeg;  // the camera's view direction (x = sin, z = cos)
        bool moving;
        bool swings;
    };
    const Case cases[] = {
        {90, true, true},    // she runs along the view (180 degrees from her back row)
        {0, true, false},    // across the view: 90 degrees
        {-90, true, false},  // towards the camera
        {90, false, false},  // standing still
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewYawDeg);
        cCameraComponentBehind& camera = behind();
        placeCharacter(*mpPlayer, Vec3(0, 0, 0), -90.0f);
        camera.reset();
        camera.mWeight = 1.0f;
        // This update spends the snap that comes with the new weight. Without it the next update
        // would jump to her yaw instead of turning by a small step.
        camera.update();
        // Her own yaw is -90 degrees, so a yaw of 0 leaves a quarter turn to make, and any swing
        // becomes visible.
        camera.mYaw = 0.0f;
        const float r = c.viewYawDeg * kPi / 180.0f;
        // The swing depends on the view of the game camera, not on the component's own eye, so the
        // direction is set there as target minus position.
        mpCamera->mPosition = Vec3(0, 0, 0);
        mpCamera->mTarget = Vec3(std::sin(r), 0, std::cos(r));
        mpPlayer->mbMoving = c.moving ? 1 : 0;
        // The movement stays the same in the standing case, so there mbMoving alone has to stop
        // the swing.
        mpPlayer->mPosDelta = Vec3(5, 0, 0);
        camera.update();
        if (c.swings) {
            // A fifth of the way at the position rate 0.15.
            EXPECT_NEAR(camera.mYaw, 0.15f * 0.2f * (-kPi / 2.0f), 1e-5f);
        } else {
            EXPECT_EQ(camera.mYaw, 0.0f);
        }
    }
}

TEST_F(CameraComponents, BehindPitchStaysWithin45Degrees) {
    FakePad& stick = pad(2);
    cCameraComponentBehind& camera = behind();
    placeCharacter(*mpPlayer, Vec3(0, 0, 0), 0.0f);
    camera.reset();
    camera.mWeight = 1.0f;
    for (float y : {-1.0f, 1.0f}) {
        // The small sideways push lies past the stick's dead zone, so the yaw turns along with the
        // pitch and its range is checked too. That range is half open: -pi is allowed, pi is not.
        stick.mSub = Vec2(0.3f, y);
        for (int frame = 0; frame < 60; ++frame) {
            camera.update();
            ASSERT_LE(std::fabs(camera.mPitch), kPi / 4.0f + 1e-6f);
            ASSERT_GE(camera.mYaw, -kPi);
            ASSERT_LT(camera.mYaw, kPi);
        }
        // Pushing the stick to negative y raises the pitch. The second run starts at +45 degrees
        // and has to cross 90 degrees within its 60 frames, so it needs at least 1.5 degrees a
        // frame.
        EXPECT_NEAR(camera.mPitch, y < 0.0f ? kPi / 4.0f : -kPi / 4.0f, 1e-6f);
    }
}

TEST_F(CameraComponents, BehindOffsetsByNameOnce) {
    cCameraComponentBehind& camera = behind();
    placeCharacter(*mpPlayer, Vec3(0, 0, 0), -90.0f);
    camera.reset();
    const Vec3 baseEye = camera.mEye;
    const Vec3 baseLook = camera.mLookAt;
    camera.addOffset("Talk", Vec3(0, 100, 0), 200.0f);
    // The name is already taken, so this call must change nothing. The checks below expect the
    // first values: 100 higher and 350 + 200 = 550 away.
    camera.addOffset("Talk", Vec3(0, 999, 0), 999.0f);
    EXPECT_EQ(camera.getOffsetCount(), 1u);
    // A previous weight of 0 forces a snap, so the full offset can be checked after one update. It
    // is cleared again before the update that follows the removal, for the same reason.
    camera.mPrevWeight = 0.0f;
    camera.mWeight = 1.0f;
    camera.update();
    EXPECT_NEAR(camera.mLookAt.y, baseLook.y + 100.0f, 1e-3f);
    EXPECT_NEAR(Vec3::distance(camera.mEye, camera.mLookAt), 550.0f, 1e-2f);
    camera.removeOffset("Talk");
    EXPECT_EQ(camera.getOffsetCount(), 0u);
    camera.mPrevWeight = 0.0f;
    camera.update();
    EXPECT_NEAR(Vec3::distance(camera.mEye, baseEye), 0.0f, 1e-2f);
    EXPECT_NEAR(Vec3::distance(camera.mLookAt, baseLook), 0.0f, 1e-3f);
    // A reset drops the offsets.
    camera.addOffset("Talk", Vec3(0, 100, 0), 200.0f);
    camera.reset();
    EXPECT_EQ(camera.getOffsetCount(), 0u);
}

TEST_F(CameraComponents, OrbitInput) {
    const float s = 3.0f - 2.0f * 0.5f;  // the shaping curve half way: (3 - 2t) t^2 at t 0.5
    // The curve gives 2 * 0.25 = 0.5 at half way. The stick runs from 0.15 to 1, so 0.575 is half
    // way, and the mouse from 4 to 10, so 7 is. Larger input counts as full.
    const float half = s * 0.25f;
    struct Case {
        const char* what;
        int8_t padType;  // -1: no active pad
        bool mouseView;
        Vec2 stick;
        Vec2 mouse;
        bool reverseH, reverseV;
        Vec2 expected;  // with rates (1, 2), delta 1
        float rateX;    // rates.x afterwards
    };
    const Case cases[] = {
        {"no active pad", -1, false, {1, 1}, {}, false, false, {0, 0}, 1},
        {"inside the stick's dead zone", 2, false, {0.14f, -0.14f}, {}, false, false, {0, 0}, 1},
        {"one axis past it: both shaped", 2, false, {0.575f, 0.1f}, {}, false, false, {half, 0}, 1},
        {"full scale, y turned over", 2, false, {1, -2}, {}, false, false, {1, 2}, 1},
        {"the other way", 2, false, {-1, 1}, {}, false, false, {-1, -2}, 1},
        {"reversed", 2, false, {-1, 1}, {}, true, true, {1, 2}, 1},
        {"keyboard without the mouse view: the stick", 0, false, {1, 0}, {10, 10}, false, false, {1, 0}, 1},
        {"mouse inside its dead zone", 0, true, {1, 1}, {3.9f, -3.9f}, false, false, {0, 0}, 1.333f},
        {"mouse half way", 0, true, {0, 0}, {7, 0}, false, false, {half * 1.333f, 0}, 1.333f},
        {"mouse full", 0, true, {0, 0}, {-10, 20}, false, false, {-1.333f, -2}, 1.333f},
        {"a pad ignores the mouse", 1, true, {0, 0}, {10, 10}, false, false, {0, 0}, 1},
    };
    // None of these three is passed to the component, yet the cases steer its result through them,
    // so they have to stay alive across the calls.
    Vx::sMouseWindows mouse;
    MouseViewApp app;
    Vx::sConfig config;
    cCameraComponentBehind& component = behind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the pads first keeps a pad of the previous case out of the one with type -1.
        mpPads.reset();
        if (c.padType >= 0) pad(static_cast<uint8_t>(c.padType)).mSub = c.stick;
        app.mbMouseView = c.mouseView;
        mouse.mMovement = c.mouse;
        config.mbPadRollReverseH = c.reverseH;
        config.mbPadRollReverseV = c.reverseV;
        Vec2 rates(1, 2);
        // Starting from 9 shows that the output is written even when there is no input.
        Vec2 out(9, 9);
        component.readOrbitInput(&out, rates);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        // The rates are passed by reference: mouse control raises the x rate by a third, even
        // inside the dead zone, and the stick leaves it alone.
        EXPECT_FLOAT_EQ(rates.x, c.rateX);
    }
    // The delta scales the result; a delta of 0 gives nothing.
    pad(2).mSub = Vec2(1, 0);
    for (float delta : {0.5f, 0.0f}) {
        mpCamera->setFrameDelta(delta);
        Vec2 rates(1, 1);
        Vec2 out;
        component.readOrbitInput(&out, rates);
        // Full stick times a rate of 1 leaves just the delta.
        EXPECT_FLOAT_EQ(out.x, delta);
    }
}

TEST_F(CameraComponents, CastBackStopsAtWalls) {
    cCameraComponentBehind& component = behind();
    Vec3 push(1, 1, 1);
    EXPECT_FLOAT_EQ(component.castBack(Vec3(0, 100, 0), Vec3(0, -1, 0), 400.0f, &push), 400.0f) << "no stage";
    // The push started at (1, 1, 1), so this shows that it is cleared when nothing is hit.
    EXPECT_EQ(push, Vec3());

    makeStage();
    auto grid = std::make_unique<Grid>(gridHeader(Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
    addOwners(*grid, {floorQuad(-150, -1000, 1000)});
    mpStage->setStaticGrid(grid.get());
    // From y 100 down to the floor at -150 is 250. The push of 20 points up, away from the floor.
    EXPECT_FLOAT_EQ(component.castBack(Vec3(0, 100, 0), Vec3(0, -1, 0), 400.0f, &push), 250.0f);
    EXPECT_NEAR(push.y, 20.0f, 1e-4f);
    EXPECT_NEAR(push.x, 0.0f, 1e-4f);
    // Beyond the length: the full length.
    EXPECT_FLOAT_EQ(component.castBack(Vec3(0, 100, 0), Vec3(0, -1, 0), 200.0f, &push), 200.0f);
    // A cast of 200 ends at y -100, 50 above the floor, so it counts as a miss.
    EXPECT_EQ(push, Vec3());
    // The grid is a local that the stage was given by raw pointer, so the stage has to go before
    // the grid is destroyed at the end of this test.
    mpStages.reset();
    mpStage.reset();
}

}  // namespace
}  // namespace yoha::test
