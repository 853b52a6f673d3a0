/*
 * Steps a model with a light, an effect and a sound option through 120 frames by hand and checks
 * where and when each one acts. The fixture builds the sound rig and the managers one after
 * another and takes them down in reverse, with the model going first because its end reaches into
 * them. Each frame updates the model, then the effect groups, then the sound rig, and notes how
 * many ids the effect and sound options hold. The spawn and play frames are read afterwards from
 * the changes in those counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/cModelOptionAudio.h"
#include "effect/cEftGroup.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/sound/GameAudioSupport.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "model/ModelOptionWriter.h"
#include "model/cModel.h"
#include "model/cModelOptionEffect.h"
#include "model/cModelWriter.h"
#include "particle/sEffect.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sPause.h"

namespace {

using namespace yoha::tools;

// The game's own effect and sound front ends with their hooks, a light group, and a
// builder-made model whose option file holds one option of each kind.
class ModelOptionGameFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setup record is global, so its old value is saved here and put back at the end of
        // TearDown for the tests that follow.
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mRig = std::make_unique<yoha::test::GameAudioRig>();
        mRig->setupPool(0, writeSoundDatabase({{"Audio/Se/bell.wav", "SE", true}}));
        mEffects = std::make_unique<Vx::sEffect>();
        mEffects->setSettings(1035, 0x10400000);
        mGraphics = std::make_unique<Vx::sGraphics>(64, 64);
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mRenderer = std::make_unique<Vx::sRenderer>();
        mPause = std::make_unique<Vx::sPause>();
        mGame = std::make_unique<::sEffect>();
        mGame->addResource(Vx::hashString("Effect/Spark.eft"), yoha::test::makeEffect({{.life = -1}}));
        // The test reads the light from group 0, so one group must be there before the model's
        // first update.
        mLights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
    }
    void TearDown() override {
        // Matters when an ASSERT leaves the test early: the model still holds a light, groups and
        // channels then, and lets go of them through managers that must still exist.
        mModel.reset();
        mGame.reset();
        mPause.reset();
        mRenderer.reset();
        mCameras.reset();
        mGraphics.reset();
        mEffects.reset();
        mRig.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
    }

    bool mToolMode = false;
    std::unique_ptr<yoha::test::GameAudioRig> mRig;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sPause> mPause;
    std::unique_ptr<::sEffect> mGame;
    // Held by value, so it exists before SetUp and outlives the model released in TearDown.
    Vx::sLight mLights;
    std::shared_ptr<Vx::cModel> mModel;
};

TEST_F(ModelOptionGameFrameTest, LightsSpawnsAndPlaysOver120Frames) {
    MDL_DESC_T desc;
    MDL_JOINT_T root;
    root.name = "Root";
    MDL_JOINT_T arm;
    arm.name = "Arm";
    arm.parent = 0;
    arm.translation = {0.0f, 5.0f, 0.0f};
    desc.joints = {root, arm};
    mRig->writeData("Model/Lamp.zkmdl", writeModel(desc));
    const std::string options = writeModelOptions(
        {lightOption(60.0f, 100.0f, 300.0f, "Arm"), effectOption("Effect/Spark.eft", 30, "Arm"),
         audioOption(Vx::hashNameFnv("Audio/Se/bell.wav"), "60,60", "Arm")});
    // The option file is never named to the model; it belongs to the model by sharing the path up
    // to the extension.
    mRig->writeData("Model/Lamp.json", std::vector<uint8_t>(options.begin(), options.end()));
    Vx::sFile::READ_PARAM_T param;
    param.mSync = 1;
    mRig->file->read("Model/Lamp.zkmdl", param);
    mRig->file->waitIdle();
    mModel = Vx::cModel::createFromFile("Model/Lamp.zkmdl");
    ASSERT_NE(mModel, nullptr);

    Vx::Matrix world;
    // The arm sits 5 above the root, so moving the model to x = 10 puts it at (10, 5, 0), the
    // place checked for the light.
    world.r3 = Vx::Vec4(10.0f, 0.0f, 0.0f, 1.0f);
    // Indexed by frame number from 1. Entry 0 stays zero as the state before the first frame,
    // which lets a spawn in frame 1 show up as a change.
    size_t effectCounts[121] = {};
    size_t soundCounts[121] = {};
    for (int frame = 1; frame <= 120; ++frame) {
        mModel->update(world, 1.0f);
        mEffects->updateGroups(false);
        mRig->frame();
        const auto& opts = mModel->mOptions;
        // The casts below are unchecked and rely on the order in which the options were written:
        // light 0, effect 1, sound 2.
        ASSERT_EQ(opts.size(), 3u);
        effectCounts[frame] = static_cast<Vx::cModelOptionEffect&>(*opts[1]).mSpawnedIds.size();
        soundCounts[frame] = static_cast<Vx::cModelOptionAudio&>(*opts[2]).mSerials.size();
    }

    // The light shines at the arm.
    ASSERT_EQ(mLights.mGroups[0]->mPointLights.size(), 1u);
    const Vx::cPointLight& light = *mLights.mGroups[0]->mPointLights[0];
    EXPECT_TRUE(light.mbEnable);
    EXPECT_FLOAT_EQ(light.mPos.x, 10.0f);
    EXPECT_FLOAT_EQ(light.mPos.y, 5.0f);

    // The effect is spawned by the game's effect list at frames 1, 30, 60, 90 and 120.
    std::vector<int> spawnFrames;
    std::vector<int> playFrames;
    for (int frame = 1; frame <= 120; ++frame) {
        // Looks for a change, not a rise, so a list that dropped ids would add frames here and
        // fail the comparison below.
        if (effectCounts[frame] != effectCounts[frame - 1]) spawnFrames.push_back(frame);
        if (soundCounts[frame] != soundCounts[frame - 1]) playFrames.push_back(frame);
    }
    // After the first frame the interval of 30 falls on multiples of 30, so the second spawn comes
    // at 30 and not at 31.
    EXPECT_EQ(spawnFrames, (std::vector<int>{1, 30, 60, 90, 120}));
    const auto& effect = static_cast<Vx::cModelOptionEffect&>(*mModel->mOptions[1]);
    Vx::cEftGroup* group = mEffects->findGroup(static_cast<uint32_t>(effect.mSpawnedIds.back()));
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->mAttachment.getPosition().y, 5.0f);

    // The sound is played by the game's front end at frames 1, 60 and 120; its channels live.
    EXPECT_EQ(playFrames, (std::vector<int>{1, 60, 120}));
    EXPECT_FALSE(mRig->channelsOf(0).empty());

    // The model resets its options as it goes: light removed, groups killed, channels stopped.
    const uint32_t lastGroup = group->mId;
    mModel.reset();
    EXPECT_TRUE(mLights.mGroups[0]->mPointLights.empty());
    // No group update has run since the reset, so the killed group is still listed and its mark
    // can be read.
    ASSERT_NE(mEffects->findGroup(lastGroup), nullptr);
    EXPECT_TRUE(mEffects->findGroup(lastGroup)->isKilled());
    mRig->frames(3);
    EXPECT_TRUE(mRig->channelsOf(0).empty());
}

}  // namespace
