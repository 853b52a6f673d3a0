/*
 * Runs a stage's scene through start, frame updates and destruction, and checks what it leaves in
 * the lights, fog, colour grading, tone map, vignette, ambient sound channels and season archives.
 * A bare stage is made first, its database fields are then written, and start reads them, so that
 * order matters. After that each updateA call is one frame, and frame counts stand for fade
 * lengths. The managers belong to the fixture and outlive a stage, so tests can look at them after
 * the stage is reset. Where channels pass from stage to stage, a local sAction carries them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flow/sAction.h"
#include "game/stage/SceneEnvSupport.h"
#include "graphics/sCamera.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "particle/tVignette.h"
#include "stage/cBgObjectModel.h"
#include "stage/cBgSound.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

class cBgSceneEnvTest : public SceneEnvFixture {};

TEST_F(cBgSceneEnvTest, StartMakesFreshLightAndFogGroupsAndGradesByTheStageResources) {
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    // The stage gives out its database as const; the cast lets the test write values that would
    // otherwise come from the stage's data, and they must be in place before start.
    cBgDatabase& database = const_cast<cBgDatabase&>(stage->getDatabase());
    database.mSunAngle = 30;
    database.mStageFlags = cBgDatabase::FLAG_HEIGHT_FOG_RELATIVE;
    database.mResources = {"Param/Bg/Field/Bg_EnvCube.zktex", "Param/Bg/Field/ColorGradientLUT.zktex"};
    // Each index entry holds a position in mResources: entry 0 leads to the environment cube,
    // entry 1 to the grading table that grading mode 1 uses.
    database.mResourceIndex[0] = 0;
    database.mResourceIndex[1] = 1;
    database.mLutMode = 1;
    // One leftover group goes into each manager, so a count of 1 after start shows that the old
    // group was replaced and not added to.
    mLights->mGroups.push_back(std::make_unique<Vx::cLightGroup>());
    mFogs->addGroup(std::make_unique<Vx::cFogGroup>());

    stage->getScene()->start();
    EXPECT_FLOAT_EQ(mDate->mSkyRotation, 30.0f) << "the stage's sun angle";
    ASSERT_EQ(mLights->mGroups.size(), 1u) << "the old groups went";
    ASSERT_EQ(lightGroup().mDirectionalLights.size(), 1u);
    const auto& sun = static_cast<const Vx::cDirectionalLight&>(*lightGroup().mDirectionalLights[0]);
    EXPECT_EQ(sun.mColor.r, 1.0f);
    EXPECT_EQ(sun.mColor.a, 0.5f);
    EXPECT_FLOAT_EQ(sun.mDirection.x, -0.28f);
    EXPECT_FLOAT_EQ(sun.mDirection.y, -0.03f);
    EXPECT_FLOAT_EQ(sun.mDirection.z, 0.96f);
    ASSERT_EQ(mFogs->mGroups.size(), 1u);
    EXPECT_TRUE(fogGroup().mHeight.mbRelative);
    EXPECT_TRUE(mGradient->isEnabled());
    // The gradient holds an id made from the name, so it can be compared without a loaded table.
    // The environment cube is looked up as a texture and therefore comes back null.
    EXPECT_EQ(mGradient->mGradientA, Vx::sTexture::nameToId("Param/Bg/Field/ColorGradientLUT.zktex"));
    EXPECT_EQ(stage->getScene()->getEnvCube(), nullptr) << "no such texture is registered";

    // The first stage is still alive; starting the second has to switch off the grading and the
    // relative fog that the first switched on.
    std::unique_ptr<tBg> plain = makeBareStage("Plain");
    plain->getScene()->start();
    EXPECT_FALSE(mGradient->isEnabled()) << "grading mode 0";
    EXPECT_FALSE(fogGroup().mHeight.mbRelative);
}

TEST_F(cBgSceneEnvTest, VignetteByStageWithTheModesStrength) {
    struct Case {
        const char* stage;
        uint32_t flags;
        float hour;
        bool light;
        bool made;
        float strength;
    };
    // The first two rows are refused by stage name and the third by flag. The others differ in
    // strength: 0 by day, 0.2 at night with the player's light, 1 at night without it.
    const Case cases[] = {
        {"Home", 0, kDayHour, false, false, 0.0f},
        {"Miyako", 0, kDayHour, false, false, 0.0f},
        {"Field", cBgDatabase::FLAG_NO_VIGNETTE, kDayHour, false, false, 0.0f},
        {"Field", 0, kDayHour, false, true, 0.0f},
        {"Field", 0, kNightHour, true, true, 0.2f},
        {"Field", 0, kNightHour, false, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " at " + std::to_string(c.hour));
        // Hour and light are set before start, which takes the strength of the matching mode at
        // once; no frame is run here, so a fade would still show its starting value.
        setHour(c.hour);
        setPlayerLight(c.light);
        std::unique_ptr<tBg> stage = makeBareStage(c.stage);
        const_cast<cBgDatabase&>(stage->getDatabase()).mStageFlags = c.flags;
        stage->getScene()->start();
        const tVignette* vignette = stage->getScene()->getVignette();
        ASSERT_EQ(vignette != nullptr, c.made);
        // Cases without a vignette end here, before the pointer is used.
        if (!vignette) continue;
        EXPECT_EQ(vignette->mInnerRadius, 200.0f);
        EXPECT_EQ(vignette->mInnerColor, 0u);
        EXPECT_EQ(vignette->mOuterRadius, 1200.0f);
        float outer = 0.0f;
        // The outer colour is a 32-bit integer compared through its bits read as a float; memcpy
        // does this without breaking the aliasing rules. The expected value is minus two to the
        // 65th power, the bit pattern 0xE0000000.
        std::memcpy(&outer, &vignette->mOuterColor, sizeof(outer));
        EXPECT_FLOAT_EQ(outer, -3.6893488e19f);
        EXPECT_FLOAT_EQ(vignette->mStrength.mCurrent, c.strength);
    }
}

TEST_F(cBgSceneEnvTest, AmbientSlotsByEnvSoundAdoptOrPlay) {
    struct Case {
        uint8_t group;
        std::vector<uint16_t> sounds;
    };
    // Group 0 has no ambient sound, group 1 has two loops and groups 2 and 3 one each. Slots fill
    // from the front, so a slot is in use exactly when its number is below the count of sounds.
    const Case cases[] = {{0, {}}, {1, {903, 900}}, {2, {897}}, {3, {898}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.group));
        std::unique_ptr<tBg> stage = makeBareStage("Field", c.group);
        cBgScene& scene = *stage->getScene();
        scene.start();
        EXPECT_EQ(played(), c.sounds);
        for (size_t slot = 0; slot < 2; ++slot) {
            const cBgScene::AMBIENT_SLOT_T& ambient = scene.mAmbient[slot];
            ASSERT_EQ(ambient.mKey != 0, slot < c.sounds.size());
            if (!ambient.mKey) continue;
            EXPECT_EQ(ambient.mFlags, 0u);
            const Vx::cAudioChannel* live = channel(ambient.mKey);
            ASSERT_NE(live, nullptr);
            EXPECT_EQ(live->mBalance.mCurrent, -0.5f) << "front/rear";
            EXPECT_LT(live->mVolume.mCurrent, 1e-4f) << "played silent (values 8 and 0)";
        }
        EXPECT_EQ(scene.getAudioKeys().size(), c.sounds.size()) << "new channels join the stage's list";
        // The stage goes first, then the channels still playing, then the record of what was
        // played, so that the next case sees its own sounds alone.
        stage.reset();
        mSounds->engine->stopAll(0, 0);
        mSounds->forgetRecent();
    }
}

TEST_F(cBgSceneEnvTest, ACarriedChannelIsAdoptedAndASoundThatCannotPlayLeavesItsSlotEmpty) {
    sAction game;
    // The test plays the light wind itself to stand for a channel left over from an earlier stage.
    // Its serial is the key that the scene is expected to take over.
    Vx::cAudioChannel* wind = mSounds->front->play(0, 903, 8, 0);
    ASSERT_NE(wind, nullptr);
    const int32_t key = wind->getSerial();
    game.addCarriedChannel(903, key);
    game.addCarriedChannel(900, 0x7FFFFF0);  // ended long ago
    std::unique_ptr<tBg> stage = makeBareStage("Field", 1);
    cBgScene& scene = *stage->getScene();
    scene.start();
    EXPECT_EQ(scene.mAmbient[0].mKey, key);
    EXPECT_EQ(scene.mAmbient[0].mFlags, cBgScene::AMBIENT_SLOT_T::FLAG_CARRIED);
    EXPECT_EQ(wind->mBalance.mCurrent, -0.5f);
    EXPECT_NE(scene.mAmbient[1].mKey, 0) << "a carried entry whose channel ended: played anew";
    EXPECT_EQ(scene.mAmbient[1].mFlags, 0u);
    // The 903 is the test's own call above and the 900 comes from the second slot. Had the first
    // slot played its sound instead of adopting it, 903 would appear twice.
    EXPECT_EQ(played(), (std::vector<uint16_t>{903, 900}));
    EXPECT_TRUE(game.mCarriedChannels.empty()) << "both entries taken";

    // Pool 0 without the light-wind sound: slot 0 stays empty.
    stage.reset();
    // The old sounds are destroyed before the new ones are built; a plain assignment would
    // construct the second set while the first still existed.
    mSounds.reset();
    mSounds = std::make_unique<PlayedSounds>(901);
    std::unique_ptr<tBg> poor = makeBareStage("Field", 1);
    poor->getScene()->start();
    EXPECT_EQ(poor->getScene()->mAmbient[0].mKey, 0);
    EXPECT_NE(poor->getScene()->mAmbient[1].mKey, 0);
}

TEST_F(cBgSceneEnvTest, AFilterObjectIsReadAndAMissingOneIsLoggedWithTheFile) {
    writeStageFile("BgObject.json",
                   "{\"Filter\":{\"ToneMap\":[{\"mExposure\":\"1.5\"}],"
                   "\"DepthOfField\":[{\"mDepthNear\":\"0.5\",\"mDepthFar\":\"0.75\"}]}}");
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    stage->getScene()->readFilter();
    EXPECT_FLOAT_EQ(mToneMap->mExposure, 1.5f);
    EXPECT_FLOAT_EQ(mDof->mDepthNear, 0.5f);
    EXPECT_FLOAT_EQ(mEffects->mDof.mTargets[cDofUtility::FAR], 0.75f);
    // The target and the current value agree right after the read, so the far depth did not start
    // a fade.
    EXPECT_FLOAT_EQ(mEffects->mDof.mValues[cDofUtility::FAR].mCurrent, 0.75f) << "moved at once";

    // Three ways to have no usable filter: the key is absent, it holds an array, or the root
    // itself is an array. They share one message, and the file is read again on each call.
    for (const char* text : {"{\"Info\":{}}", "{\"Filter\":[1]}", "[1]"}) {
        SCOPED_TRACE(text);
        writeStageFile("BgObject.json", text);
        // A value that neither the file above nor a rewrite would give, so a failed read that
        // touched the exposure would show.
        mToneMap->mExposure = 0.25f;
        mark();
        stage->getScene()->readFilter();
        EXPECT_TRUE(contains(logSinceMark(),
                             "cBgScene::readFilter: Json type error : \"Filter\" is not an object "
                             "(Param/Bg/Field/BgObject.json)"));
        EXPECT_EQ(mToneMap->mExposure, 0.25f) << "defaults kept";
    }
}

TEST_F(cBgSceneEnvTest, WindMixOfTheTwoLoops) {
    struct Case {
        float length;
        float light;
        float strong;
    };
    // The strong share fits a smoothstep of (length - 1) / 2. For 1.5 that is t = 0.25 and 0.0625
    // * 2.5 = 0.15625, which leaves 0.84375 for the light loop. Below 1 the light loop fades out
    // as well, so in still air both are silent.
    const Case cases[] = {{0, 0, 0},       {1, 1, 0}, {1.5f, 0.84375f, 0.15625f},
                          {2, 0.5f, 0.5f}, {3, 0, 1}, {4, 0, 1}};
    for (const Case& c : cases) {
        // Starting outside the range of 0 to 1 exposes an output that was never written, which
        // matters for length 0, where 0 is the right answer.
        float light = -1.0f;
        float strong = -1.0f;
        cBgScene::calcWindMix(c.length, light, strong);
        EXPECT_NEAR(light, c.light, 1e-5f) << c.length;
        EXPECT_NEAR(strong, c.strong, 1e-5f) << c.length;
    }

    // On a Wind stage the loops rise over 60 frames, mixed by the wind and scaled.
    std::unique_ptr<tBg> stage = makeBareStage("Field", 1);
    cBgScene& scene = *stage->getScene();
    scene.start();
    mDate->mWindCurrent = Vx::Vec3(0.0f, 0.0f, 1.5f);
    scene.mAmbientScale = 0.5f;
    for (int i = 0; i < 30; ++i) stage->updateA();
    // Volume is rise times mix times scale: 30 of 60 frames give 0.5, the wind of length 1.5 gives
    // 0.84375 and the scale is 0.5, together about 0.211. The strong loop gets about 0.039 in the
    // same way.
    EXPECT_NEAR(channel(scene.mAmbient[0].mKey)->mVolume.mCurrent, 0.5f * 0.84375f * 0.5f, 1e-5f);
    EXPECT_NEAR(channel(scene.mAmbient[1].mKey)->mVolume.mCurrent, 0.5f * 0.15625f * 0.5f, 1e-5f);

    // Elsewhere only the rise: elapsed / 60, at most 1.
    std::unique_ptr<tBg> jungle = makeBareStage("Jungle", 2);
    jungle->getScene()->start();
    // 45 of 60 frames give 0.75. The 30 after that would reach 1.25, so the second check covers
    // the upper limit.
    for (int i = 0; i < 45; ++i) jungle->updateA();
    EXPECT_FLOAT_EQ(channel(jungle->getScene()->mAmbient[0].mKey)->mVolume.mCurrent, 0.75f);
    for (int i = 0; i < 30; ++i) jungle->updateA();
    EXPECT_FLOAT_EQ(channel(jungle->getScene()->mAmbient[0].mKey)->mVolume.mCurrent, 1.0f);
}

TEST_F(cBgSceneEnvTest, StageGainReachesRegisteredChannelsAndEndedOnesDrop) {
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    cBgScene& scene = *stage->getScene();
    Vx::cAudioChannel* a = mSounds->front->play(0, 10);
    Vx::cAudioChannel* b = mSounds->front->play(0, 11);
    Vx::cAudioChannel* other = mSounds->front->play(0, 12);
    scene.addAudioChannel(a->getSerial());
    scene.addAudioChannel(b->getSerial());
    scene.addAudioChannel(a->getSerial());
    EXPECT_EQ(scene.getAudioKeys().size(), 2u) << "listed once";
    scene.setStageVolume(0.5f, 10.0f);
    // Halfway through the fade of 10 frames the gain must lie between 1 and 0.5, and the channel
    // must carry the same value as the scene.
    for (int i = 0; i < 5; ++i) stage->updateA();
    EXPECT_NEAR(a->mStageGain.load(), scene.mStageVolume.mCurrent, 1e-6f);
    EXPECT_LT(a->mStageGain.load(), 1.0f);
    EXPECT_GT(a->mStageGain.load(), 0.5f);
    EXPECT_EQ(other->mStageGain.load(), 1.0f) << "not the stage's";
    // A killed channel stays listed until a later update sweeps it out. The ten updates that
    // follow also bring the fade past its end, so the other channel rests at exactly 0.5.
    b->kill();
    for (int i = 0; i < 10; ++i) stage->updateA();
    EXPECT_EQ(a->mStageGain.load(), 0.5f);
    EXPECT_EQ(scene.getAudioKeys(), (std::vector<int32_t>{a->getSerial()})) << "ended channels drop";
}

TEST_F(cBgSceneEnvTest, ASeasonChangeCrossFadesTheGradingTablesOver300Frames) {
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    cBgDatabase& database = const_cast<cBgDatabase&>(stage->getDatabase());
    database.mLutMode = 2;
    for (uint8_t season = 0; season < 4; ++season) {
        // The index is taken before the push, when the size is still the position the new name
        // will get; the other way round each entry would point one past its table.
        database.mResourceIndex[2 + season] = static_cast<int16_t>(database.mResources.size());
        database.mResources.push_back(std::string("Param/Bg/Field") +
                                      cBgDatabase::kResourceIndexNames[2 + season]);
    }
    const auto table = [&](uint8_t season) {
        return Vx::sTexture::nameToId(
            database.mResources[static_cast<size_t>(database.mResourceIndex[2 + season])]);
    };
    stage->start();
    EXPECT_EQ(mGradient->mGradientA, table(0));
    EXPECT_EQ(mGradient->mGradientB, 0u);
    EXPECT_EQ(mGradient->mBlend, 0.0f);

    // The month number serves as the season here: month 1 brings in table 1.
    mDate->mDate.mMonth = 1;
    stage->updateA();
    EXPECT_EQ(mGradient->mGradientA, table(0));
    EXPECT_EQ(mGradient->mGradientB, table(1));
    // With the update above this makes 150 of 300 frames, a blend of 0.5. The 151 after it run one
    // frame past the end, where the blend has to hold at 1.
    for (int i = 0; i < 149; ++i) stage->updateA();
    EXPECT_NEAR(mGradient->mBlend, 0.5f, 0.01f);
    for (int i = 0; i < 151; ++i) stage->updateA();
    EXPECT_EQ(mGradient->mBlend, 1.0f);

    mDate->mDate.mMonth = 2;
    stage->updateA();
    EXPECT_EQ(mGradient->mGradientA, table(1)) << "the shown table moves into the first slot";
    EXPECT_EQ(mGradient->mGradientB, table(2));
    EXPECT_LT(mGradient->mBlend, 0.01f);
}

// A model object of registration list 10 at a point.
class LitObject : public iBgObject {};

TEST_F(cBgSceneEnvTest, VignetteModesTransitionsAndTheNearLightOnDarkNights) {
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    cBgScene& scene = *stage->getScene();
    scene.start();
    ASSERT_NE(scene.getVignette(), nullptr);
    EXPECT_EQ(scene.mVignetteMode, 0);
    stage->updateA();
    const Vx::cToneMap::MODIFIER_T* entry = mToneMap->findModifier(cBgScene::kToneMapKey);
    ASSERT_NE(entry, nullptr) << "made on the first frame";
    EXPECT_EQ(entry->mWeight, 1.0f);
    EXPECT_EQ(entry->mValue, 0.0f);

    // Day to a lit night: 300 frames.
    setHour(kNightHour);
    setPlayerLight(true);
    // The update that notices the new mode just sets up the fade. The 150 after it give 0.2 * 150
    // / 300 = 0.1; one step more would be 0.1007 and miss the tolerance.
    stage->updateA();
    EXPECT_EQ(scene.mVignetteMode, 1);
    EXPECT_EQ(scene.mVignetteFrames, 300);
    for (int i = 0; i < 150; ++i) stage->updateA();
    EXPECT_NEAR(scene.getVignette()->mStrength.mCurrent, 0.1f, 1e-5f);
    for (int i = 0; i < 150; ++i) stage->updateA();
    EXPECT_FLOAT_EQ(scene.getVignette()->mStrength.mCurrent, 0.2f);

    // Lit to dark: 10 frames, the tone offset with it.
    setPlayerLight(false);
    stage->updateA();
    EXPECT_EQ(scene.mVignetteFrames, 10);
    for (int i = 0; i < 5; ++i) stage->updateA();
    // Halfway from 0.2 to 1.0 is 0.6, and the tone offset is halfway from 0 to -1.
    EXPECT_NEAR(scene.getVignette()->mStrength.mCurrent, 0.6f, 1e-5f);
    EXPECT_NEAR(mToneMap->findModifier(cBgScene::kToneMapKey)->mValue, -0.5f, 1e-5f);
    for (int i = 0; i < 5; ++i) stage->updateA();
    EXPECT_FLOAT_EQ(scene.getVignette()->mStrength.mCurrent, 1.0f);

    // Near a lit model the dark night eases off.
    Vx::sCamera cameras(1280, 720);
    // Distances to the lamp are measured from the current camera's target, so a camera has to be
    // registered and made current first.
    auto camera = std::make_unique<Vx::tCamera>(0);
    cameras.registCamera(camera.get());
    cameras.setCurrent(0);
    LitObject lamp;
    stage->registerObject(10, &lamp);
    struct Case {
        float distance;
        float strength;
        float tone;
    };
    // Up to 500 the lamp gives the lit values and from 1200 the dark ones, linear in between: 850
    // is (850 - 500) / 700 = 0.5, so 0.2 + 0.8 * 0.5 = 0.6. A single update is enough, as the
    // distance acts without a fade.
    for (const Case& c :
         {Case{500, 0.2f, 0.0f}, Case{850, 0.6f, -0.5f}, Case{1200, 1.0f, -1.0f}, Case{300, 0.2f, 0.0f}}) {
        lamp.mPosition = Vx::Vec3(camera->mTarget.x + c.distance, camera->mTarget.y, camera->mTarget.z);
        stage->updateA();
        EXPECT_NEAR(scene.getVignette()->mStrength.mCurrent, c.strength, 1e-5f) << c.distance;
        EXPECT_NEAR(mToneMap->findModifier(cBgScene::kToneMapKey)->mValue, c.tone, 1e-5f) << c.distance;
    }
    // The lamp and the camera belong to this function, so they are taken off the lists while they
    // still exist and before the stage goes.
    stage->unregisterObject(10, &lamp);
    cameras.unlistCamera(camera.get());

    // A forced mode wins; the scene's end removes the tone-map entry.
    scene.mForcedVignette = 0;
    stage->updateA();
    EXPECT_EQ(scene.mVignetteMode, 0);
    EXPECT_EQ(scene.mVignetteFrames, 300);
    stage.reset();
    EXPECT_EQ(mToneMap->findModifier(cBgScene::kToneMapKey), nullptr);
}

TEST_F(cBgSceneEnvTest, WindToWindKeepsTheAmbientChannelsAndAnyOtherStageStopsThem) {
    sAction game;
    // Registers a stage under the given name. The scene decides about its channels from the
    // ambient sound of the requested stage, so that stage must be defined before it is asked.
    const auto next = [this](const char* name, uint8_t group) {
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", "Dungeon"}, {"EnvSound", group == 1 ? "Wind" : "Jungle"}};
        addStage(name, name, desc);
    };
    next("Windy", 1);
    next("Leafy", 2);

    std::unique_ptr<tBg> stage = makeBareStage("Field", 1);
    stage->getScene()->start();
    const int32_t light = stage->getScene()->mAmbient[0].mKey;
    const int32_t strong = stage->getScene()->mAmbient[1].mKey;
    // The request has to be set before the stage is destroyed, because the end of the stage is
    // where its channels are either handed to the game or stopped.
    game.mStage.mRequest = {"Windy", "-"};
    EXPECT_TRUE(stage->getScene()->keepsEnvSound());
    stage.reset();
    ASSERT_NE(channel(light), nullptr) << "kept playing";
    ASSERT_NE(channel(strong), nullptr);
    EXPECT_EQ(game.mCarriedChannels.size(), 2u);

    // The next Wind stage adopts both at full volume, without a rise.
    std::unique_ptr<tBg> windy = makeBareStage("Windy", 1);
    windy->getScene()->start();
    EXPECT_EQ(windy->getScene()->mAmbient[0].mKey, light);
    EXPECT_EQ(windy->getScene()->mAmbient[1].mKey, strong);
    // Wind of length 1 gives the light loop the whole mix. One frame into a rise its volume would
    // be 1/60, so a full 1 shows that the rise was skipped.
    mDate->mWindCurrent = Vx::Vec3(0.0f, 0.0f, 1.0f);
    windy->updateA();
    EXPECT_FLOAT_EQ(channel(light)->mVolume.mCurrent, 1.0f);
    EXPECT_EQ(played(), (std::vector<uint16_t>{903, 900})) << "nothing played again";

    // Same sequence with a stage of another ambient sound: the channels end with the stage, and
    // nothing is added to the carried list.
    game.mStage.mRequest = {"Leafy", "-"};
    EXPECT_FALSE(windy->getScene()->keepsEnvSound());
    windy.reset();
    EXPECT_EQ(channel(light), nullptr);
    EXPECT_EQ(channel(strong), nullptr);
    EXPECT_TRUE(game.mCarriedChannels.empty());
}

TEST_F(cBgSceneEnvTest, SeasonalSetsAreRequestedDeferredCoveredAndAppliedAtMostTwoHeld) {
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    cBgDatabase& database = const_cast<cBgDatabase&>(stage->getDatabase());
    cBgScene& scene = *stage->getScene();
    sAction game;
    // Start requests the set of the current season and leaves it waiting to be applied; the
    // updates below take it through the cover.
    stage->start();
    EXPECT_EQ(scene.mSets[scene.mSetHead].mIndex, 0);
    EXPECT_TRUE(scene.mbApplyPending);
    ASSERT_EQ(database.mSeasonArchives.size(), 1u);

    // Not before the stage's second frame; then the cover transition first, applied behind it.
    stage->updateA();
    EXPECT_TRUE(scene.mbApplyPending);
    EXPECT_FALSE(mRenderer->getCaptureFade()->isVisible());
    stage->updateA();
    EXPECT_TRUE(mRenderer->getCaptureFade()->isVisible()) << "cover transition started";
    EXPECT_TRUE(scene.mbApplyPending);
    stage->updateA();
    EXPECT_FALSE(scene.mbApplyPending) << "applied behind the cover";

    // A reload waits while 0x8000 is set, an apply while 0x10000 is.
    game.mScene.mSceneFlags |= sAction::SCENE_SEASON_RELOAD_HELD;
    mDate->mDate.mMonth = 1;
    // The season change is noticed but held back: it stays pending, and the head of the ring still
    // shows season 0.
    stage->updateA();
    EXPECT_TRUE(scene.mbReloadPending);
    EXPECT_EQ(scene.mSets[scene.mSetHead].mIndex, 0);
    // Plain assignment drops the reload hold while setting the apply hold, so the next update
    // requests set 1 but cannot put it on show.
    game.mScene.mSceneFlags = sAction::SCENE_SEASON_APPLY_HELD;
    stage->updateA();
    EXPECT_FALSE(scene.mbReloadPending);
    EXPECT_EQ(scene.mSets[scene.mSetHead].mIndex, 1);
    EXPECT_EQ(database.mSeasonArchives.size(), 2u) << "the shown set and the new one";
    // Three updates were enough for the first set, so what still keeps this one waiting is the
    // flag.
    for (int i = 0; i < 3; ++i) stage->updateA();
    EXPECT_TRUE(scene.mbApplyPending);
    game.mScene.mSceneFlags = 0;
    // With this state the cover transition is skipped, and one update applies the set and lets the
    // older one go.
    stage->addStageState(cBgScene::kStateNoCover);
    stage->updateA();
    EXPECT_FALSE(scene.mbApplyPending);
    EXPECT_EQ(database.mSeasonArchives.size(), 1u) << "the older set was released";

    // Two more seasons in one frame: never more than two held.
    mDate->mDate.mMonth = 2;
    // Calling the handler directly gives two changes with no update between them. Set 2 is
    // requested and then overtaken by set 3, so an older set has to be released to stay within
    // two.
    scene.onSeasonChanged();
    mDate->mDate.mMonth = 3;
    scene.onSeasonChanged();
    EXPECT_LE(database.mSeasonArchives.size(), 2u);
    EXPECT_EQ(scene.mSets[scene.mSetHead].mIndex, 3);
    // The database is still there after its stage, which is what allows the list of archives to be
    // read afterwards.
    stage.reset();
    EXPECT_TRUE(database.mSeasonArchives.empty()) << "both ring entries released at the end";
}

TEST_F(cBgSceneEnvTest, SeasonTagsOfPlainAndHomeLevelStages) {
    // The first argument is the season, the second the home level. Level 0 gives the bare season
    // name, level 1 puts its number in front.
    EXPECT_EQ(cBgScene::makeSeasonTag(1, 0), "Summer");
    EXPECT_EQ(cBgScene::makeSeasonTag(0, 1), "1-Spring");
    EXPECT_EQ(cBgScene::makeSeasonTag(3, 1), "1-Winter");

    std::unique_ptr<tBg> stage = makeBareStage("Home");
    cBgDatabase& database = const_cast<cBgDatabase&>(stage->getDatabase());
    database.mSeasonTagType = 1;
    cBgScene& scene = *stage->getScene();
    // The level is written by hand because this scene is never started; requestSeasonSet is called
    // on it directly.
    scene.mHomeLevel = 1;
    scene.requestSeasonSet(2);
    EXPECT_EQ(scene.mSets[scene.mSetHead].mIndex, 0) << "autumn shows the spring set at home level 1";
    EXPECT_EQ(scene.mSets[scene.mSetHead].mLevel, 1);
    scene.requestSeasonSet(3);
    EXPECT_EQ(scene.mSets[scene.mSetHead].mIndex, 3);
}

TEST_F(cBgSceneEnvTest, TheStageLoaderRequestsItsLooseSceneTable) {
    writeStageFile("Scene.csvbs", writeTable(lightHeader(), {timeRow("All", "All", "All", 3)}));
    cBgDatabase& database = makeStage();
    database.readResource();
    // The files are requested first and arrive later, so the test waits for the loader before it
    // looks for the table.
    mFile->waitIdle();
    ASSERT_NE(mFile->find("Param/Bg/Field/Scene.csvbs"), nullptr) << "requested with the stage's files";
    // The mark comes after loading, so the check for a missing table covers the creation and
    // initialisation of the stage.
    mark();
    std::unique_ptr<tBg> stage(mBg->createTask("Field"));
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->initialize());
    EXPECT_FALSE(contains(logSinceMark(), "is not loaded"));
    ASSERT_NE(stage->getScene()->findMainParam(), nullptr);
    // The stage goes before the resources it was initialised from; freeing them is then what
    // removes the table from the file manager.
    stage.reset();
    database.freeResource();
    EXPECT_EQ(mFile->find("Param/Bg/Field/Scene.csvbs"), nullptr) << "released with them";
}

}  // namespace
}  // namespace yoha::test
