// The camera target component: when it acts, the relative bend easing in and out, the event
// camera request shared by two targets, and its JSON.
#include "event/cEvComCameraTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camera/cCameraComponentFix.h"
#include "camera/iCameraTempAdjust.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "game/camera/CameraTestSupport.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

// Runs an event's camera target component inside a small camera world and checks what reaches the
// camera. target() builds an event and its component from JSON keys, touch() puts the player in or
// out of the volume, and the component's update() turns that state into an effect. A relative
// target creates a camera adjust found by the event's uid, while the other targets fill a shared
// view and claim the camera's event request. Easing and the choice of the shown view happen in
// step(), so the tests alternate update() and step().
class EvComCameraTargetTest : public CameraWorld {
protected:
    // An event whose camera target is read from the keys; the player touches it when asked.
    cEvComCameraTarget& target(const std::string& keys, bool touching = true) {
        // Events are held by pointer, so component and event references handed out earlier stay
        // valid when the vector grows.
        mEventObjects.push_back(std::make_unique<cEventObject>());
        cEventObject& event = *mEventObjects.back();
        if (touching) event.mStatus |= cEventObject::STATUS_TOUCH;
        auto made = iEventComponent::createComponent(&event, iEventComponent::TYPE_CAMERA_TARGET);
        made->readInternalChild(parseObject("{" + keys + "}"));
        auto& component = static_cast<cEvComCameraTarget&>(*made);
        event.addComponent(std::move(made));
        return component;
    }
    // Changes the touch bit alone and keeps the other status bits; the camera sees nothing of it
    // until the component's next update.
    static void touch(cEvComCameraTarget& component, bool touching) {
        cEventObject& event = *component.getObject();
        event.mStatus = touching ? (event.mStatus | cEventObject::STATUS_TOUCH)
                                 : (event.mStatus & ~cEventObject::STATUS_TOUCH);
    }
    // Null before an update has created the adjust, and null again once the camera has dropped it.
    iCameraTempAdjust* adjustOf(const cEvComCameraTarget& component) const {
        return mpCamera->findTempAdjust(iCameraTempAdjust::KIND_EVENT,
                                        static_cast<int32_t>(component.getObject()->mUid));
    }
    static std::string written(const iEventComponent& component) {
        std::string out;
        component.writeInternal(out, 0);
        return out;
    }

    sEvent mEvents;
    std::vector<std::unique_ptr<cEventObject>> mEventObjects;
};

TEST_F(EvComCameraTargetTest, TheVolumeAndTheBattleFlagsDecideWhenItActs) {
    const struct {
        const char* flag;
        bool touching;
        uint8_t battle;
        bool inEffect;
    } cases[] = {
        {"", true, 0, true},        {"", false, 0, false},          {"Battle,", true, 0, false},
        {"Battle,", true, 1, true}, {"NonBattle,", true, 1, false}, {"NonBattle,", true, 0, true},
    };
    for (const auto& c : cases) {
        mpPlayer->mInBattle = c.battle;
        cEvComCameraTarget& component = target(std::string("\"Flag\":\"") + c.flag + "\"", c.touching);
        EXPECT_EQ(component.isInEffect(), c.inEffect) << c.flag << " " << c.touching << " " << int(c.battle);
    }
    // Without a player the battle flags do not hold it back.
    mCharacterManager.getTeam(0).clear();
    // The event is touched by default. With a player out of battle the same keys are refused, as
    // the third case above shows.
    EXPECT_TRUE(target("\"Flag\":\"Battle,\"").isInEffect());
}

TEST_F(EvComCameraTargetTest, TheRelativeBendEasesInOutAndBackToOne) {
    makeCamera();
    cEvComCameraTarget& component =
        target(R"("Flag":"Relative,Battle,","mCameraPosition":"10,20,-300","mCameraFov":"5")");
    // "Battle" while the player is not in battle: nothing, even inside the volume.
    component.update(1.0f);
    EXPECT_EQ(adjustOf(component), nullptr);

    mpPlayer->mInBattle = 1;
    component.update(1.0f);
    iCameraTempAdjust* adjust = adjustOf(component);
    ASSERT_NE(adjust, nullptr);
    // A relative target reads the position key as offsets: 10 goes to mFront, 20 to mUp and -300
    // to mFar.
    EXPECT_EQ(adjust->mFront, 10.0f);
    EXPECT_EQ(adjust->mUp, 20.0f);
    EXPECT_EQ(adjust->mFar, -300.0f);
    EXPECT_EQ(adjust->mFov, 5.0f);
    // The update that creates the adjust leaves its weight at 0; the easing runs in step().
    EXPECT_EQ(adjust->mWeight.mCurrent, 0.0f);
    // Halfway through the 120 frames the test asks only for a value between the ends, so it does
    // not depend on the shape of the curve.
    step(60);
    EXPECT_GT(adjust->mWeight.mCurrent, 0.0f);
    EXPECT_LT(adjust->mWeight.mCurrent, 1.0f);
    // 60 + 61 = 121 frames, one past the 120, so the weight rests at exactly 1.
    step(61);
    EXPECT_EQ(adjust->mWeight.mCurrent, 1.0f) << "in over 120 frames";

    touch(component, false);
    component.update(1.0f);
    // Leaving the volume marks the adjust as released but does not remove it; the camera keeps it
    // while the weight runs down.
    EXPECT_TRUE(adjust->isReleased());
    step(60);
    const float halfOut = adjust->mWeight.mCurrent;
    EXPECT_GT(halfOut, 0.0f);
    EXPECT_LT(halfOut, 1.0f);

    // The player returns in the middle of the fade, when the lookup by uid still succeeds, so the
    // release is taken back on the same object.
    touch(component, true);
    component.update(1.0f);
    ASSERT_EQ(adjustOf(component), adjust) << "found again, not made anew";
    EXPECT_FALSE(adjust->isReleased());
    step(121);
    EXPECT_EQ(adjust->mWeight.mCurrent, 1.0f);

    // Out and gone: the camera drops it once faded, and re-entry makes a new one from 0.
    touch(component, false);
    component.update(1.0f);
    // After this fade the camera has let go of the adjust, so the local pointer must not be read
    // from here on.
    step(121);
    EXPECT_EQ(adjustOf(component), nullptr);
}

