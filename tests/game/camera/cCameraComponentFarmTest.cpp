/*
 * Checks the two camera views of the farming scenes, one on a rice hill and one for soil work,
 * against positions worked out by hand. The fixture sets up a heroine, a paddy and one hill, and
 * both components hang on one camera and read that shared state. A test changes the heroine or the
 * soil, calls ine() or soilwork() for a fresh component, resets it and then steps it. The two
 * weights steer a step: a previous weight of 0 with a present weight of 1 counts as a return from
 * idle and turns the view anew.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "camera/cCameraComponentIne.h"
#include "camera/cCameraComponentSoilworkFix.h"
#include "character/tYoruneFarm.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "framework/collision/GridTestSupport.h"
#include "game/camera/CameraTestSupport.h"
#include "stage/tTanbo.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Vx::Vec2;
using Vx::Vec3;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegree = kPi / 180.0f;

// The farming heroine as the player, working the rice hill at (100, 0, 200) of a paddy whose
// origin is (1000, 10, 0); her ground contact 100 nearer along -z.
class FarmCameras : public CameraWorld {
protected:
    FarmCameras() : mPaddy(tTanbo::KIND_PADDY) {
        // The base fixture's player is taken out of play, so that the heroine added below is found
        // as the player.
        mpPlayer->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
        auto heroine = std::make_unique<BarePlayer<tYoruneFarm>>();
        // The plain pointer is kept because ownership moves to mCharacters.
        mpHeroine = heroine.get();
        mpHeroine->mId = 2;
        mpHeroine->mPlayerMode = 1;
        mCharacters.push_back(std::move(heroine));
        mCharacterManager.getTeam(0).add(mpHeroine);

        mPaddy.mWorld.r3 = Vx::Vec4(1000, 10, 0, 1);
        cSpecTanboInakabu hill(0, 0, 0);
        hill.mMatrix = Vx::Matrix::identity;
        // The hill's place is relative to the paddy: (1000, 10, 0) + (100, 0, 200) = (1100, 10,
        // 200), the point the rice view is measured from.
        hill.mMatrix.r3 = Vx::Vec4(100, 0, 200, 1);
        soil().Inakabus.push_back(hill);
        mpHeroine->mPaddy = &mPaddy;
        mpHeroine->mTargetHill = 0;
        mpHeroine->mGroundPos = Vec3(1100, 10, 100);
        placeCharacter(*mpHeroine, Vec3(1100, 10, 100), 180.0f);
    }
    ~FarmCameras() override {
        // The components go before the stage, and the stage before mpGrid. Left to the
        // destructors, the grid would go first, as it belongs to this class and the stage to the
        // base, while the stage still refers to it.
        mpIne.reset();
        mpSoilwork.reset();
        mpStages.reset();
        mpStage.reset();
    }
    // One camera for every component the test makes.
    tGameCamera& camera() { return mpCamera ? *mpCamera : makeCamera(); }
    cSpecTanboSoil& soil() { return *mSpec.getTanbo()->getSoil(); }
    cCameraComponentIne& ine() {
        // Each call replaces the component, so a reference from an earlier call is no longer
        // valid.
        mpIne = std::make_unique<cCameraComponentIne>(&camera(), "Ine");
        return *mpIne;
    }
    cCameraComponentSoilworkFix& soilwork() {
        mpSoilwork = std::make_unique<cCameraComponentSoilworkFix>(&camera(), "SoilworkFix");
        return *mpSoilwork;
    }
    template <class T>
    static void run(T& component, int frames) {
        component.mWeight = 1.0f;
        // With both weights at 1 the component counts as already showing, so its angles are not
        // turned back to the start.
        component.mPrevWeight = 1.0f;
        for (int i = 0; i < frames; ++i) component.update();
    }
    // The value stays on the pad until the next call or until mpPads is dropped, so every update
    // in between reads the same push.
    void stick(const Vec2& value) {
        mpPads = std::make_unique<Vx::sPad>(std::make_unique<NoDevices>());
        mpPads->getPads().push_back(std::make_unique<FakePad>(2));
        mpPads->setActiveIndex(0);
        mpPads->getPads().back()->mSub = value;
    }

    sSpec mSpec;
    tTanbo mPaddy;
    tYoruneFarm* mpHeroine = nullptr;
    std::unique_ptr<Vx::sPad> mpPads;
    std::unique_ptr<Grid> mpGrid;
    std::unique_ptr<cCameraComponentIne> mpIne;
    std::unique_ptr<cCameraComponentSoilworkFix> mpSoilwork;
};

TEST_F(FarmCameras, NothingMovesWhileSheIsNotTheActiveFarmHeroine) {
    struct Case {
        const char* what;
        uint32_t name;
        uint8_t mode;
        int16_t hill;
        bool soilworkMoves;
    };
    // Each row sets name, mode and hill, so nothing carries over from the row before. In the last
    // row a hill of -1 stops the rice view alone.
    const Case cases[] = {
        {"another name", Vx::hashString("Zuro"), 1, 0, false},
        {"mode 2", Vx::hashString("Yorune"), 2, 0, false},
        {"no work spot (the soilwork view does not need one)", Vx::hashString("Yorune"), 3, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mpHeroine->mNameHash = c.name;
        mpHeroine->mPlayerMode = c.mode;
        mpHeroine->mTargetHill = c.hill;
        cCameraComponentIne& rice = ine();
        cCameraComponentSoilworkFix& work = soilwork();
        for (iCameraComponent* component : {static_cast<iCameraComponent*>(&rice), static_cast<iCameraComponent*>(&work)}) {
            // Recognisable values that must survive both the reset and the update when the view is
            // not to move.
            component->mEye = Vec3(1, 2, 3);
            component->mLookAt = Vec3(4, 5, 6);
            component->reset();
            component->mWeight = 1.0f;
            component->update();
        }
        EXPECT_EQ(rice.mEye, Vec3(1, 2, 3));
        EXPECT_EQ(rice.mLookAt, Vec3(4, 5, 6));
        EXPECT_EQ(work.mEye != Vec3(1, 2, 3), c.soilworkMoves);
    }
}

TEST_F(FarmCameras, TheRicePlantViewGrowsWithTheSoilLevel) {
    struct Case {
        float level;
        float distance;
        float height;
    };
    // The distance is 120 + 130 * level and the height 15 + 45 * level, with the level held to
    // 0..1. At 0.5 that gives 185 and 37.5, while -1 counts as 0 and 2 as 1.
    const Case cases[] = {{0, 120, 15}, {0.5f, 185, 37.5f}, {1, 250, 60}, {-1, 120, 15}, {2, 250, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        soil().mDry = c.level;
        cCameraComponentIne& rice = ine();
        rice.reset();
        EXPECT_NEAR(Vec3::distance(rice.mLookAt, Vec3(1100, 10 + c.height, 200)), 0.0f, 1e-3f);
        EXPECT_NEAR(Vec3::distance(rice.mEye, rice.mLookAt), c.distance, 1e-3f);
        // Seen from beside her: yaw from her ground contact towards the hill, 20 degrees down.
        EXPECT_NEAR(rice.mYaw, std::atan2(-100.0f, 0.0f) - kPi / 2 - kPi / 4, 1e-5f);
        EXPECT_NEAR(rice.mPitch, -20 * kDegree, 1e-6f);
        // A negative pitch puts the eye above the look-at point: at level 0 by 120 * sin(20
        // degrees), about 41.
        EXPECT_NEAR(rice.mEye.y - rice.mLookAt.y, c.distance * std::sin(20 * kDegree), 1e-3f);
    }
    // Standing on the hill's spot the direction falls back to (0, 1).
    mpHeroine->mGroundPos = Vec3(1100, 10, 200);
    cCameraComponentIne& rice = ine();
    rice.reset();
    // This is -225 degrees, the same yaw as in the loop. With a direction of (0, 0) the arc
    // tangent would be 0 and the yaw -135 degrees.
    EXPECT_NEAR(rice.mYaw, std::atan2(-1.0f, 0.0f) - kPi / 2 - kPi / 4, 1e-5f);
}

TEST_F(FarmCameras, PitchInputStopsAtTheHorizonAndAt45DegreesDown) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "rice plant" : "soil work");
        iCameraComponent* component = kind == 0 ? static_cast<iCameraComponent*>(&ine()) : &soilwork();
        // Binds to the component that the line above has just made, so the two lines must keep
        // their order.
        float& pitch = kind == 0 ? mpIne->mPitch : mpSoilwork->mPitch;
        component->reset();
        stick(Vec2(0, -1));  // pushed up: 3 degrees a frame up
        component->mWeight = 1.0f;
        component->mPrevWeight = 1.0f;
        component->update();
        EXPECT_NEAR(pitch, -17 * kDegree, 1e-5f);
        // Ten more steps would lead from -17 to +13 degrees, but the pitch stops at exactly 0.
        for (int i = 0; i < 10; ++i) component->update();
        EXPECT_EQ(pitch, 0.0f);
        stick(Vec2(0, 1));
        // Twenty steps of 3 degrees would reach -60, so the limit of -45 is met on the way.
        for (int i = 0; i < 20; ++i) component->update();
        EXPECT_NEAR(pitch, -kPi / 4, 1e-6f);
        // Without the pad the second round begins with no stick pushed.
        mpPads.reset();
    }
}

TEST_F(FarmCameras, TheSoilworkViewLooksFromTheFieldsReferencePoint) {
    // Yaw and pitch 0: the eye 450 from her orbit centre, level with it, towards (0, -, -1110).
    placeCharacter(*mpHeroine, Vec3(300, 0, 500), 30.0f);
    // Her matrix's r2 points backwards, so subtracting it puts the centre 50 ahead of her as well
    // as 50 up.
    const Vec3 centre = mpHeroine->getPosition() + Vec3(0, 50, 0) -
                        Vec3(mpHeroine->mMatrix.r2.x, 0, mpHeroine->mMatrix.r2.z) * 50.0f;
    cCameraComponentSoilworkFix& work = soilwork();
    work.reset();
    EXPECT_FLOAT_EQ(work.mFov, 40.0f);
    // Set after the reset, which chooses its own angles.
    work.mYaw = 0.0f;
    work.mPitch = 0.0f;
    // The view eases in, so it is given enough frames to settle within the tolerances.
    run(work, 400);
    EXPECT_NEAR(Vec3::distance(work.mLookAt, centre), 0.0f, 1e-3f);
    EXPECT_NEAR(Vec3::distance(work.mEye, centre), 450.0f, 1e-2f);
    EXPECT_NEAR(work.mEye.y, centre.y, 1e-3f);
    // The height is left out of the direction because the eye is level with the centre.
    const Vec3 towards = Vec3::normalize(Vec3(0 - centre.x, 0, -1110 - centre.z));
    EXPECT_NEAR(Vec3::distance(work.mEye, centre + towards * 450.0f), 0.0f, 1e-2f);

    // After an idle frame it turns behind her, 20 degrees down.
    work.mPrevWeight = 0.0f;
    work.mWeight = 1.0f;
    work.update();
    EXPECT_NEAR(work.mYaw, std::atan2(mpHeroine->mMatrix.r2.z, -mpHeroine->mMatrix.r2.x) + kPi / 2, 1e-5f);
    EXPECT_NEAR(work.mPitch, -20 * kDegree, 1e-6f);
}

TEST_F(FarmCameras, AWallPullsTheSoilworkEyeIn) {
    // Facing -z at (0, 0, 500): the orbit centre (0, 50, 450), looked at from -z.
    placeCharacter(*mpHeroine, Vec3(0, 0, 500), 0.0f);
    makeStage(4);
    // Eight cells of 250 from -1000 reach 1000, so both the wall and the heroine lie inside the
    // grid.
    mpGrid = std::make_unique<Grid>(gridHeader(Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
    // A wall in the plane z = 250 facing +z, towards her.
    CollisionOwnerDesc wall;
    wall.vertices = {{200, -100, 250}, {200, 300, 250}, {-200, -100, 250}, {-200, 300, 250}};
    // Both triangles wind so that their normals point along +z, the side she stands on.
    wall.triangles = {0, 1, 2, 2, 1, 3};
    addOwners(*mpGrid, {wall});
    mpStage->setStaticGrid(mpGrid.get());
    cCameraComponentSoilworkFix& work = soilwork();
    work.reset();
    work.mYaw = 0.0f;
    work.mPitch = 0.0f;
    // With nothing in the way the eye would settle at z = 450 - 450 = 0, behind the wall at 250.
    run(work, 400);
    // 200 to the wall, pushed 20 off it.
    EXPECT_NEAR(Vec3::distance(work.mEye, Vec3(0, 50, 270)), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace yoha::test
