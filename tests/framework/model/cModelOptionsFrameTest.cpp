/*
 * Runs a model with an option file through 120 frames and checks what its light, effect and audio
 * options did. The fixture writes both files under one base name, loads the model and creates it
 * from the loaded data. The options are set up during the updates, and the game hooks then record
 * the time at which each effect or sound fires. The light is read from the fixture's light group,
 * which outlives the model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/cModelOptionAudio.h"
#include "framework/model/ModelInstanceSupport.h"
#include "graphics/sLight.h"
#include "model/ModelOptionWriter.h"
#include "model/cModel.h"
#include "model/cModelOptionEffect.h"
#include "model/cModelOptionLight.h"

namespace {

using namespace yoha::tools;
using yoha::test::contains;

// A builder-made model with its option file beside it, loaded through the file manager, and
// the hooks the game installs replaced by recorders.
class ModelOptionFileTest : public yoha::test::ModelInstanceFixture {
protected:
    // The base fixture is set up first. A light group must exist before the first update, since a
    // light option without one makes no light.
    void SetUp() override {
        ModelInstanceFixture::SetUp();
        mLights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
        Vx::ModelOptionEffectCallback = [this](Vx::cModelOptionEffect& option) {
            mEffects.push_back(option.mTime);
            mEffectPositions.push_back(option.mAttachment.getPosition());
        };
        Vx::cModelOptionAudio::playHook = [this](Vx::cModelOptionAudio& option) {
            mSounds.push_back(option.mElapsed);
        };
    }
    // The hooks are globals that capture this fixture, so they are cleared before it goes. Left in
    // place, they would write into a destroyed object in a later test.
    void TearDown() override {
        Vx::ModelOptionEffectCallback = nullptr;
        Vx::cModelOptionAudio::playHook = nullptr;
        ModelInstanceFixture::TearDown();
    }

    // The option file is found by the model's base name: Model/Lamp.zkmdl goes with
    // Model/Lamp.json. The wait lets the read finish before the model is created from it.
    std::shared_ptr<Vx::cModel> load(const std::string& base, const std::vector<MDL_OPTION_T>& options) {
        MDL_DESC_T desc = skeleton();
        desc.joints[2].translation = {0.0f, 5.0f, 0.0f};  // Arm
        const std::vector<uint8_t> bytes = writeModel(desc);
        writeData(base + ".zkmdl", std::string(bytes.begin(), bytes.end()));
        writeData(base + ".json", writeModelOptions(options));
        mFile->read(base + ".zkmdl", sync());
        mFile->waitIdle();
        return Vx::cModel::createFromFile(base + ".zkmdl");
    }

    // Nothing hands this to the model, yet the model's light option puts its light in group 0
    // here.
    Vx::sLight mLights;
    std::vector<float> mEffects;
    std::vector<Vx::Vec3> mEffectPositions;
    std::vector<float> mSounds;
};

TEST_F(ModelOptionFileTest, OneOfEachKindRunsInTheFrameLoop) {
    MDL_OPTION_T wrongCase;
    wrongCase.type = "pointlight";
    MDL_OPTION_T badAudio = audioOption(0x5678, "10,10");
    // A raw value is written without quotes, so mDecay becomes an array where a text is expected,
    // and the whole option is dropped.
    badAudio.rawValues = {{"mDecay", "[1000]"}};
    const std::vector<MDL_OPTION_T> options = {
        lightOption(60.0f, 100.0f, 300.0f, "Arm"),   badAudio,
        effectOption("Effect/Spark.eft", 30, "Arm"), wrongCase,
        audioOption(0x1234, "60,60", "Arm"),
    };
    auto model = load("Model/Lamp", options);
    ASSERT_NE(model, nullptr);
    Vx::Matrix world;
    world.r3 = Vx::Vec4(10.0f, 0.0f, 0.0f, 1.0f);

    // The log is marked before the first update because the bad option is reported while the
    // options are set up in the loop.
    mark();
    float rangeLow = 1e9f;
    float rangeHigh = -1e9f;
    for (int frame = 0; frame < 120; ++frame) {
        model->update(world, 1.0f);
        // The group is checked first because the light does not exist until an update has made it.
        if (!mLights.mGroups[0]->mPointLights.empty()) {
            const float r = mLights.mGroups[0]->mPointLights[0]->mRangeMin;
            rangeLow = std::min(rangeLow, r);
            rangeHigh = std::max(rangeHigh, r);
        }
    }
    const std::string log = logSinceMark();
    EXPECT_TRUE(contains(log, "mDecay is not a text")) << log;
    EXPECT_TRUE(contains(log, "Model/Lamp.zkmdl")) << log;

    // Five options are written and three remain: the type in the wrong case and the bad audio are
    // left out, and the others keep their file order.
    ASSERT_EQ(model->mOptions.size(), 3u);
    EXPECT_EQ(model->mOptions[0]->getType(), Vx::iModelOption::TYPE_POINT_LIGHT);
    EXPECT_EQ(model->mOptions[1]->getType(), Vx::iModelOption::TYPE_EFFECT);
    EXPECT_EQ(model->mOptions[2]->getType(), Vx::iModelOption::TYPE_AUDIO);

    // The light shines at the arm and pulses.
    ASSERT_EQ(mLights.mGroups[0]->mPointLights.size(), 1u);
    const Vx::cPointLight& light = *mLights.mGroups[0]->mPointLights[0];
    EXPECT_TRUE(model->mOptions[0]->isActive());
    // The world matrix gives x = 10 and the raised arm gives y = 5.
    EXPECT_FLOAT_EQ(light.mPos.x, 10.0f);
    EXPECT_FLOAT_EQ(light.mPos.y, 5.0f);
    // Two passes of 60 updates cover the range from 100 to 300, so both ends must come near.
    EXPECT_LT(rangeLow, 110.0f);
    EXPECT_GT(rangeHigh, 290.0f);

    // An interval of 30 fires on the first frame and then at the multiples of 30.
    EXPECT_EQ(mEffects, (std::vector<float>{1, 30, 60, 90, 120}));
    ASSERT_FALSE(mEffectPositions.empty());
    EXPECT_FLOAT_EQ(mEffectPositions.back().y, 5.0f);
    // The exact list also shows that the dropped audio stayed silent, since its "10,10" would have
    // added entries of its own.
    EXPECT_EQ(mSounds, (std::vector<float>{1, 60, 120}));

    // The model resets its options as it goes: its light leaves the group.
    model.reset();
    // The light reference above is dangling by now, so the check goes through the group.
    EXPECT_TRUE(mLights.mGroups[0]->mPointLights.empty());
}

}  // namespace
