// The action heroine on the test stage through the frame loop on Mesa offscreen: she stands on
// the stage's floor over its sea, throws her cloth sideways and the ribbon's band is drawn where
// its strip lies; when she and the stage go, the ribbon goes with her and the frame is empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "character/CharacterFileWriter.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "character/tYoruneHunt.h"
#include "collision/sCollision.h"
#include "effect/sEffect.h"
#include "flow/sAction.h"
#include "game/character/PlayerWorld.h"
#include "game/stage/StageFrameGpuFixture.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/cloth/tRizavodi.h"
#include "math/Matrix.h"
#include "model/CharacterPreset.h"
#include "sConfig.h"
#include "script/tScriptCmd.h"
#include "stage/tBgTest.h"
#include "stage/tSea.h"
#include "system/APP_SETUP_T.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

class HeroineClothStageFrameGpu : public StageFrameGpuFixture {
protected:
    static constexpr const char* kModelFolder = "Model/Character/NPC/Puppet/";

    static void SetUpTestSuite() { tScriptCmd::registerCommands(); }

    void SetUp() override {
        // The game's settings stand in for the engine's, which the stage fixture then keeps.
        mGameConfig = std::make_unique<::sConfig>();
        StageFrameGpuFixture::SetUp();
        if (HasFatalFailure()) return;
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        Vx::sTask::get()->setSingleTask(true);
        mCollision = std::make_unique<Vx::sCollision>();
        if (!Vx::sEffect::get()) mEngineEffects = std::make_unique<Vx::sEffect>();
        mAction = std::make_unique<sAction>();
        mAction->setState(Vx::iProcess::STATE_RUNNING);

        // The heroine's record over the preset character model with its joints.
        for (const auto& [path, bytes] : tools::characterPresetFiles(kModelFolder)) {
            writeData(path, std::string(bytes.begin(), bytes.end()));
            mFile->read(path, sync());
        }
        mFile->waitIdle();
        writeData("Character/PC/Yorune.json", tools::writeCharacterFile(heroineRecord()));
        writeData("Resource/ResList_Character.json", R"({"-":["Character/PC/Yorune.json"]})");
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
        auto* pre = new tChrPreProcess();
        Vx::sTask::get()->add(pre, tChrPreProcess::kTaskList);
        mCharacters->mPreProcess = pre;
        auto* post = new tChrPostProcess();
        Vx::sTask::get()->add(post, tChrPostProcess::kTaskList);
        mCharacters->mPostProcess = post;

        tRizavodi::loadShaders();
    }
    void TearDown() override {
        if (mbDevice) {
            stopTasks();
            mCharacters.reset();
            tRizavodi::releaseShaders();
            mAction.reset();
            mEngineEffects.reset();
            mCollision.reset();
            Vx::gAppSetup.mbToolMode = mToolMode;
        }
        StageFrameGpuFixture::TearDown();
        mGameConfig.reset();
    }

    // The test stage, current, with a floor at height 0 and its sea held still, so that only
    // what the heroine does changes the picture.
    tBgTest& startTestStage() {
        residentGrid("Static", {0.0f});
        writeBgObjects(
            tools::StageJson::object(
                {{"Area", tools::StageJson::list({tools::toObject({{"WholeRangeMin", "-2000,-2000,-2000"},
                                                                   {"WholeRangeMax", "2000,2000,2000"}})})}}),
            {});
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", "Test"}};
        auto* stage = dynamic_cast<tBgTest*>(loaded(makeStage(desc)).release());
        EXPECT_NE(stage, nullptr);
        mBg->addTask(stage);
        if (tSea* sea = stage ? stage->getSea() : nullptr) {
            sea->mFlickerSpeed = 0.0f;
            for (tSea::NORMAL_LAYER_T& layer : sea->mNormals) layer.mSpeed = Vx::Vec2(0.0f, 0.0f);
        }
        return *stage;
    }
    tYoruneHunt* makeHeroine(const Vec3& at) {
        cChrCreateParamPlayer param("Yorune");
        param.mCtrl = iChrCreateParam::CTRL_PLAIN;
        param.mPos = at;
        auto* heroine = dynamic_cast<tYoruneHunt*>(mCharacters->createCharacterInstance(param));
        if (!heroine) return nullptr;
        heroine->loadModel(std::string(kModelFolder) + "Model.zkmdl");
        heroine->registAnimationDataFromDatabase();
        heroine->buildAnimationNameMap();
        heroine->setFrameDelta(1.0f);
        return heroine;
    }

