/*
 * Steps a whole game camera and checks how it makes its view from components, adjustments and
 * scroll limits. A selector names a component, weights fade from the old choice to the new one,
 * and the view is the weighted mix. A cut blend can lead in from a frozen view, and scroll limits
 * pull the look-at point and the eye back inside the stage. A component fade or cut blend shows
 * its start value on its first frame, so the expected values depend on exact counts of step()
 * calls.
 */
#include "camera/tGameCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "camera/cCameraComponentBehind.h"
#include "camera/cCameraComponentFix.h"
#include "flow/iGame.h"
#include "game/camera/CameraTestSupport.h"
#include "graphics/cColorFade.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// A component whose view the test sets; it counts its updates.
class ViewComponent : public iCameraComponent {
public:
    ViewComponent(tGameCamera* owner, const std::string& name, const Vec3& eye, const Vec3& look, float fov)
        : iCameraComponent(owner, name) {
        mEye = eye;
        mLookAt = look;
        mFov = fov;
    }
    void update() override {
        ++mUpdates;
        iCameraComponent::update();
    }
    // Equal counts on two components show that a weight of 0 does not stop the updates.
    int mUpdates = 0;
};

// Answers the name the test sets.
class NameSelector : public iCameraComponentSelector {
public:
    // A hash of 0 stands for no forced name, so a forced one wins until it is cleared.
    uint32_t select() override { return mForcedName != 0 ? mForcedName : mName; }
    void set(const char* name) { mName = Vx::hashString(name); }
    uint32_t mName = 0;
};

class GameCamera : public CameraWorld {
protected:
    // A camera over components "A" (eye x 0) and "B" (eye x 1000), "A" selected.
    tGameCamera& cameraOverAB() {
        tGameCamera& camera = makeCamera();
        // The camera takes over the components, so mpA and mpB are valid only while it keeps them.
        mpA = static_cast<ViewComponent*>(camera.addComponent(
            std::make_unique<ViewComponent>(&camera, "A", Vec3(0, 0, -1000), Vec3(0, 0, 0), 40.0f)));
        mpB = static_cast<ViewComponent*>(camera.addComponent(
            std::make_unique<ViewComponent>(&camera, "B", Vec3(1000, 0, -1000), Vec3(1000, 0, 0), 60.0f)));
        auto selector = std::make_unique<NameSelector>();
        // Taken before the move below, after which the unique_ptr is empty.
        mpSelector = selector.get();
        mpSelector->set("A");
        camera.setSelector(std::move(selector));
        // Puts A at weight 1 at once, so a test starts without a running fade.
        camera.reset();
        return camera;
    }

    ViewComponent* mpA = nullptr;
    ViewComponent* mpB = nullptr;
    NameSelector* mpSelector = nullptr;
};

TEST_F(GameCamera, ConstructedAsCameraZeroInTheComponentMode) {
    tGameCamera& camera = makeCamera();
    EXPECT_EQ(camera.getId(), 0);
    EXPECT_EQ(camera.getMoveMode(), tGameCamera::MODE_COMPONENT);
    EXPECT_TRUE(camera.isJustReset());
    EXPECT_EQ(tGameCamera::getCurrent(), &camera);
    // Without a stage: near 30, far 50000; a stage gives its own.
    EXPECT_FLOAT_EQ(camera.mNear, 30.0f);
    EXPECT_FLOAT_EQ(camera.mFar, 50000.0f);
    makeStage();
    mpDatabase->mCameraNear = 12.0f;
    mpDatabase->mCameraFar = 3456.0f;
    // The near and far values of the stage's database reach the camera through this reset().
    camera.reset();
    EXPECT_FLOAT_EQ(camera.mNear, 12.0f);
    EXPECT_FLOAT_EQ(camera.mFar, 3456.0f);
    step();
    EXPECT_FALSE(camera.isJustReset()) << "cleared in the third phase";
    // Id -1 reaches this camera too, although its own id is 0.
    tGameCamera::setJustReset(-1);
    EXPECT_TRUE(camera.isJustReset());
}

