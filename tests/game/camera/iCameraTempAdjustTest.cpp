/*
 * Checks the temporary adjustments that shift a camera's view by front, up, far and fov amounts.
 * An adjustment is keyed by kind and target id and handed to the camera, which applies those it
 * holds in the order they were added and scales them by a weight that can fade. It ends through a
 * release, the loss of its target or a camera reset. The fixture's component gives a still base
 * view, so a change in position, target or fov comes from the adjustments alone.
 */
#include "camera/iCameraTempAdjust.h"

#include <gtest/gtest.h>

#include <memory>

#include "camera/cCameraComponentFix.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "game/camera/CameraTestSupport.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// A camera fixed at eye (0, 100, -500) looking at (0, 100, 0) with fov 40, which the test
// adjusts and reads after every frame's apply.
class TempAdjusts : public CameraWorld {
protected:
    TempAdjusts() {
        tGameCamera& camera = makeCamera();
        auto fix = std::make_unique<cCameraComponentFix>(&camera, "Fix");
        fix->mData.mPosition = Vec3(0, 100, -500);
        fix->mData.mLookat = Vec3(0, 100, 0);
        fix->mData.mFov = 40.0f;
        fix->mData.mPanRate = 0.0f;
        camera.addComponent(std::move(fix));
        camera.setSelector(std::make_unique<cCameraComponentSelectorFix>());
        camera.reset();
        // Team 2, id 7 is the target that full() names by default. Its facing of 90 degrees points
        // along -x.
        mpTarget = addCharacter(2, 7);
        placeCharacter(*mpTarget, Vec3(0, 0, 0), 90.0f);
    }
    // An adjustment of the target at full weight.
    std::unique_ptr<iCameraTempAdjust> full(uint8_t kind = iCameraTempAdjust::KIND_CHARACTER,
                                            int32_t id = 7) {
        auto adjust = iCameraTempAdjust::create(kind, id);
        // At weight 1 the whole offset shows on the first step(), with no fade to wait for.
        adjust->mWeight.setValue(1.0f);
        return adjust;
    }
    tGameCamera& camera() { return *mpCamera; }

    tCharacter* mpTarget = nullptr;
};

TEST_F(TempAdjusts, CreateByKind) {
    EXPECT_EQ(iCameraTempAdjust::create(0, 1)->getKind(), 0);
    EXPECT_EQ(iCameraTempAdjust::create(1, 1)->getKind(), 1);
    // An unknown kind yields null, and a camera given null adds nothing.
    EXPECT_EQ(iCameraTempAdjust::create(2, 1), nullptr);
    camera().setTempAdjust(nullptr);
    EXPECT_EQ(camera().getTempAdjustCount(), 0u);
}

