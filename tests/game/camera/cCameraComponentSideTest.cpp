#include "camera/cCameraComponentSide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/collision/GridTestSupport.h"
#include "game/camera/CameraTestSupport.h"
#include "particle/sEffect.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
using SPRING_T = cCameraComponentSide::SPRING_T;

constexpr float kTwoDegrees = 0.034906585f;

void expectNear(const Vec3& a, const Vec3& b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// A flat strip of ground at height y, x from x0 to x1 and z within -100..100, facing up.
CollisionOwnerDesc strip(float y, float x0, float x1) {
    CollisionOwnerDesc owner;
    owner.vertices = {{x0, y, -100}, {x0, y, 100}, {x1, y, -100}, {x1, y, 100}};
    owner.triangles = {0, 1, 2, 2, 1, 3};
    return owner;
}

class SideCamera : public CameraWorld {
protected:
    SideCamera() {
        // She stands at the origin facing +x (the camera's right), 100 tall.
        placeCharacter(*mpPlayer, Vec3(0, 0, 0), -90.0f);
        mpPlayer->mCenter = Vec3(0, 60, 0);
        mpPlayer->mHeight = 100.0f;
    }
    ~SideCamera() override {
        mpSide.reset();
        mpStages.reset();
        mpStage.reset();
    }
    cCameraComponentSide& side() {
        mpSide = std::make_unique<cCameraComponentSide>(&makeCamera(), "Move");
        return *mpSide;
    }
    // The component running on with a share: no snap, rate 0.05 x delta.
    void run(cCameraComponentSide& component, int frames = 1) {
        component.mWeight = 1.0f;
        component.mPrevWeight = 1.0f;
        for (int i = 0; i < frames; ++i) component.update();
    }
    void groundOf(const std::vector<CollisionOwnerDesc>& owners) {
        makeStage();
        mpGrid = std::make_unique<Grid>(gridHeader(Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
        addOwners(*mpGrid, owners);
        mpStage->setStaticGrid(mpGrid.get());
    }

    sEffect mEffects;
    std::unique_ptr<Grid> mpGrid;
    std::unique_ptr<cCameraComponentSide> mpSide;
};

TEST_F(SideCamera, AStillHeroineIsFramedFromTheBlocksOffsets) {
    struct Case {
        const char* what;
        Vec3 position;
        float yaw;
        float front;
    };
    // Facing the camera's right (+x) turns the front offset over.
    const Case cases[] = {
        {"facing right", Vec3(1000, 50, 0), -90.0f, 70.0f},
        {"facing left", Vec3(-400, 0, 30), 90.0f, -70.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeCharacter(*mpPlayer, c.position, c.yaw);
        mpPlayer->mCenter = c.position + Vec3(0, 60, 0);
        cCameraComponentSide& component = side();
        component.reset();
        const Vec3 look = c.position + Vec3(c.front, 180, 0);
        expectNear(component.mLookAt, look, 1e-3f, "look-at");
        expectNear(component.mEye, look + Vec3(0, 1200 * std::sin(kTwoDegrees), -1200 * std::cos(kTwoDegrees)),
                   1e-2f, "eye");
        EXPECT_FLOAT_EQ(component.mFov, 39.5f);
        // Standing still, later frames keep the view.
        run(component, 10);
        expectNear(component.mLookAt, look, 1e-3f, "still");
    }

    mpPlayer->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    cCameraComponentSide& alone = side();
    alone.reset();
    EXPECT_EQ(alone.mLookAt, Vec3(0, 100, 0)) << "no player";
    EXPECT_EQ(alone.mEye, Vec3(0, 100, -1000));
}

TEST_F(SideCamera, TheSpringNeverOvershootsAndSnaps) {
    const float b = 1.0f / 120.0f;
    struct Case {
        const char* what;
        SPRING_T start;
        float target;
        SPRING_T expected;
    };
    const Case cases[] = {
        {"accelerates by the responsiveness", {0, 0}, 1, {0.05f * b, 0.05f * b}},
        {"downwards", {1, 0}, 0, {1 - 0.05f * b, -0.05f * b}},
        {"stops on the target instead of passing it", {0.999f, b}, 1, {1, b + 0.05f * (b - b)}},
        {"at the target only the velocity moves", {0.5f, 0.02f}, 0.5f, {0.5f, 0.02f - 0.05f * 0.02f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SPRING_T spring = c.start;
        cCameraComponentSide::approach(spring, c.target, b, 0.05f, 1.0f, false);
        EXPECT_NEAR(spring.mValue, c.expected.mValue, 1e-7f);
        EXPECT_NEAR(spring.mVelocity, c.expected.mVelocity, 1e-7f);
    }
    SPRING_T spring{0.2f, 0.3f};
    cCameraComponentSide::approach(spring, -0.7f, b, 0.05f, 1.0f, true);
    EXPECT_EQ(spring.mValue, -0.7f);
    EXPECT_EQ(spring.mVelocity, 0.0f);

    // Run to a target from afar: the value only ever approaches it, at most b a frame.
    spring = SPRING_T{};
    float last = 0.0f;
    for (int frame = 0; frame < 400; ++frame) {
        cCameraComponentSide::approach(spring, 0.5f, b, 0.05f, 1.0f, false);
        ASSERT_LE(spring.mValue, 0.5f) << frame;
        ASSERT_LE(spring.mValue - last, b + 1e-7f) << frame;
        last = spring.mValue;
    }
    EXPECT_EQ(spring.mValue, 0.5f);
}

TEST_F(SideCamera, AFullSpeedReversalLeadsFaster) {
    cCameraComponentSide& component = side();
    component.reset();
    // The largest change of the lead in a frame while she runs at the velocity.
    auto runAt = [&](float velocityX, int frames) {
        mpPlayer->mPosDelta = Vec3(velocityX, 0, 0);
        float fastest = 0.0f;
        for (int i = 0; i < frames; ++i) {
            const float before = component.mLead.mValue;
            run(component);
            fastest = std::max(fastest, std::fabs(component.mLead.mValue - before));
        }
        return fastest;
    };
    // From standing to half speed the spring keeps its base top speed.
    EXPECT_LE(runAt(3.5f, 300), 1.0f / 120.0f + 1e-6f);
    EXPECT_NEAR(component.mLead.mValue, 0.5f, 1e-6f);
    runAt(7.0f, 300);
    EXPECT_NEAR(component.mLead.mValue, 1.0f, 1e-6f);
    // Turned round at full speed: the top speed rises to about 1/30.
    const float reversal = runAt(-7.0f, 300);
    EXPECT_GT(reversal, 1.0f / 40.0f);
    EXPECT_LE(reversal, 1.0f / 30.0f + 1e-6f);
    EXPECT_NEAR(component.mLead.mValue, -1.0f, 1e-6f);
    // Leading: the look-at point sits 250 ahead of the still view (front +70, as she faces +x).
    EXPECT_NEAR(component.mLookAt.x, -250.0f + 70.0f, 0.5f);
}

TEST_F(SideCamera, TheGroundDropsFromTheRaysThatHit) {
    // Facing +x, her back rays fall at x 150, 350 and 600, from 200 above her.
    struct Case {
        const char* what;
        std::vector<CollisionOwnerDesc> ground;
        float down;
    };
    const Case cases[] = {
        {"10 lower keeps the view", {strip(-10, -1000, 1000)}, 0.0f},
        {"200 lower drops it fully", {strip(-200, 100, 1000)}, 1.0f},
        {"a miss is left out of the mean", {strip(-300, 100, 400)}, 1.0f},
        {"two of three rays, mean 105 lower", {strip(-10, 100, 250), strip(-200, 250, 500)}, 0.5f},
        {"nothing below her back", {strip(-500, -1000, 100)}, 0.0f},
        {"ground above the rays' start", {strip(300, 100, 1000)}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        groundOf(c.ground);
        cCameraComponentSide& component = side();
        component.reset();
        EXPECT_NEAR(component.mDown.mValue, c.down, 1e-5f);
    }

    // The dropped view: the look-at point lowered to her own height plus mDown_OffsetHeight,
    // the pitch turned to mDown_OffsetAngleY (6 degrees).
    groundOf({strip(-200, 100, 1000)});
    cCameraComponentSide& component = side();
    component.reset();
    EXPECT_NEAR(component.mLookAt.y, 0.0f, 1e-3f);
    const Vec3 view = component.mEye - component.mLookAt;
    EXPECT_NEAR(std::asin(view.y / 1200.0f), 0.10471976f, 1e-4f);
}

TEST_F(SideCamera, TheBossViewLeansTowardsTheFocus) {
    cCameraComponentSide& component = side();
    // A focus 215 from her head: the boss view holds fully.
    mpPlayer->mbBossFocus = 1;
    mpPlayer->mBattleCenter = Vec3(200, 180, 0);
    mEffects.mDof.mTargets[cDofUtility::NEAR] = 0.5f;
    component.reset();
    EXPECT_FLOAT_EQ(component.mEnemy.mValue, 1.0f);
    EXPECT_EQ(component.mFocus, Vec3(200, 180, 0));
    // Half way from the point 180 above her to the focus, 950 away, turned 0.4 x 5 degrees.
    expectNear(component.mLookAt, Vec3(100, 180, 0), 1e-3f, "look-at");
    const float yaw = 0.4f * 0.08726646f;
    expectNear(component.mEye, Vec3(100 - 950 * std::sin(yaw), 180, -950 * std::cos(yaw)), 1e-2f, "eye");
    EXPECT_FLOAT_EQ(mEffects.mDof.mNearLimit, 0.49f) << "lowered by enemy x 0.01";
    mEffects.mDof.mNearLimit = 0.2f;
    run(component);
    EXPECT_FLOAT_EQ(mEffects.mDof.mNearLimit, 0.2f) << "never raised";

    // The focus follows a moving boss at 0.02 a frame while the view holds.
    mpPlayer->mBattleCenter = Vec3(300, 180, 0);
    run(component);
    EXPECT_NEAR(component.mFocus.x, 202.0f, 1e-3f);

    // Far away the boss view fades out with the spring.
    mpPlayer->mBattleCenter = Vec3(2000, 180, 0);
    run(component, 400);
    EXPECT_LT(component.mEnemy.mValue, 1e-5f);
}

TEST_F(SideCamera, HerCentreStaysInsideTheVerticalView) {
    tGameCamera& camera = makeCamera();
    cCameraComponentSide component(&camera, "Move");
    // Her centre far below the framed point (a long fall).
    mpPlayer->mCenter = Vec3(0, -1500, 0);
    component.reset();
    const Vec3 look = component.mLookAt;
    const Vec3 eye = component.mEye;
    EXPECT_NEAR(eye.y - look.y, 1200 * std::sin(kTwoDegrees), 1e-2f) << "the eye moved with the look-at point";
    // Seen through that view, her centre is 0.9 of the half view below the look-at point.
    camera.mPosition = eye;
    camera.mTarget = look;
    camera.updateMatrices();
    float d[6];
    camera.getPlaneDistances(d, look, 0.0f);
    EXPECT_NEAR(look.y - (-1500.0f), 0.9f * d[0], 0.5f);

    // Inside the view nothing moves.
    mpPlayer->mCenter = Vec3(0, 60, 0);
    component.reset();
    EXPECT_NEAR(component.mLookAt.y, 180.0f, 1e-3f);
}

// A side stage frame by frame: the heroine walks right towards a boss that shows itself, is
// framed with it, and walks on once it is gone. The Side selector hands the view from "Move" to
// "Boss" and back, each over 120 frames, and the composed view is always a number.
TEST_F(SideCamera, ASideStageHandsOverToTheBossAndBack) {
    groundOf({strip(0, -1000, 1000)});
    tCharacter* boss = addCharacter(1, 7);
    boss->setPosition(Vec3(900, 0, 0));
    boss->mCenter = Vec3(900, 120, 0);
    boss->mHeight = 160.0f;
    tGameCamera& camera = makeCamera();
    camera.setupComponents();
    ASSERT_EQ(camera.getCurrentName(), Vx::hashString("Move"));
    const iCameraComponent* move = camera.findComponent("Move");
    const iCameraComponent* view = camera.findComponent("Boss");
    ASSERT_NE(move, nullptr);
    ASSERT_NE(view, nullptr);

    float x = -600.0f;
    std::vector<uint32_t> names;
    int bossFullFrame = -1;
    int moveBackFrame = -1;
    for (int frame = 0; frame < 900; ++frame) {
        // She walks right at 5 a frame until she stands before the boss.
        const float speed = x < 700.0f ? 5.0f : 0.0f;
        x += speed;
        placeCharacter(*mpPlayer, Vec3(x, 0, 0), -90.0f);
        mpPlayer->mCenter = Vec3(x, 60, 0);
        mpPlayer->mPosDelta = Vec3(speed, 0, 0);
        // The boss shows itself at frame 100 and is gone from frame 500.
        const bool present = frame >= 100 && frame < 500;
        mpPlayer->mbBossFocus = present ? 1 : 0;
        mpPlayer->mBattleCenter = boss->getPosition() + Vec3(0, 0.75f * boss->mHeight, 0);
        if (present) {
            boss->setFlag(2, 0x20);
        } else {
            boss->clearFlag(2, 0x20);
            boss->setFlag(3, tCharacter::SWITCH_FLAG_DISP);
        }
        step();

        const Vec3 eye = camera.mPosition;
        const Vec3 look = camera.mTarget;
        ASSERT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z)) << frame;
        ASSERT_TRUE(std::isfinite(look.x) && std::isfinite(look.y) && std::isfinite(look.z)) << frame;
        ASSERT_NEAR(move->mWeight + view->mWeight, 1.0f, 1e-5f) << frame;
        if (names.empty() || names.back() != camera.getCurrentName()) names.push_back(camera.getCurrentName());
        if (bossFullFrame < 0 && view->mWeight >= 1.0f) bossFullFrame = frame;
        if (frame >= 500 && moveBackFrame < 0 && move->mWeight >= 1.0f) moveBackFrame = frame;
        if (frame == 160) {
            // Half way through the blend into the boss view.
            EXPECT_GT(view->mWeight, 0.2f);
            EXPECT_LT(view->mWeight, 0.8f);
        }
    }
    EXPECT_EQ(names, (std::vector<uint32_t>{Vx::hashString("Move"), Vx::hashString("Boss"),
                                            Vx::hashString("Move")}));
    EXPECT_EQ(bossFullFrame, 100 + 120);
    EXPECT_EQ(moveBackFrame, 500 + 120);
    // At the end she stands at 700 with the boss gone: the side view frames her again.
    EXPECT_NEAR(camera.mTarget.x, 700.0f + 70.0f, 1.0f);
}

}  // namespace
}  // namespace yoha::test