TEST_F(GameCamera, SelectionAndBlend) {
    tGameCamera& camera = cameraOverAB();
    EXPECT_FLOAT_EQ(mpA->mWeight, 1.0f);
    EXPECT_FLOAT_EQ(mpB->mWeight, 0.0f);
    EXPECT_EQ(camera.mPosition, Vec3(0, 0, -1000));
    EXPECT_FALSE(camera.getBlend().isActive());

    // A new choice fades in over its blend frames from its weight (0).
    mpSelector->set("B");
    step();
    EXPECT_TRUE(camera.getBlend().isActive());
    EXPECT_FLOAT_EQ(camera.getBlend().mStart, 0.0f);
    EXPECT_FLOAT_EQ(camera.getBlend().mDuration, 300.0f);
    // An unchanged choice does not restart the fade.
    step(149);
    EXPECT_FLOAT_EQ(camera.getBlend().mTime, 150.0f);
    const float a = mpA->mWeight;
    const float b = mpB->mWeight;
    EXPECT_GT(a, 0.2f);
    EXPECT_GT(b, 0.2f);
    EXPECT_NEAR(a + b, 1.0f, 1e-6f);
    EXPECT_NEAR(camera.mPosition.x, 1000.0f * b, 1e-2f);

    // Back to A half way: the fade starts from A's weight, not from 0.
    mpSelector->set("A");
    step();
    // A still has weight a at this point, so a fade starting from 0 would make the view jump.
    EXPECT_FLOAT_EQ(camera.getBlend().mStart, a);
    step(400);
    EXPECT_FLOAT_EQ(mpA->mWeight, 1.0f);
    EXPECT_FLOAT_EQ(mpB->mWeight, 0.0f);
    EXPECT_EQ(camera.mPosition, Vec3(0, 0, -1000));
    EXPECT_FLOAT_EQ(camera.mFov, 40.0f);

    // A component still at weight 1 when chosen again takes over at once.
    mpSelector->set("B");
    // On this first frame B still has weight 0 and A weight 1. Choosing A again therefore has
    // nothing to fade, and the blend goes straight to 1.
    step();
    ASSERT_FLOAT_EQ(mpA->mWeight, 1.0f) << "the first frame of a fade shows its start";
    mpSelector->set("A");
    step();
    EXPECT_FALSE(camera.getBlend().isActive());
    EXPECT_FLOAT_EQ(camera.getBlend().mCurrent, 1.0f);
    EXPECT_EQ(camera.mPosition, Vec3(0, 0, -1000));
    EXPECT_EQ(mpA->mUpdates, mpB->mUpdates) << "every component updates every frame";
}

TEST_F(GameCamera, ANameWithoutAComponentHoldsTheView) {
    tGameCamera& camera = cameraOverAB();
    mpSelector->set("Nobody");
    // 320 frames outlast the 300-frame fade. A's weight falls to 0 with no component to take its
    // share, yet the view must stay in place on every frame in between.
    for (int frame = 0; frame < 320; ++frame) {
        step();
        ASSERT_NEAR(camera.mPosition.x, 0.0f, 1e-3f) << frame;
        ASSERT_NEAR(camera.mPosition.z, -1000.0f, 1e-2f) << frame;
        ASSERT_NEAR(camera.mFov, 40.0f, 1e-4f) << frame;
    }
    EXPECT_FLOAT_EQ(camera.getBlend().mCurrent, 1.0f);
    EXPECT_FLOAT_EQ(mpA->mWeight, 0.0f);
}

TEST_F(GameCamera, ForcedNameWinsAndSurvivesAReset) {
    tGameCamera& camera = cameraOverAB();
    // The forced name is kept by the selector, so the reset() after it picks B. Once it is
    // cleared, reselect() asks the selector again and gives A weight 1 without a fade.
    camera.forceComponent("B");
    camera.reset();
    EXPECT_EQ(camera.getCurrentName(), Vx::hashString("B"));
    EXPECT_EQ(camera.mPosition, Vec3(1000, 0, -1000));
    camera.getSelector()->clearForced();
    camera.reselect();
    EXPECT_EQ(camera.getCurrentName(), Vx::hashString("A"));
    EXPECT_FLOAT_EQ(mpA->mWeight, 1.0f);
}

