/*
 * Drives a seed-selection scene frame by frame without a scheduler and checks what it leaves in
 * the sound engine, the effect groups, the water's disturbance list, the draw lists and the
 * farming result. A test sets up files and the heroine first, then builds and starts a scene with
 * make(), sets her input directly or through pour(), and steps with run(). Disturbances pile up on
 * the surface until taken, so tests drain them before the frames they count. Expected values that
 * depend on the stir are computed from the speed after the frame, because the update eases it
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SeedlingFixture.h"
#include "audio/cAudioChannel.h"
#include "audio/iAudioField.h"
#include "audio/sAudio.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "framework/effect/EffectTestSupport.h"
#include "graphics/sRenderer.h"
#include "input/sMouseWindows.h"
#include "math/cEasing.h"
#include "model/SeedSelectionPreset.h"
#include "model/cModel.h"
#include "particle/tWaterBump.h"
#include "YohaTestPaths.h"

namespace yoha::test {
namespace {

constexpr float kPi = 3.14159265358979f;
using Scene = tTanemomiSenbetsu;

// The seed-selection scene started at a tub at (100, 0, -50) on the Home stage, whose
// "Define.json" the tests write; the heroine stands at the tub with her model; the sounds of
// pool 0 up to 1329 play on the null output and the pour effects are known.
class TanemomiSceneTest : public SeedlingFixture {
protected:
    // The base fixture comes first, since the paddy, heroine and stage database used below belong
    // to it. The folder set at the end is the one writeDefine() writes into.
    void SetUp() override {
        SeedlingFixture::SetUp();
        setFlag("FreePlay");
        tanbo().clearSoilworks();
        mStep = static_cast<cSoilworkSenbetsu*>(tanbo().addSoilwork(iSoilwork::TYPE_SENBETSU));
        tanbo().mNaeSourceCount = 50;
        mHeroine.mAct = 2;
        setAnimationFrame(0.0f);
        // Emptied first because make_unique would otherwise build the new engine while the old one
        // still exists.
        mSounds.reset();
        mSounds = std::make_unique<PlayedSounds>(1329);
        mEffects = std::make_unique<Vx::sEffect>();
        // mEffect is the base fixture's resource holder, not the mEffects made just above. Each
        // path is registered under its hash with a minimal effect.
        for (const char* path : {Scene::kSplashEffect, Scene::kDoroEffect, Scene::kShioEffect})
            mEffect->addResource(Vx::hashString(path), makeEffect({{}}));
        mHomeDatabase->mFolder = "Stage/TanemomiHome";
    }
    // The scene goes first, while the effects and the base fixture's objects that it refers to
    // still exist.
    void TearDown() override {
        mTask.reset();
        mEffects.reset();
        SeedlingFixture::TearDown();
    }

    // The tool must be on the step before the scene is constructed, because the scene takes its
    // kind of water from there. The returned reference dies with the next make().
    Scene& make(uint8_t tool) {
        mStep->mTool = tool;
        // Destroys the previous scene before the next is built, so two never share the stage.
        mTask.reset();
        Vx::Matrix world = Vx::Matrix::identity;
        world.r3 = Vx::Vec4(100.0f, 0.0f, -50.0f, 1.0f);
        mTask = std::make_unique<Scene>(world);
        mTask->start();
        return *mTask;
    }
    // Steps phase A only. The check that ends the scene along with its owner sits in updateB, so
    // it does not run here.
    void run(int frames) {
        mTask->setFrameDelta(1.0f);
        for (int i = 0; i < frames; ++i) mTask->updateA();
    }
    // Work input 2 means pouring, and it stays set until a test changes it. The frame fixes the
    // rate, (frame - 10) / 10 held between 0 and 1: 12 gives 0.2, and the default 20 gives the
    // full rate.
    void pour(float frame = 20.0f) {
        mHeroine.mWorkInput = 2;
        setAnimationFrame(frame);
    }
    void writeDefine(const std::string& text) { writeData("Stage/TanemomiHome/Define.json", text); }
    // A key of 0 marks a sound that is not playing, so the engine is not searched for it.
    Vx::cAudioChannel* channel(uint8_t sound) {
        return mTask->mSoundKeys[sound] ? mSounds->engine->findChannel(mTask->mSoundKeys[sound]) : nullptr;
    }
    // The groups not killed.
    std::vector<Vx::cEftGroup*> groups() const {
        std::vector<Vx::cEftGroup*> live;
        for (Vx::cEftGroup* group : mEffects->getGroups())
            if (!group->isKilled()) live.push_back(group);
        return live;
    }

    cSoilworkSenbetsu* mStep = nullptr;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<Scene> mTask;
};

TEST_F(TanemomiSceneTest, ThreeSoundsAboveTheTubFollowStirAndPour) {
    Scene& task = make(2);
    ASSERT_NE(task.getWater(), nullptr);
    // Both tables follow the scene's sound index rather than the order of the ids: sound 0 is id
    // 1328 with a full-volume distance of 200.
    const float distances[] = {200.0f, 150.0f, 250.0f};
    const uint16_t ids[] = {1328, 1327, 1329};
    for (uint8_t i = 0; i < Scene::SOUND_COUNT; ++i) {
        Vx::cAudioChannel* sound = channel(i);
        ASSERT_NE(sound, nullptr) << int(i);
        EXPECT_EQ(sound->getSoundId(), ids[i]);
        ASSERT_NE(sound->getEmitter(), nullptr);
        EXPECT_EQ(sound->getEmitter()->mFullVolumeDistance, distances[i]);
        EXPECT_EQ(sound->getEmitter()->mAttachment.getPosition(), (Vx::Vec3{100.0f, 23.0f, -50.0f}));
    }

    // Volumes: s(|speed| / 0.12), s(|smoothed| / 0.02) and the pour rate.
    const auto s = [](float x) {
        const float y = std::clamp(x, 0.0f, 1.0f);
        return y * y * (3.0f - 2.0f * y);
    };
    const struct {
        float mSpeed;
        float mSmooth;
        float mPourFrame;  // the pour rate runs 0 at frame 10 to 1 at 20
    } cases[] = {{0.0f, 0.0f, 0.0f}, {0.06f, 0.01f, 15.0f}, {-0.5f, -0.03f, 20.0f}, {0.03f, -0.005f, 12.0f}};
    for (const auto& c : cases) {
        task.mStirSpeed = c.mSpeed;
        task.mSmoothStirSpeed = c.mSmooth;
        pour(c.mPourFrame);
        run(1);
        // The speed is read back after the frame because the update eases it before setting the
        // volume. 0.06 becomes 0.054, which is 0.45 of 0.12, and s(0.45) = 0.2025 x 2.1, about
        // 0.425.
        EXPECT_NEAR(channel(0)->mVolume.mCurrent, s(std::abs(task.mStirSpeed) / 0.12f), 1e-5f) << c.mSpeed;
        EXPECT_NEAR(channel(1)->mVolume.mCurrent, s(std::abs(task.mSmoothStirSpeed) / 0.02f), 1e-5f);
        // The pour rate is the volume as it stands, without the curve: frame 15 gives 0.5.
        EXPECT_NEAR(channel(2)->mVolume.mCurrent, task.mPourRate, 1e-6f);
    }

    // The kill stops them, lets the models go and kills the surface.
    tWaterBump* water = task.getWater();
    task.kill();
    for (uint8_t i = 0; i < Scene::SOUND_COUNT; ++i) EXPECT_EQ(task.mSoundKeys[i], 0);
    size_t live = 0;
    for (const Vx::cAudioChannel* sound : mSounds->engine->getChannels()) {
        // Cleared keys alone do not prove silence, so the engine's channels are counted too. A
        // channel that is fading out is still live but already stopped, so it is left out.
        if (sound->isLiveChannel() && !sound->isFadingOut()) ++live;
    }
    EXPECT_EQ(live, 0u);
    EXPECT_GE(water->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(task.getWater(), nullptr);
    for (uint8_t m = 0; m < Scene::MODEL_COUNT; ++m) EXPECT_EQ(task.getModel(Scene::MODEL(m)), nullptr);
}

TEST_F(TanemomiSceneTest, PouringSplashesDisturbsAndHoldsTheJarsEffectUntilItStops) {
    for (const uint8_t tool : {2, 3}) {
        Scene& task = make(tool);
        // Groups left from the previous tool's pass would otherwise be counted as splashes.
        mEffects->killAll();
        task.getWater()->takeDisturbances();
        pour(12.0f);  // rate 0.2: the splash keeps its least strength
        run(9);
        ASSERT_NEAR(task.mPourRate, 0.2f, 1e-5f);

        // Frames 0, 3 and 6 splash above the tub; the pour effect hangs on her weapon hand.
        std::vector<Vx::cEftGroup*> splashes;
        Vx::cEftGroup* held = nullptr;
        for (Vx::cEftGroup* group : groups()) {
            // The scene keeps the id of the one pour effect it holds, so each other live group
            // must be a splash.
            if (group->mId == task.mPourEffect) {
                held = group;
            } else {
                splashes.push_back(group);
            }
        }
        ASSERT_EQ(splashes.size(), 3u) << int(tool);
        for (const Vx::cEftGroup* splash : splashes) {
            EXPECT_EQ(splash->getAttachment().getPosition(), (Vx::Vec3{100.0f, 23.0f, -50.0f}));
            // At rate 0.2 the intensity stays at the floor of 0.25 instead of following the rate
            // down.
            EXPECT_FLOAT_EQ(splash->mHeader.mIntensity[0], 0.25f);
        }
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->isAttachmentBound());
        // Built from the same joint and offset as the scene should use, so the comparison holds
        // for whatever pose she is in.
        const Vx::cAttachment hand =
            mHeroine.createJointAttachment("L_Weapon", Vx::Vec3(-4.0f, 46.0f, -12.0f));
        EXPECT_EQ(held->getAttachment().getPosition(), hand.getPosition());

        // A drop of kind 3 each frame within the pour's reach of the centre.
        const auto drops = task.getWater()->takeDisturbances();
        // One drop for each of the nine frames, whereas splashes come only on every third.
        ASSERT_EQ(drops.size(), 9u);
        for (const auto& drop : drops) {
            EXPECT_EQ(drop.mKind, 3u);
            EXPECT_FLOAT_EQ(drop.mValues[0], 0.6f);
            EXPECT_FLOAT_EQ(drop.mValues[1], 0.4f);
            EXPECT_EQ(drop.mValues[2], 0.0f);
            EXPECT_LE(std::hypot(drop.mX, drop.mZ), 0.1f + 1e-6f);
        }

        // At the full rate the splash is as strong as the pour.
        pour(20.0f);
        // Three frames are enough to take in one splash whatever the point in the three-frame
        // interval.
        run(3);
        float strongest = 0.0f;
        // Takes the maximum because weak splashes from the 0.2 rate may still be alive beside the
        // new one.
        for (const Vx::cEftGroup* group : groups())
            strongest = std::max(strongest, group->mHeader.mIntensity[0]);
        EXPECT_FLOAT_EQ(strongest, 1.0f);

        // She stops: the effect is let go where it is and fades; no more drops.
        mHeroine.mWorkInput = 0;
        // Throws away the drops of the three full-rate frames, so that the list checked below
        // holds only what the idle frame added.
        task.getWater()->takeDisturbances();
        run(1);
        EXPECT_EQ(task.mPourEffect, 0u);
        EXPECT_FALSE(held->isAttachmentBound());
        for (const Vx::tEftBase* element : held->getElements())
            EXPECT_GE(element->getPhase(), Vx::tEftBase::PHASE_FADE);
        EXPECT_TRUE(task.getWater()->getDisturbances().empty());

        // Pouring again hangs a new one; the kill ends it at once.
        pour(20.0f);
        run(1);
        Vx::cEftGroup* again = mEffects->findGroup(task.mPourEffect);
        ASSERT_NE(again, nullptr);
        // Unlike stopping, which lets the effect fade, the kill must leave the group killed at
        // once.
        task.kill();
        EXPECT_TRUE(again->isKilled());
    }
}

TEST_F(TanemomiSceneTest, StirringLeavesAWakeOnTheSurface) {
    Scene& task = make(2);
    const struct {
        float mSpeed;
        float mAngle;
    } cases[] = {{0.05f, 0.5f}, {-0.08f, -2.0f}, {0.2f, 3.0f}};
    for (const auto& c : cases) {
        // Each case must see only its own frame's wake.
        task.getWater()->takeDisturbances();
        task.mStirSpeed = c.mSpeed;
        task.mStirAngle = c.mAngle;
        mHeroine.mWorkInput = 0;
        run(1);
        // The angle moved by the speed before the wake was laid; the speed eased toward 0.
        const float angle = c.mAngle + c.mSpeed;
        const float speed = task.mStirSpeed;
        const auto wakes = task.getWater()->takeDisturbances();
        ASSERT_EQ(wakes.size(), 1u) << c.mSpeed;
        EXPECT_EQ(wakes[0].mKind, 1u);
        EXPECT_FLOAT_EQ(wakes[0].mValues[0], 3.0f);
        EXPECT_FLOAT_EQ(wakes[0].mValues[1], -50.0f * std::abs(speed));
        // The wake points along the circle, a quarter turn ahead of the angle for a positive stir
        // and a quarter turn behind it for a negative one.
        EXPECT_FLOAT_EQ(wakes[0].mValues[2], angle + (speed > 0.0f ? kPi / 2 : -kPi / 2));
        // The wake lies on a circle of radius 0.5 in the surface's own coordinates, with angle 0
        // on the +z side.
        EXPECT_FLOAT_EQ(wakes[0].mX, std::sin(angle) * 0.5f);
        EXPECT_FLOAT_EQ(wakes[0].mZ, std::cos(angle) * 0.5f);
    }
    // Still water leaves none; the surface lies 23 above the tub.
    task.mStirSpeed = 0.0f;
    run(1);
    EXPECT_TRUE(task.getWater()->getDisturbances().empty());
    EXPECT_EQ(task.getWater()->mWorld.getTranslation(), (Vx::Vec3{100.0f, 23.0f, -50.0f}));
}

TEST_F(TanemomiSceneTest, TheWaterLookEasesWithTheConcentrationByTheKindsCurve) {
    // Looks are gathered across the elements of "Water": Doro comes from the first and Shio from
    // the second. The second element's bottom colour of nines is there to show that it is ignored.
    writeDefine(R"({"Water": [
        {"mTanemomiColorBottom": "0.1,0.2,0.3,0.4",
         "Default": [{"mDiffuseColor": "1,1,1,1", "mFresnelRangeAlpha": "0.1,0.9", "mCurvePower": "1"}],
         "Doro": [{"mDiffuseColor": "0.5,0.4,0.2,1", "mFresnelRangeAlpha": "0.5,1.0", "mCurvePower": "3"}]},
        {"mTanemomiColorBottom": "9,9,9,9",
         "Shio": [{"mDiffuseColor": "0.8,0.9,1,0.5", "mCurvePower": "0.5"}]}]})");
    for (const uint8_t tool : {2, 3}) {
        Scene& task = make(tool);
        EXPECT_EQ(task.mBottomColor, (Vx::Vec4{0.1f, 0.2f, 0.3f, 0.4f})) << "the first element's only";
        const Scene::LOOK_T& plain = task.mLooks[0];
        // Looks are indexed by kind, not by tool: 0 is plain, 1 is mud (tool 2) and 2 is salt
        // (tool 3).
        const Scene::LOOK_T& look = task.mLooks[tool == 2 ? 1 : 2];
        EXPECT_FLOAT_EQ(look.mCurvePower, tool == 2 ? 3.0f : 0.5f);
        for (const float concentration : {0.0f, 0.25f, 0.6f, 1.0f}) {
            // With no stir the frame leaves this value alone, so the look can be tested at any
            // concentration without pouring.
            task.mConcentration = concentration;
            run(1);
            const float e =
                Vx::cEasing<float>::calcValue(1.0f, concentration, 2, look.mCurvePower, 0.0f, 1.0f);
            const tWaterBump& water = *task.getWater();
            // The literal 1.0f here and the 0.1f for the Fresnel range repeat the "Default" look
            // in the JSON above, so a change there must be made here as well.
            EXPECT_FLOAT_EQ(water.mDiffuseColor.y, plain.mDiffuseColor.y + (look.mDiffuseColor.y - 1.0f) * e);
            EXPECT_FLOAT_EQ(water.mDiffuseColor.w, 1.0f + (look.mDiffuseColor.w - 1.0f) * e);
            EXPECT_FLOAT_EQ(water.mFresnelRangeAlpha.x, 0.1f + (look.mFresnelRangeAlpha.x - 0.1f) * e);
            // At full concentration the weight is 1 whatever the curve power, so the mix must land
            // on the jar's own look.
            if (concentration == 1.0f) {
                EXPECT_FLOAT_EQ(water.mDiffuseColor.x, look.mDiffuseColor.x) << "all the way";
            }
        }
    }
    // The curve power bends it: at half concentration power 3 has gone further than power 0.5.
    EXPECT_NE(Vx::cEasing<float>::calcValue(1.0f, 0.5f, 2, 3.0f, 0.0f, 1.0f),
              Vx::cEasing<float>::calcValue(1.0f, 0.5f, 2, 0.5f, 0.0f, 1.0f));
}

TEST_F(TanemomiSceneTest, ABrokenDefineIsLoggedAndTheLooksKeepTheirDefaults) {
    // Each text is valid JSON with a wrong type at some level: the root, the "Water" list, an
    // element, a look or a single value. The zero colour in the third must not get through,
    // because its "Doro" is an object and not an array.
    const std::string broken[] = {
        R"([1, 2])",
        R"({"Water": {"Default": []}})",
        R"({"Water": [3, {"Doro": {"mDiffuseColor": "0,0,0,0"}}]})",
        R"({"Water": [{"Doro": [7, {"mDiffuseColor": [0, 0, 0], "mCurvePower": {}}]}]})",
        R"({"Water": [{"mTanemomiColorBottom": true}]})",
    };
    for (const std::string& text : broken) {
        writeDefine(text);
        // A new scene for each text, since the definition is taken in when the scene is made.
        Scene& task = make(2);
        EXPECT_EQ(task.mBottomColor, (Vx::Vec4{0.5f, 0.5f, 0.5f, 1.0f})) << text;
        for (const Scene::LOOK_T& look : task.mLooks) {
            EXPECT_EQ(look.mDiffuseColor, (Vx::Vec4{1.0f, 1.0f, 1.0f, 1.0f})) << text;
            EXPECT_EQ(look.mCurvePower, 1.0f) << text;
        }
        ASSERT_NE(task.getWater(), nullptr) << "the task runs on";
        // Half concentration makes the update blend plain water with the jar's look, so the
        // defaults are used and not merely stored.
        task.mConcentration = 0.5f;
        run(2);
    }
}

#if defined(YOHA_SAMPLE_DATA)
// The sample village's stage definition gives the scene its water looks whole.
TEST_F(TanemomiSceneTest, TheSampleVillageDefinesEveryWaterLook) {
    std::ifstream in(std::string(YOHA_SAMPLE_DATA) + "/Param/Bg/Village/Define.json");
    // Stops here if the sample cannot be opened, since an empty definition would only produce
    // misleading failures below.
    ASSERT_TRUE(in);
    writeDefine(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // Set just before the scene is made, so that the log search covers only the messages from
    // reading this definition.
    mark();
    Scene& task = make(2);
    EXPECT_EQ(logSinceMark().find("Json type error"), std::string::npos) << logSinceMark();
    EXPECT_EQ(task.mBottomColor, (Vx::Vec4{0.35f, 0.3f, 0.22f, 1.0f}));
    const Vx::Vec4 colours[3] = {
        {0.8f, 0.9f, 1.0f, 0.6f}, {0.45f, 0.35f, 0.2f, 0.95f}, {0.9f, 0.95f, 1.0f, 0.7f}};
    const float powers[3] = {1.0f, 2.0f, 0.5f};
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(task.mLooks[kind].mDiffuseColor, colours[kind]) << kind;
        EXPECT_EQ(task.mLooks[kind].mCurvePower, powers[kind]) << kind;
    }
    EXPECT_EQ(task.mLooks[1].mFresnelRangeAlpha, (Vx::Vec2{0.6f, 1.0f}));
}
#endif

TEST_F(TanemomiSceneTest, TheJarShowsUnlessSheHoldsItAndTheJewelFloatsAtAFifth) {
    Scene& task = make(2);
    ASSERT_EQ(task.getJarModel(), task.getModel(Scene::MODEL_DORO_JAR).get());
    // Only the second row hides the jar: the attachment must have both kind 11 and flag 1. The
    // last two rows each break one of these conditions.
    const struct {
        bool mbHeld;
        uint8_t mKind;
        uint8_t mFlag;
        bool mbShown;
    } cases[] = {{false, 0, 0, true}, {true, 11, 1, false}, {true, 11, 0, true}, {true, 16, 1, true}};
    for (const auto& c : cases) {
        mHeroine.mAttached.clear();
        if (c.mbHeld) mHeroine.mAttached.push_back({c.mKind, c.mFlag, nullptr});
        run(1);
        EXPECT_EQ(task.mbJarShown, c.mbShown) << int(c.mKind) << " " << int(c.mFlag);
    }
    mHeroine.mAttached.clear();
    // This destroys the scene that task refers to. From here on only mTask, or the jewel reference
    // taken from it below, may be used.
    make(0);
    EXPECT_EQ(mTask->getJarModel(), nullptr) << "plain water has no jar";

    // The jewel: its Euler angles turned into the tub's frame, raised from the bottom by the
    // level and bobbing with the stir.
    Scene& jewel = *mTask;
    const struct {
        float mLevel;
        float mSmooth;
        float mClock;
    } lifts[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 10.0f}, {0.5f, 0.02f, 7.0f}};
    for (const auto& c : lifts) {
        jewel.mJewelLevel = c.mLevel;
        jewel.mSmoothStirSpeed = c.mSmooth;
        jewel.mClock = c.mClock;
        jewel.mJewelAngles = Vx::Vec3(90.0f, 0.0f, 0.0f);
        const Vx::Matrix m = jewel.getJewelMatrix();
        // 5.1 is the bottom and 5.1 + 17.9 = 23 the surface. The bob is scaled by the smoothed
        // stir, so still water has none at any clock. The last row gives 5.1 + 8.95 + sin(0.7) x
        // 0.02 x 10, about 14.179.
        const float lift = 5.1f + 17.9f * c.mLevel + std::sin(c.mClock * 0.1f) * c.mSmooth * 10.0f;
        EXPECT_NEAR(m.r3.y, lift, 1e-4f);
        EXPECT_NEAR(m.r3.x, 100.0f, 1e-4f);
        EXPECT_NEAR(m.r3.z, -50.0f, 1e-4f);
        const Vx::Matrix turned = Vx::Matrix::fromEulerDegrees(Vx::Vec3(90.0f, 0.0f, 0.0f));
        // The tub's matrix has no rotation, so the jewel's rows can be compared directly with
        // those of its own angles.
        EXPECT_NEAR(m.r1.y, turned.r1.y, 1e-5f);
        EXPECT_NEAR(m.r1.z, turned.r1.z, 1e-5f);
    }
}

TEST_F(TanemomiSceneTest, TheConstantBlockAndSeedVerticesLayOutAsTheShaderReadsThem) {
    Scene& task = make(2);
    task.mBottomColor = Vx::Vec4(0.2f, 0.3f, 0.4f, 0.5f);
    Vx::Matrix camera;
    // Sixteen different values, 0.5 to 8.0, so that a transposed or swapped element shows up. The
    // indexing relies on the four rows lying one after another in memory.
    for (int i = 0; i < 16; ++i) (&camera.r0.x)[i] = static_cast<float>(i + 1) * 0.5f;
    float out[48];
    task.fillConstants(camera, out);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], (&camera.r0.x)[i]) << "camera as stored, row " << i / 4;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[16 + i], (&task.mWorld.r0.x)[i]);
    // The world matrix starts at float 16, so its last row starts at 16 + 12 = 28.
    EXPECT_EQ(out[28], 100.0f) << "translation in the last row";
    EXPECT_EQ(out[30], -50.0f);
    for (int i = 32; i < 36; ++i) EXPECT_EQ(out[i], 1.0f);
    EXPECT_EQ(out[36], 0.2f);
    EXPECT_EQ(out[39], 0.5f);
    // Starts at float 40, which is byte 160. The 5.1 and 23 are the bottom and surface heights
    // that also bound the jewel's lift.
    const float tail[] = {30.0f, 5.1f, 23.0f, 0.3f, 0.5f};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[40 + i], tail[i]) << "byte " << 160 + 4 * i;

    // The caller provides the room: four floats for each seed.
    std::vector<float> vertices(task.getSeeds().size() * 4);
    task.fillSeedVertices(vertices.data());
    // A stride of 97 samples eleven of the 1000 seeds, spread from the lightest to nearly the
    // heaviest.
    for (size_t i = 0; i < task.getSeeds().size(); i += 97) {
        const cTanemomi& seed = task.getSeeds()[i];
        EXPECT_EQ(vertices[i * 4 + 0], seed.mAngle);
        EXPECT_EQ(vertices[i * 4 + 1], seed.mDepth);
        EXPECT_EQ(vertices[i * 4 + 2], seed.mSwirl);
        EXPECT_EQ(vertices[i * 4 + 3], seed.mSpin);
    }
}

TEST_F(TanemomiSceneTest, AScriptedPourAndStirOverSixHundredFramesLeavesTheKeptCountInThePaddy) {
    // No pad manager is made in this test, so the stir is taken from the mouse: 20 x 0.015 = 0.3.
    Vx::sMouseWindows mouse;
    mouse.mAngularSpeed = 20.0f;  // a stir of 0.3 radians a frame
    Scene& task = make(2);
    size_t drops = 0;
    size_t wakes = 0;
    for (int frame = 0; frame < 600; ++frame) {
        // She pours the whole jar (five seconds at the full rate), then stirs.
        if (frame < 300) {
            pour(20.0f);
        } else {
            mHeroine.mWorkInput = 1;
        }
        run(1);
        // Drained every frame so that nothing is counted twice. Kind 3 is a drop, and anything
        // else counts as a wake.
        for (const auto& d : task.getWater()->takeDisturbances()) (d.mKind == 3 ? drops : wakes) += 1;
    }
    EXPECT_EQ(drops, 300u);
    // While she only pours, the stir speed stays 0 and leaves no wake. The first stirring frame
    // already eases it to 0.03, so none of the 300 frames is missed.
    EXPECT_EQ(wakes, 300u) << "the stir starts with her first stirring frame";
    EXPECT_NEAR(task.mTargetDensity, kDoroMax, 1e-4f);
    EXPECT_LT(task.mPourable, 1e-4f);
    EXPECT_GT(task.mDensity, 1.13f) << "the stir dissolved much of it";
    EXPECT_LE(task.mDensity, kDoroMax);
    EXPECT_EQ(task.mPourEffect, 0u) << "the pour effect went when she stopped";
    // The heaviest seeds lie on the bottom, the lightest float.
    EXPECT_EQ(task.getSeeds().back().mDepth, 1.0f);
    EXPECT_EQ(task.getSeeds().front().mDepth, 0.0f);
    // Read before the kill, which commits this count over mNaeSourceCount and empties the seeds.
    const uint16_t kept = task.getSelectedCount();
    // The bounds are the counts kept from 50 seedlings at known densities: 38 at 1.13, which the
    // density has passed, and 10 at 1.3.
    EXPECT_LT(kept, 38);
    EXPECT_GE(kept, 10);
    task.kill();
    EXPECT_EQ(tanbo().mNaeSourceCount, kept);
    EXPECT_EQ(tanbo().getResult()->mSenbetsu_Tool, cSoilworkSenbetsu::kToolDoroTsubo);
}

TEST_F(TanemomiSceneTest, TheSeedsTubJarAndJewelRegisterAtTheirPriorities) {
    // The model files must be resident before make(), as the scene picks up its models when it
    // starts.
    for (const auto& [path, bytes] : tools::seedSelectionModelFiles())
        resident(path, std::string(bytes.begin(), bytes.end()));
    Vx::sRenderer renderer;
    Scene& task = make(3);
    for (uint8_t m = 0; m < Scene::MODEL_COUNT; ++m)
        ASSERT_NE(task.getModel(Scene::MODEL(m)), nullptr) << Scene::kModelPaths[m];
    EXPECT_EQ(task.getModel(Scene::MODEL_JEWEL)->mScale, (Vx::Vec3{0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(task.getJarModel(), task.getModel(Scene::MODEL_SHIO_JAR).get());
    task.mJarPosition = Vx::Vec3(140.0f, 10.0f, -40.0f);
    run(1);
    EXPECT_EQ(task.getModel(Scene::MODEL_TUB)->getMatrix().getTranslation(),
              (Vx::Vec3{100.0f, 0.0f, -50.0f}));
    EXPECT_EQ(task.getJarModel()->getMatrix().getTranslation(), task.mJarPosition);

    // Entries by priority and object: layer 2 holds the seeds and the three models.
    const auto entries = [&](uint8_t layer) {
        // Dividing the key by 2048 drops its low 11 bits and leaves the priority, so the
        // comparison does not depend on what those bits hold.
        std::vector<std::pair<uint32_t, const void*>> out;
        const Vx::cDrawList& list = renderer.getDrawList(layer);
        for (uint16_t i = 0; i < list.getCount(); ++i)
            out.emplace_back(list.getEntry(i).mKey / 2048u, list.getEntry(i).mpObject);
        return out;
    };
    for (const bool held : {false, true}) {
        mHeroine.mAttached.clear();
        if (held) mHeroine.mAttached.push_back({Scene::kJarAttachKind, 1, nullptr});
        // The update decides whether the jar shows, so a frame must pass between changing the
        // attachment and drawing.
        run(1);
        // Entries from the previous pass would otherwise remain in the lists.
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            renderer.getDrawList(layer).clear();
        task.draw();
        // The lists are read only after the held draws have been merged into them.
        renderer.mergeHeldDraws();
        // The vectors are compared in order as well as content. The jar and the jewel share
        // priority 4208, so the jar has to come before the jewel.
        std::vector<std::pair<uint32_t, const void*>> want = {
            {4211u, &task}, {4209u, &task.getModel(Scene::MODEL_TUB)->mDrawObject}};
        if (!held) want.emplace_back(4208u, &task.getJarModel()->mDrawObject);
        want.emplace_back(4208u, &task.getModel(Scene::MODEL_JEWEL)->mDrawObject);
        EXPECT_EQ(entries(2), want) << "held " << held;
        // The seeds are drawn in layer 2 only, while each model also has an entry here: three with
        // the jar standing by the tub, two while she holds it.
        EXPECT_EQ(entries(3).size(), want.size() - 1) << "the models' translucent entries";
    }
}

}  // namespace
}  // namespace yoha::test