TEST_F(TempAdjusts, OffsetsMoveTheView) {
    struct Case {
        const char* what;
        uint8_t absolute;  // the four-bit value
        float front, up, far, fov;
        Vec3 eye, look;
        float expectedFov;
    };
    // The bits are 1 front, 2 up, 4 far and 8 fov, so 14 sets the last three. A relative far adds
    // to the eye's signed distance, -500 - 200 = -700, while an absolute one replaces it with
    // -900. Fov is held at 5 or more in both modes: 40 - 80 = -40 gives 5, and so does an absolute
    // 1.
    const Case cases[] = {
        // Facing 90 degrees: front 100 moves both by -100 in x.
        {"front along the facing", 0, 100, 0, 0, 0, {-100, 100, -500}, {-100, 100, 0}, 40},
        {"absolute front", 1, 500, 0, 0, 0, {500, 100, -500}, {500, 100, 0}, 40},
        {"up and far", 0, 0, 30, -200, 5, {0, 130, -700}, {0, 130, 0}, 45},
        {"absolute up, far and fov", 14, 0, 300, -900, 20, {0, 300, -900}, {0, 300, 0}, 20},
        {"fov at least 5", 0, 0, 0, 0, -80, {0, 100, -500}, {0, 100, 0}, 5},
        {"absolute fov at least 5", 8, 0, 0, 0, 1, {0, 100, -500}, {0, 100, 0}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto adjust = full();
        adjust->setAbsoluteBits(c.absolute);
        adjust->mFront = c.front;
        adjust->mUp = c.up;
        adjust->mFar = c.far;
        adjust->mFov = c.fov;
        camera().setTempAdjust(std::move(adjust));
        step();
        EXPECT_NEAR(Vec3::distance(camera().mPosition, c.eye), 0.0f, 1e-3f);
        EXPECT_NEAR(Vec3::distance(camera().mTarget, c.look), 0.0f, 1e-3f);
        EXPECT_NEAR(camera().mFov, c.expectedFov, 1e-4f);
        camera().reset();
        EXPECT_EQ(camera().getTempAdjustCount(), 0u) << "a reset deletes the adjustments";
    }
}

TEST_F(TempAdjusts, TwoAdjustmentsStack) {
    auto first = full();
    // The order matters: the absolute front sets x to 500, then the second adjustment, whose
    // target faces 90 degrees, moves it by -100 to 400. The other way round, x would end at 500.
    first->setAbsoluteBits(1);
    first->mFront = 500.0f;
    auto second = full(iCameraTempAdjust::KIND_CHARACTER, 8);
    addCharacter(2, 8)->mAngle.y = 90.0f;
    second->mFront = 100.0f;
    second->mFov = 10.0f;
    camera().setTempAdjust(std::move(first));
    camera().setTempAdjust(std::move(second));
    step();
    EXPECT_NEAR(camera().mTarget.x, 400.0f, 1e-3f);
    EXPECT_NEAR(camera().mPosition.x, 400.0f, 1e-3f);
    EXPECT_NEAR(camera().mFov, 50.0f, 1e-4f);
}

TEST_F(TempAdjusts, TheSameKeyReplacesInPlaceAndRestartsTheWeight) {
    auto first = full();
    first->mFront = 100.0f;
    camera().setTempAdjust(std::move(first));
    // The same id under another kind is another key, so this adds a second entry.
    camera().setTempAdjust(full(iCameraTempAdjust::KIND_EVENT, 7));
    step();
    iCameraTempAdjust* kept = camera().findTempAdjust(iCameraTempAdjust::KIND_CHARACTER, 7);
    ASSERT_NE(kept, nullptr);

    // The settings come from the new adjustment, so the old front of 100 drops back to 0, while
    // the object and its place in the order stay.
    auto again = iCameraTempAdjust::create(iCameraTempAdjust::KIND_CHARACTER, 7);
    again->mUp = 50.0f;
    again->mWeightScale = 0.5f;
    again->fadeIn(10);
    camera().setTempAdjust(std::move(again));
    EXPECT_EQ(camera().getTempAdjustCount(), 2u);
    EXPECT_EQ(camera().findTempAdjust(iCameraTempAdjust::KIND_CHARACTER, 7), kept) << "kept its place";
    EXPECT_FLOAT_EQ(kept->mFront, 0.0f);
    EXPECT_FLOAT_EQ(kept->mUp, 50.0f);
    EXPECT_FLOAT_EQ(kept->mWeightScale, 0.5f);
    EXPECT_FLOAT_EQ(kept->mWeight.mCurrent, 0.0f);
    EXPECT_TRUE(kept->mWeight.isActive());
    // Fading in from 0 over 10 frames.
    step();
    EXPECT_NEAR(camera().mTarget.y, 100.0f, 1e-4f);
    // Twelve frames in all outlast the 10-frame fade. Up 50 at a weight scale of 0.5 raises the
    // target from 100 to 125.
    step(11);
    EXPECT_NEAR(camera().mTarget.y, 125.0f, 1e-3f);
}

TEST_F(TempAdjusts, ReleaseDeletesOnceFaded) {
    auto adjust = full();
    adjust->mFront = 100.0f;
    camera().setTempAdjust(std::move(adjust));
    step();
    ASSERT_NEAR(camera().mTarget.x, -100.0f, 1e-3f);
    // 0 frames: no effect in this frame's apply, and gone after it.
    EXPECT_TRUE(camera().releaseTempAdjust(iCameraTempAdjust::KIND_CHARACTER, 7, 0));
    step();
    EXPECT_NEAR(camera().mTarget.x, 0.0f, 1e-3f);
    EXPECT_EQ(camera().getTempAdjustCount(), 0u);
    EXPECT_FALSE(camera().releaseTempAdjust(iCameraTempAdjust::KIND_CHARACTER, 7, 0));

    // Over 20 frames: the effect falls away, then the adjustment goes.
    adjust = full();
    adjust->mFront = 100.0f;
    camera().setTempAdjust(std::move(adjust));
    step();
    EXPECT_TRUE(camera().releaseTempAdjust(iCameraTempAdjust::KIND_CHARACTER, 7, 20));
    // Ten of the 20 frames leave part of the -100 shift. Twelve more go past the end, and the
    // adjustment is deleted.
    step(10);
    EXPECT_GT(camera().mTarget.x, -100.0f);
    EXPECT_LT(camera().mTarget.x, 0.0f);
    EXPECT_EQ(camera().getTempAdjustCount(), 1u);
    step(12);
    EXPECT_EQ(camera().getTempAdjustCount(), 0u);
    EXPECT_NEAR(camera().mTarget.x, 0.0f, 1e-3f);
}

TEST_F(TempAdjusts, ALostTargetReleasesOver30Frames) {
    // Has to exist before the event object, which findObject() must return below. Declared first,
    // it is also destroyed last.
    sEvent events;
    auto object = std::make_unique<cEventObject>();
    const auto uid = static_cast<int32_t>(object->mUid);
    ASSERT_EQ(events.findObject(object->mUid), object.get());

    auto character = full();
    character->mFront = 100.0f;
    camera().setTempAdjust(std::move(character));
    auto event = full(iCameraTempAdjust::KIND_EVENT, uid);
    event->mUp = 40.0f;
    camera().setTempAdjust(std::move(event));
    // A second character that must exist, and does not.
    auto pair = full(iCameraTempAdjust::KIND_CHARACTER, 9);
    addCharacter(2, 9);
    // Character 9 exists but its partner 99 does not, so this one is released on the first step()
    // while the other two stay.
    static_cast<cCTAdjust_Character&>(*pair).mOtherId = 99;
    camera().setTempAdjust(std::move(pair));
    step();
    EXPECT_FALSE(camera().findTempAdjust(iCameraTempAdjust::KIND_CHARACTER, 7)->isReleased());
    EXPECT_FALSE(camera().findTempAdjust(iCameraTempAdjust::KIND_EVENT, uid)->isReleased());
    EXPECT_TRUE(camera().findTempAdjust(iCameraTempAdjust::KIND_CHARACTER, 9)->isReleased());

    mCharacterManager.getTeam(2).remove(mpTarget);
    object.reset();
    step();
    for (uint8_t kind : {iCameraTempAdjust::KIND_CHARACTER, iCameraTempAdjust::KIND_EVENT}) {
        // KIND_CHARACTER is 0, so the character adjustment is looked up by id 7 and the event one
        // by its uid.
        const iCameraTempAdjust* adjust = camera().findTempAdjust(kind, kind == 0 ? 7 : uid);
        ASSERT_NE(adjust, nullptr);
        EXPECT_TRUE(adjust->isReleased());
        EXPECT_FLOAT_EQ(adjust->mWeight.mDuration, 30.0f);
    }
    // 31 frames outlast the 30-frame fades; the one for character 9 began a step earlier.
    step(31);
    EXPECT_EQ(camera().getTempAdjustCount(), 0u);
}

TEST_F(TempAdjusts, KeepAngleHoldsTheFirstFacing) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        auto adjust = full();
        adjust->mFront = 100.0f;
        // With the flag, the facing of the first step() is held: front 100 at 90 degrees stays at
        // x = -100 after the turn. Without it, the new facing moves the target to z = -100.
        if (keep) adjust->mFlags |= iCameraTempAdjust::FLAG_KEEP_ANGLE;
        camera().setTempAdjust(std::move(adjust));
        step();
        mpTarget->mAngle.y = 0.0f;  // now facing -z
        step();
        if (keep) {
            EXPECT_NEAR(camera().mTarget.x, -100.0f, 1e-3f);
            EXPECT_NEAR(camera().mTarget.z, 0.0f, 1e-3f);
        } else {
            EXPECT_NEAR(camera().mTarget.x, 0.0f, 1e-3f);
            EXPECT_NEAR(camera().mTarget.z, -100.0f, 1e-3f);
        }
        mpTarget->mAngle.y = 90.0f;
        camera().reset();
    }
}

TEST_F(TempAdjusts, AJointPinsTheLookAt) {
    auto adjust = full();
    // The joint fields belong to the character kind, so the cast relies on full() creating that
    // kind by default.
    auto& character = static_cast<cCTAdjust_Character&>(*adjust);
    character.mJoint = "Head";
    character.mJointOffset = Vec3(0, 150, 0);
    placeCharacter(*mpTarget, Vec3(300, 20, 0), 90.0f);
    camera().setTempAdjust(std::move(adjust));
    step();
    // The offset adds to the character's place: 20 + 150 = 170 replaces the look-at height of 100,
    // and the eye moves sideways along with it to x = 300.
    EXPECT_NEAR(camera().mTarget.x, 300.0f, 1e-3f);
    EXPECT_NEAR(camera().mTarget.y, 170.0f, 1e-3f);
    EXPECT_NEAR(camera().mPosition.x, 300.0f, 1e-3f);
}

}  // namespace
}  // namespace yoha::test