TEST_F(GameCamera, StageSelectorsBuildTheirComponents) {
    struct Case {
        uint8_t selector;
        std::vector<std::string> names;
        uint16_t blendFrames;  // of every component, "Animation" included
        const char* selected;
    };
    // Selectors 2 and 6 build the same set, and 255 gets the set of selector 1. Blend frames
    // belong to the whole list here: 300, 120 or 150. Selector 5 is checked apart below because
    // its components do not share one value.
    const Case cases[] = {
        {0, {"Animation", "Fix"}, 300, "Fix"},
        {1, {"Animation", "Move", "Boss", "Event"}, 120, "Move"},
        {2, {"Animation", "Main"}, 300, "Main"},
        {3, {"Animation", "WorldMap"}, 300, "WorldMap"},
        {4,
         {"Animation", "Home", "SoilworkUshiTaokoshi", "SoilworkHasagake", "SoilworkFix", "Ine"},
         150,
         "Home"},
        {6, {"Animation", "Main"}, 300, "Main"},
        {255, {"Animation", "Move", "Boss", "Event"}, 120, "Move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.selector));
        makeStage(c.selector);
        tGameCamera& camera = makeCamera();
        camera.setupComponents();
        std::vector<std::string> names;
        for (const auto& component : camera.getComponents()) {
            names.push_back(component->getName());
            EXPECT_EQ(component->mBlendFrames, c.blendFrames) << component->getName();
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(camera.getCurrentName(), Vx::hashString(c.selected));
        // The camera goes before the stages, and both go before the next makeStage(), so a case
        // starts without the last one's camera.
        mpCamera.reset();
        mpStages.reset();
    }
    // HomeIma: two fixed cameras with the first two blocks, 120 frames each ("Animation"
    // keeps 300).
    makeStage(5);
    // Both blocks carry the same name, so their order decides: the first goes to FixDefault, the
    // second to FixRoom.
    addCameraData(R"({"Name": "Fix", "mPosition": "1,2,3"})");
    addCameraData(R"({"Name": "Fix", "mPosition": "4,5,6"})");
    tGameCamera& camera = makeCamera();
    camera.setupComponents();
    ASSERT_EQ(camera.getComponents().size(), 3u);
    const auto* fixDefault = static_cast<const cCameraComponentFix*>(camera.findComponent("FixDefault"));
    const auto* fixRoom = static_cast<const cCameraComponentFix*>(camera.findComponent("FixRoom"));
    ASSERT_TRUE(fixDefault && fixRoom);
    EXPECT_EQ(fixDefault->mData.mPosition, Vec3(1, 2, 3));
    EXPECT_EQ(fixRoom->mData.mPosition, Vec3(4, 5, 6));
    EXPECT_EQ(fixRoom->mBlendFrames, 120);
    EXPECT_EQ(camera.findComponent("Animation")->mBlendFrames, 300);
}

TEST_F(GameCamera, ABlockOfAnotherKindKeepsTheDefaults) {
    makeStage(0);
    // Selector 0 builds a Fix component, so a Behind block must not lend it a fov of 10. The
    // camera's own fov is compared too, which shows that the defaults reach the view.
    addCameraData(R"({"Name": "Behind", "mFov": "10"})");
    tGameCamera& camera = makeCamera();
    camera.setupComponents();
    const auto* fix = static_cast<const cCameraComponentFix*>(camera.findComponent("Fix"));
    ASSERT_NE(fix, nullptr);
    const cCameraComponentFixData defaults;
    EXPECT_EQ(fix->mData.mPosition, defaults.mPosition);
    EXPECT_FLOAT_EQ(fix->mData.mFov, defaults.mFov);
    EXPECT_FLOAT_EQ(camera.mFov, defaults.mFov);
}

TEST_F(GameCamera, CutBlendStartsOnTheFrozenView) {
    tGameCamera& camera = cameraOverAB();
    step();
    const Vec3 live = camera.mPosition;
    // 0 frames: nothing.
    camera.startCutBlend(0);
    mpA->mEye = Vec3(0, 500, -1000);
    step();
    EXPECT_EQ(camera.mPosition, Vec3(0, 500, -1000));

    // Freezes the view at (0, 500, -1000) while A goes back to y = 0. Frame 1 shows elapsed 0,
    // frame 2 lies in between, and frame 11, after 9 more steps, shows elapsed 10, which is the
    // live view.
    camera.startCutBlend(10);
    mpA->mEye = live;
    step();
    EXPECT_EQ(camera.mPosition, Vec3(0, 500, -1000)) << "the first frame is the frozen view";
    step();
    EXPECT_GT(camera.mPosition.y, 0.0f);
    EXPECT_LT(camera.mPosition.y, 500.0f);
    step(9);
    EXPECT_EQ(camera.mPosition, live);
    EXPECT_FLOAT_EQ(camera.getCutBlend().mElapsed, 10.0f);

    // Leaving the component mode cancels it.
    camera.startCutBlend(10);
    camera.setMoveMode(Vx::tMoveCamera::MODE_MOVE);
    EXPECT_EQ(camera.getCutBlend().mFrames, 0);
    camera.setMoveMode(tGameCamera::MODE_COMPONENT);
    EXPECT_EQ(camera.mPosition, live);
}

TEST_F(GameCamera, HitStopFreezesTheCamera) {
    tGameCamera& camera = cameraOverAB();
    iGame game;
    EXPECT_FLOAT_EQ(camera.getDeltaTime(), 1.0f);
    mpSelector->set("B");
    step(10);
    camera.startCutBlend(20);
    // The fade is now 11 frames in and the cut blend one, so both clocks are running when time
    // stops.
    step();
    const float blendTime = camera.getBlend().mTime;
    const float elapsed = camera.getCutBlend().mElapsed;

    // Focus mode 3 makes getDeltaTime() return 0. Frames are still stepped, but they add no time
    // to either blend.
    game.mTime.mFocusMode = 3;
    EXPECT_FLOAT_EQ(camera.getDeltaTime(), 0.0f);
    // The first still frame shows the values at the times reached; then nothing moves.
    step();
    // Sampled after one still frame, because the frame before the stop showed values from before
    // its clocks moved on. From here the view must not change.
    const Vec3 view = camera.mPosition;
    step(5);
    EXPECT_FLOAT_EQ(camera.getBlend().mTime, blendTime);
    EXPECT_FLOAT_EQ(camera.getCutBlend().mElapsed, elapsed);
    EXPECT_EQ(camera.mPosition, view);
    game.mTime.mFocusMode = 0;
    step();
    EXPECT_FLOAT_EQ(camera.getBlend().mTime, blendTime + 1.0f);
}

// Scroll limits, seen by a camera 1000 in front of its look-at point.
class ScrollLimits : public GameCamera {
protected:
    tGameCamera& stagedCamera(const Vec3& look) {
        makeStage();
        tGameCamera& camera = cameraOverAB();
        // Set after cameraOverAB() has reset the camera, so the new look-at point reaches the view
        // on the next step().
        mpA->mLookAt = look;
        mpA->mEye = look + Vec3(0, 0, -1000);
        return camera;
    }
    // Half the view's height and width at the look-at point.
    Vx::Vec2 halfView(const tGameCamera& camera) {
        // d[0] and d[1] are the vertical distances, d[2] and d[3] the horizontal ones. In the
        // result x is therefore half the height and y half the width: the callers use .y for
        // limits along x and .x for limits along y.
        float d[6];
        camera.getPlaneDistances(d, camera.mTarget, 0.0f);
        return {(d[0] + d[1]) * 0.5f, (d[2] + d[3]) * 0.5f};
    }
};

TEST_F(ScrollLimits, OpenSidesNeverClamp) {
    tGameCamera& camera = stagedCamera(Vec3(5e6f, -5e6f, 0));
    // A side at plus or minus 9995000 counts as open and is kept as NaN. It has to be tested with
    // isnan, as NaN is unequal even to itself. The track itself still exists, but a look-at point
    // 5000000 out is not moved.
    setFirstLimit(R"({"ScrollLimitX": "-9995000,9995000", "ScrollLimitY": "-9995000,9995000"})");
    step(3);
    EXPECT_EQ(camera.mTarget, Vec3(5e6f, -5e6f, 0));
    ASSERT_EQ(camera.getScrollTracks().size(), 1u);
    for (float side : camera.getScrollTracks()[0].mLimits) EXPECT_TRUE(std::isnan(side));
    // The area's own open default range too.
    tGameCamera& fresh = stagedCamera(Vec3(8e6f, 0, 0));
    step();
    EXPECT_EQ(fresh.mTarget, Vec3(8e6f, 0, 0));
}

TEST_F(ScrollLimits, TheFirstLimitHoldsAtFullWeightAndTheEyeFollows) {
    tGameCamera& camera = stagedCamera(Vec3(1000, 900, 0));
    // The limits bound the view's edges, not its centre, so the look-at point stops half a view
    // short of them. A half height above 100 puts the upper stop below 1000 - 100 = 900, the
    // height asked for, so the clamp has to act.
    setFirstLimit(R"({"ScrollLimitX": "-2000,1200", "ScrollLimitY": "-500,1000"})");
    step();
    const Vx::Vec2 half = halfView(camera);
    ASSERT_GT(half.x, 100.0f);
    ASSERT_GT(half.y, 100.0f);
    EXPECT_NEAR(camera.mTarget.x, 1200.0f - half.y, 0.5f);
    EXPECT_NEAR(camera.mTarget.y, 1000.0f - half.x, 0.5f);
    EXPECT_NEAR(camera.mPosition.x - camera.mTarget.x, 0.0f, 1e-3f);
    EXPECT_NEAR(camera.mPosition.y - camera.mTarget.y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera.getScrollTracks()[0].mWeight, 1.0f);
}

TEST_F(ScrollLimits, ALaterLimitIsTakenOnlyFromOutsideAndFadesIn) {
    tGameCamera& camera = stagedCamera(Vec3(0, 0, 0));
    step();
    const float halfWidth = halfView(camera).y;
    // A right limit at x = 5000 (p.x - 2 h.x - 25): the view is inside it, so it is not
    // taken.
    addLimitObject(iBgObject::ATTR_SCROLL_LIMIT_R, Vec3(5025, 0, 0), Vec3());
    step();
    EXPECT_EQ(camera.getScrollTracks().size(), 1u);
    // One whose view edge the look-at point is past: taken at weight 0 and faded in.
    addLimitObject(iBgObject::ATTR_SCROLL_LIMIT_R, Vec3(125, 0, 0), Vec3());
    step();
    ASSERT_EQ(camera.getScrollTracks().size(), 2u);
    // The step that takes the limit already adds 1 / 120. The limit lies at 125 - 25 = 100, so at
    // full weight the look-at point goes to 100 minus half the width; for now it has only begun to
    // move there.
    EXPECT_NEAR(camera.getScrollTracks()[1].mWeight, 1.0f / 120.0f, 1e-6f);
    const float target = 100.0f - halfWidth;
    EXPECT_GT(camera.mTarget.x, target);
    EXPECT_LT(camera.mTarget.x, 0.0f);
    float previous = camera.mTarget.x;
    // These 118 steps bring the weight to 119 / 120, and the one after the loop to 120 / 120. The
    // look-at point may tremble by 0.001 but must not turn back.
    for (int frame = 0; frame < 118; ++frame) {
        step();
        ASSERT_LE(camera.mTarget.x, previous + 1e-3f) << frame;
        previous = camera.mTarget.x;
    }
    step();
    EXPECT_NEAR(camera.getScrollTracks()[1].mWeight, 1.0f, 1e-5f) << "120 frames";
    // Adding 1 / 120 in floats can end slightly off 1, so the weight is compared with 1 more
    // strictly after one further step.
    step();
    EXPECT_FLOAT_EQ(camera.getScrollTracks()[1].mWeight, 1.0f);
    EXPECT_NEAR(camera.mTarget.x, target, 0.5f);
}

TEST_F(ScrollLimits, ARemovedLimitFadesOutOver120Frames) {
    tGameCamera& camera = stagedCamera(Vec3(0, 0, 0));
    step();
    addLimitObject(iBgObject::ATTR_SCROLL_LIMIT_R, Vec3(125, 0, 0), Vec3());
    // 130 frames outlast the 120-frame fade-in, so the removal starts from full weight.
    step(130);
    ASSERT_EQ(camera.getScrollTracks().size(), 2u);
    const int32_t id = camera.getScrollTracks()[1].mId;
    mpStage->getArea()->removeScrollLimit(id);
    step();
    EXPECT_NEAR(camera.getScrollTracks()[1].mWeight, 119.0f / 120.0f, 1e-5f);
    EXPECT_LT(camera.mTarget.x, 0.0f) << "still clamping";
    // 118 frames after the removal, 2 / 120 of the weight is left and the track still exists.
    // Three more frames take it past 0; the track is dropped and the look-at point returns to the
    // component's.
    step(117);
    ASSERT_EQ(camera.getScrollTracks().size(), 2u);
    step(3);
    EXPECT_EQ(camera.getScrollTracks().size(), 1u);
    EXPECT_EQ(camera.mTarget, Vec3(0, 0, 0));
}

TEST_F(ScrollLimits, AnOpaqueFadeTakesALaterLimitAtOnce) {
    Vx::sRenderer renderer;
    tGameCamera& camera = stagedCamera(Vec3(0, 0, 0));
    step();
    const float halfWidth = halfView(camera).y;
    // The fade covers the picture at once, as the assertion confirms. A jump can't be seen then,
    // so the limit gets weight 1 on its first step instead of 1 / 120.
    renderer.getColorFade()->startToColor(0, 0, 0, 0);
    ASSERT_TRUE(renderer.getColorFade()->isCovered());
    addLimitObject(iBgObject::ATTR_SCROLL_LIMIT_R, Vec3(125, 0, 0), Vec3());
    step();
    EXPECT_FLOAT_EQ(camera.getScrollTracks()[1].mWeight, 1.0f);
    EXPECT_NEAR(camera.mTarget.x, 100.0f - halfWidth, 0.5f);
}

TEST_F(ScrollLimits, NoClampIn3DOrWithoutObjectsOrOutsideTheComponentMode) {
    // Variant 0 sets the 3D flag, 1 makes the stage without objects and 2 leaves the component
    // mode. A limit of -100 to 100 would pull the look-at x of 1000 far in if it were applied.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        makeStage(1, variant != 1);
        tGameCamera& camera = cameraOverAB();
        mpA->mLookAt = Vec3(1000, 0, 0);
        mpA->mEye = Vec3(1000, 0, -1000);
        if (variant == 0) mpDatabase->mStageFlags |= cBgDatabase::FLAG_3D_MOVE;
        if (variant == 2) {
            // This variant leaves the component mode before a step() could carry A's look-at point
            // over, so the target is set by hand.
            camera.mTarget = Vec3(1000, 0, 0);
            camera.setMoveMode(Vx::tMoveCamera::MODE_FIX);
        }
        setFirstLimit(R"({"ScrollLimitX": "-100,100"})");
        step(2);
        EXPECT_EQ(camera.mTarget, Vec3(1000, 0, 0));
        EXPECT_TRUE(camera.getScrollTracks().empty());
        mpCamera.reset();
        mpStages.reset();
    }
}

TEST_F(GameCamera, DebugLinesAtTheirPrintPositions) {
    Vx::sPrint print;
    tGameCamera& camera = makeCamera();
    auto* fix = static_cast<cCameraComponentFix*>(
        camera.addComponent(std::make_unique<cCameraComponentFix>(&camera, "Fix")));
    auto* behind = static_cast<cCameraComponentBehind*>(
        camera.addComponent(std::make_unique<cCameraComponentBehind>(&camera, "Behind")));
    fix->mWeight = 0.25f;
    behind->mEye = Vec3(1, -2, 3.5f);
    behind->mYaw = 3.14159265f / 2.0f;
    behind->mPitch = -3.14159265f / 4.0f;
    auto adjust = iCameraTempAdjust::create(iCameraTempAdjust::KIND_CHARACTER, 7);
    adjust->mFront = 100.0f;
    adjust->mUp = -20.0f;
    adjust->mFar = 5.0f;
    adjust->mFov = 12.0f;
    adjust->mWeight.setValue(0.5f);
    camera.setTempAdjust(std::move(adjust));

    camera.draw();
    EXPECT_TRUE(print.getCommands().empty()) << "nothing without the debug panel";

    mCameras.mbDebugPanel = 1;
    camera.draw();
    std::vector<Vx::sPrint::COMMAND_T> lines;
    // Only lines with these prefixes are compared, so other output of the panel does not matter.
    // The space after Fix and Behind comes from the padded name column.
    for (const auto& command : print.getCommands()) {
        if (command.mText.rfind("Fix ", 0) == 0 || command.mText.rfind("Behind ", 0) == 0 ||
            command.mText.rfind("TempAdjust", 0) == 0) {
            lines.push_back(command);
        }
    }
    ASSERT_EQ(lines.size(), 3u);
    // With two components the lines start at 720 - 2 * 16 - 8 = 680 and go down by 16 each. Blend
    // is the component's weight, 0.25 here.
    EXPECT_EQ(
        lines[0].mText,
        "Fix          Position[    0,    0,    1], Lookat[    0,    0,    0], Fov 45, Twist  0, Blend0.25\n");
    EXPECT_EQ(lines[0].mX, 16);
    EXPECT_EQ(lines[0].mY, 720 - 2 * 16 - 8);
    // Coordinates are printed without decimals, so 3.5 shows as 4. This component adds its yaw and
    // pitch in degrees: pi / 2 gives 90 and -pi / 4 gives -45.
    EXPECT_EQ(
        lines[1].mText,
        "Behind       Position[    1,   -2,    4], Lookat[    0,    0,    0], Fov 45, Twist  0, Blend0.00"
        " Angle  90, -45\n");
    EXPECT_EQ(lines[1].mX, 16);
    EXPECT_EQ(lines[1].mY, 720 - 2 * 16 - 8 + 16);
    // Adjustments have their own column at x = 1280 - 512 = 768. With a single one the line stands
    // at 720 - 16 - 8 = 696, and Rate shows its weight.
    EXPECT_EQ(lines[2].mText, "TempAdjust Fr  100, Up  -20, Fn    5, Fov12, Rate0.50\n");
    EXPECT_EQ(lines[2].mX, 1280 - 512);
    EXPECT_EQ(lines[2].mY, 720 - 16 - 8);
}

// The village camera behind a heroine who walks right into the stage's scroll limit.
TEST_F(GameCamera, HomeCameraFollowsTheHeroineUpToTheScrollLimit) {
    // Selector 4 builds the home set, in which Home is chosen while she does no work.
    makeStage(4);
    setFirstLimit(R"({"ScrollLimitX": "-3000,1500"})");
    // A facing of -90 degrees points along +x, the way she is going to walk.
    placeCharacter(*mpPlayer, Vec3(0, 0, 0), -90.0f);
    mpPlayer->mGroundKind = 1;
    tGameCamera& camera = makeCamera();
    camera.setupComponents();
    ASSERT_EQ(camera.getCurrentName(), Vx::hashString("Home"));
    step();
    const Vec3 start = camera.mTarget;
    EXPECT_NEAR(start.x, 0.0f, 1e-3f);
    EXPECT_NEAR(start.y, 135.0f, 1e-3f);

    // She walks right at 10 a frame for 300 frames.
    mpPlayer->mbMoving = 1;
    // The test places her itself, so this delta has to agree with the 10 per frame used in the
    // loop.
    mpPlayer->mPosDelta = Vec3(10, 0, 0);
    float lastX = camera.mTarget.x;
    for (int frame = 1; frame <= 300; ++frame) {
        // Taken from the frame number, so she ends at x = 3000, twice as far as the limit at 1500.
        const Vec3 at(10.0f * static_cast<float>(frame), 0, 0);
        placeCharacter(*mpPlayer, at, -90.0f);
        mpPlayer->mGroundPos = at;
        step();
        // Once held, the limit's edge moves a little with the eye's distance as it settles.
        ASSERT_GE(camera.mTarget.x, lastX - 0.5f) << frame;
        lastX = camera.mTarget.x;
    }
    // Measured on the final view, because the width at the look-at point depends on the eye's
    // distance, which settles during the walk.
    const float halfWidth = [&] {
        float d[6];
        camera.getPlaneDistances(d, camera.mTarget, 0.0f);
        return (d[2] + d[3]) * 0.5f;
    }();
    EXPECT_NEAR(camera.mTarget.x, 1500.0f - halfWidth, 1.0f) << "held by the limit";
    EXPECT_LT(camera.mTarget.x, 3000.0f);
    // The eye behind her, 350 away along the view.
    EXPECT_NEAR(Vec3::distance(camera.mPosition, camera.mTarget), 350.0f, 5.0f);
}

}  // namespace
}  // namespace yoha::test