    Vec3 toScreen(const Vec3& at) const {
        return Vx::projectToScreen(at, float(kSize), float(kSize), mCamera->getProjectionMatrix(),
                                   mCamera->getViewMatrix());
    }
    static bool inside(const Vx::cRangeValue<Vx::Vec2>& rect, int x, int y) {
        return x >= rect.mMin.x - 1 && x <= rect.mMax.x + 1 && y >= rect.mMin.y - 1 && y <= rect.mMax.y + 1;
    }
    static bool differs(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y) {
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int{a[at + c]} - int{b[at + c]}) > 3) return true;
        }
        return false;
    }

    std::unique_ptr<::sConfig> mGameConfig;
    std::unique_ptr<Vx::sCollision> mCollision;
    std::unique_ptr<Vx::sEffect> mEngineEffects;
    std::unique_ptr<sAction> mAction;
    std::unique_ptr<sCharacter> mCharacters;
    bool mToolMode = false;
};

TEST_F(HeroineClothStageFrameGpu, HerThrownClothIsDrawnOverTheStageAndGoesWithHer) {
    tBgTest& stage = startTestStage();
    ASSERT_NE(stage.getSea(), nullptr) << "the packed sea program was found";
    ASSERT_TRUE(tRizavodi::hasShaders());
    tYoruneHunt* heroine = makeHeroine(Vec3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(heroine, nullptr);
    frames(10);
    cChrRizavodi& cloth = heroine->mRizavodi;
    ASSERT_NE(cloth.mRibbon, nullptr) << "her start made the ribbon on her anchors";
    tRizavodi& ribbon = *cloth.mRibbon;
    EXPECT_NEAR(heroine->getPosition().y, 0.0f, 1.0f) << "she stands on the floor";

    // A side view from just above the sea, looking a little up along the side she faces: the
    // band, at her hands' height, lies over the black sky. The stage's scene settles meanwhile.
    const float side = heroine->checkCameraFacing() ? 1.0f : -1.0f;
    mCamera->mPosition = Vec3(side * 250.0f, 30.0f, -800.0f);
    mCamera->mTarget = Vec3(side * 250.0f, 130.0f, 0.0f);
    mCamera->updateMatrices();
    mCamera->mPrevPosition = mCamera->mPosition;
    frames(60);
    ASSERT_EQ(ribbon.mState, tRizavodi::STATE_STOWED);
    const std::vector<uint8_t> stowed = readFrame();
    const Vx::cRangeValue<Vx::Vec2> stowedRect = ribbon.getScreenRect(float(kSize), float(kSize), true);

    cloth.throwCloth(std::numeric_limits<float>::quiet_NaN());
    frames(8);
    ASSERT_EQ(ribbon.mState, tRizavodi::STATE_OUT) << "thrown and still out";
    const std::vector<uint8_t> thrown = readFrame();
    const Vx::cRangeValue<Vx::Vec2> thrownRect = ribbon.getScreenRect(float(kSize), float(kSize), true);

    // The middle of each inner quad of the strip, on screen and away from where the stowed band
    // and her body lie, shows the band.
    int onScreen = 0;
    int shown = 0;
    for (uint32_t k = 2; k + 3 < ribbon.mVertexCount; k += 2) {
        const Vec3 centre = (ribbon.mVertices[k].mPosition + ribbon.mVertices[k + 1].mPosition +
                             ribbon.mVertices[k + 2].mPosition + ribbon.mVertices[k + 3].mPosition) *
                            0.25f;
        const Vec3 s = toScreen(centre);
        const int x = static_cast<int>(s.x);
        const int y = static_cast<int>(s.y);
        if (x < 0 || y < 0 || x >= kSize || y >= kSize || inside(stowedRect, x, y)) continue;
        ++onScreen;
        shown += differs(stowed, thrown, x, y) ? 1 : 0;
    }
    ASSERT_GT(onScreen, 20) << "the thrown strip reaches well past her";
    EXPECT_GT(shown, onScreen * 8 / 10) << shown << " of " << onScreen;
    // Nothing else in the picture changes: the still sea, and her, where the band is not.
    int elsewhere = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!inside(stowedRect, x, y) && !inside(thrownRect, x, y) && differs(stowed, thrown, x, y))
                ++elsewhere;
        }
    }
    EXPECT_EQ(elsewhere, 0);

    // She goes, and the stage after her: the ribbon goes with her and nothing is drawn over the
    // clear colour.
    heroine->kill();
    mBg->killTasks();
    frames(2);
    EXPECT_TRUE(Vx::sTask::get()->getList(tRizavodi::kTaskList).empty()) << "the ribbon was deleted";
    for (const Vx::Task* task : Vx::sTask::get()->getList(tBg::kTaskList)) {
        EXPECT_EQ(dynamic_cast<const tBg*>(task), nullptr) << "the stage was deleted";
        EXPECT_EQ(dynamic_cast<const tSea*>(task), nullptr) << "its sea was deleted";
    }
    EXPECT_TRUE(mCharacters->getTeam(0).view().empty()) << "she left her team";
    const std::vector<uint8_t> last = readFrame();
    int other = 0;
    for (size_t i = 4; i < last.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (last[i + c] != last[c]) {
                ++other;
                break;
            }
        }
    }
    EXPECT_EQ(other, 0) << "one colour over the whole frame";
}

}  // namespace
}  // namespace yoha::test