TEST_F(EvComCameraTargetTest, TheEventRequestStaysWithTheTargetThatHoldsIt) {
    // With stage 1 the camera has an event request after setupComponents; with stage 0, used at
    // the end, it has none.
    makeStage(1);
    tGameCamera& camera = makeCamera();
    camera.setupComponents();
    ASSERT_NE(camera.getEventRequest(), nullptr);
    const uint32_t kEvent = Vx::hashString("Event");
    cEvComCameraTarget& first =
        target(R"("mCameraPosition":"1,2,3","mCameraLookat":"4,5,6","mCameraFov":"30",)"
               R"("mCameraTwist":"7","mCameraPan":"0.5")");
    cEvComCameraTarget& second = target(R"("mCameraPosition":"9,9,9","mCameraFov":"50")");
    // The request keeps a signed id, with -1 for no owner, so the uid is cast before the two are
    // compared.
    const auto idOf = [](const cEvComCameraTarget& c) { return static_cast<int32_t>(c.getObject()->mUid); };

    first.update(1.0f);
    EXPECT_EQ(camera.getEventRequest()->mName, kEvent);
    EXPECT_EQ(camera.getEventRequest()->mId, idOf(first));
    // Fetched once and read again further down: both targets write into this one view, so its
    // field of view goes from 30 to 50.
    const auto* view = static_cast<const cCameraComponentFix*>(camera.findComponent(kEvent));
    EXPECT_EQ(view->mData.mLookat.y, 5.0f);
    EXPECT_EQ(view->mData.mFov, 30.0f);
    EXPECT_EQ(view->mData.mTwist, 7.0f);
    EXPECT_EQ(view->mData.mPanRate, 0.5f);
    step();
    EXPECT_EQ(camera.getCurrentName(), kEvent) << "the side selector shows the requested view";

    // The first target is still touched here, so the latest update takes the request over without
    // waiting for a release.
    second.update(1.0f);
    EXPECT_EQ(camera.getEventRequest()->mId, idOf(second));
    touch(first, false);
    first.update(1.0f);
    EXPECT_EQ(camera.getEventRequest()->mId, idOf(second)) << "only the owner clears the request";
    EXPECT_EQ(view->mData.mFov, 50.0f);

    touch(second, false);
    second.update(1.0f);
    EXPECT_EQ(camera.getEventRequest()->mName, 0u);
    EXPECT_EQ(camera.getEventRequest()->mId, -1);

    // A camera without the record is left alone.
    makeStage(0);
    tGameCamera& fixed = makeCamera();
    fixed.setupComponents();
    EXPECT_EQ(fixed.getEventRequest(), nullptr);
    touch(first, true);
    // The target is touched again, so this update does act and has to get by without a request to
    // write to.
    first.update(1.0f);
}

TEST_F(EvComCameraTargetTest, JsonWritesFlagsOnlyWhenSetWithTheirTrailingComma) {
    cEvComCameraTarget& plain = target("");
    // Neither the flags nor the pan appear at their defaults, while the other four keys are
    // written even when zero.
    EXPECT_EQ(written(plain),
              "\"mCameraPosition\"\t: \"0,0,0\",\n\"mCameraLookat\"\t: \"0,0,0\",\n\"mCameraFov\"\t: \"0\",\n"
              "\"mCameraTwist\"\t: \"0\",\n");
    cEvComCameraTarget& set = target(R"("Flag":"Relative,NonBattle,","mCameraPan":"0.25","mCameraFov":"40")");
    EXPECT_EQ(set.mFlags, cEvComCameraTarget::FLAG_RELATIVE | cEvComCameraTarget::FLAG_NON_BATTLE);
    const std::string text = written(set);
    EXPECT_NE(text.find("\"Flag\"\t: \"Relative,NonBattle,\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"mCameraPan\"\t: \"0.25\""), std::string::npos) << text;
    // The written text ends in a comma, so a dummy last key completes it to valid JSON before it
    // is read back.
    cEvComCameraTarget& back = target(text + "\"_e\":0");
    EXPECT_EQ(written(back), text);

    // The factory takes the view of the current camera.
    tGameCamera& camera = makeCamera();
    camera.mPosition = Vx::Vec3(1, 2, 3);
    camera.mTarget = Vx::Vec3(4, 5, 6);
    camera.mFov = 33.0f;
    // The event is only passed in as the owner; the result stays in this local, which must outlive
    // the reference taken from it below.
    const auto made = cEvComCameraTarget::make(*mEventObjects.front());
    const auto& fromCamera = static_cast<const cEvComCameraTarget&>(*made);
    EXPECT_EQ(fromCamera.mCameraPosition.z, 3.0f);
    EXPECT_EQ(fromCamera.mCameraLookat.x, 4.0f);
    EXPECT_EQ(fromCamera.mCameraFov, 33.0f);
}

}  // namespace
}  // namespace yoha::test
