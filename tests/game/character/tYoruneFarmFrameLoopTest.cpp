// The farming heroine in the village paddy under the frame loop: the game process makes her and
// walks her by the held directions, the scheduler runs her frames, and the paddy's tilling
// step reads her target stone and her work point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "character/CharacterFileWriter.h"
#include "character/cChrInput.h"
#include "character/tYoruneFarm.h"
#include "collision/sCollision.h"
#include "effect/sEffect.h"
#include "farming/cSoilworkTaokoshi.h"
#include "flow/sAction.h"
#include "game/character/GroundWorld.h"
#include "game/character/PlayerWorld.h"
#include "game/farming/SoilworkFixture.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "model/CharacterPreset.h"
#include "model/cModelWriter.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// The soilwork world with the scheduler, the in-game process and the heroine's record (colour
// rows of PlayerWorld, her model under the record's model rule): the village paddy lies 800
// along +x with a floor under it and the way to it, a live tilling step and no stones; a
// side-view camera looks down -z, so the right direction walks her along +x.
class FarmHeroineFrameLoopTest : public SoilworkFixture {
protected:
    static constexpr float kPaddyX = 800.0f;
    static constexpr const char* kModelPath = "Model/Character/PC/Yorune/01/Yorune01.zkmdl";

    void SetUp() override {
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        SoilworkFixture::SetUp();
        // The sound engine's scheduler, made after the stage (which it therefore does not own).
        mTasks = mSounds->tasks.get();
        ASSERT_NE(mTasks, nullptr);
        mTasks->setSingleTask(true);
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 100.0f, 1000.0f);
        mCamera->mTarget = Vec3(0.0f, 100.0f, 0.0f);
        mCamera->updateMatrices();
        mCollision = std::make_unique<Vx::sCollision>();
        mRenderer = std::make_unique<Vx::sRenderer>();
        mEffects = std::make_unique<Vx::sEffect>();
        mGame = std::make_unique<sAction>();
        mGame->setState(Vx::iProcess::STATE_RUNNING);
        startCharacterProcesses(*mTasks, *mCharacters);

        tools::CharacterFileDesc record = heroineRecord();
        record.mMain = {{"mHeight", "100"}};  // a main block, which gives the model rule
        writeData("Character/PC/Yorune.json", tools::writeCharacterFile(record));
        writeData("Resource/ResList_Character.json", tools::writeCharacterList({"Character/PC/Yorune.json"}));
        const std::vector<uint8_t> model = tools::writeModel(tools::characterModel());
        resident(kModelPath, std::string(model.begin(), model.end()));
        mCharacters->setupDatabase();

        // The fixture's bare heroine steps aside for the one the process makes.
        mHeroine.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
        mGrid = GroundShapes().floor(0.0f, -1000.0f, 2000.0f, -1000.0f, 1000.0f).build();
        mStage->setStaticGrid(mGrid.get());
        paddy()->mWorld.r3 = Vx::Vec4(kPaddyX, 0.0f, 0.0f, 1.0f);
        // The process runs the game state each frame: the tilling season stays open.
        cSpecTanbo::setDeadline(0, -1.0f);
        tanbo().clearSoilworks();
        mStep = static_cast<cSoilworkTaokoshi*>(tanbo().addSoilwork(iSoilwork::TYPE_TAOKOSHI));
        soil().Stones.clear();
    }
    void TearDown() override {
        // She leaves, and the scheduler lets her go, while the paddy and the game state are
        // still there.
        if (mFarmer) {
            mCharacters->getTeam(0).remove(mFarmer);
            mFarmer = nullptr;
            for (int i = 0; i < 3; ++i) mTasks->updateFrame();
        }
        // The scheduler goes with the sound engine, before the character manager.
        for (Vx::Task** process : {&mCharacters->mPreProcess, &mCharacters->mPostProcess}) {
            if (*process) (*process)->kill();
            *process = nullptr;
        }
        SoilworkFixture::TearDown();
        mGame.reset();
        mEffects.reset();
        mRenderer.reset();
        mCollision.reset();
        mCamera.reset();
        mCameras.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
    }

    // The heroine in her farming colour as the process makes her, standing at the origin.
    tYoruneFarm& farmer() {
        tCharacter* made = mGame->createPlayer("Yorune", 1, 0);
        mFarmer = tYoruneFarm::asFarmHeroine(made);
        if (!mFarmer) throw std::runtime_error("no farm heroine");
        return *mFarmer;
    }
    // One frame: the game process (which walks her by what she holds), then the scheduler.
    // The buttons are held through her input's injection slot for this frame.
    // She has no character script: the process's stand-in walks her and, as her script would,
    // ends a fall the floor holds, so she stays on the floor however long she walks.
    void frame(uint32_t buttons = 0) {
        if (mFarmer && buttons) mFarmer->mInput->press(1, buttons);
        mGame->update();
        mTasks->updateFrame();
        if (mFarmer) {
            EXPECT_NEAR(mFarmer->getPosition().y, 0.0f, 1e-3f) << "on the floor";
            EXPECT_GT(mFarmer->getVelocity(1)->mSpeed, -2.0f) << "no fall gathers speed";
        }
    }
    int plowCell(float localX, float localZ) const {
        const auto cell = [](float v) {
            return std::clamp(static_cast<int>(v * cSpecTanboSoil::kPlowSide), 0,
                              cSpecTanboSoil::kPlowSide - 1);
        };
        const int column = cell(localX / 1000.0f + 0.5f);
        const int row = cell(0.5f - localZ / 1000.0f);
        return mStep->mpSoil->Plow[static_cast<size_t>(row) * cSpecTanboSoil::kPlowSide + column];
    }

    bool mToolMode = false;
    Vx::sTask* mTasks = nullptr;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<Vx::sCollision> mCollision;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<sAction> mGame;
    std::unique_ptr<Vx::cResourceCollisionGrid> mGrid;
    cSoilworkTaokoshi* mStep = nullptr;
    tYoruneFarm* mFarmer = nullptr;
};

// Held right, she walks from outside into the paddy until the tilling step sees the stone in
// front of her as her target; her pick-up walks her up to it, the step takes it, a stroke at her
// feet ploughs where she stands in the paddy's own coordinates, and walking on she is held at
// the field's edge.
TEST_F(FarmHeroineFrameLoopTest, WalkedIntoThePaddyShePassesHerTargetAndWorkPointToTheTillingStep) {
    putStone(-0.35f, 0.0f);  // world (450, 0, 0)
    tYoruneFarm& heroine = farmer();
    heroine.mAct = 1;
    ASSERT_NE(heroine.mModel, nullptr) << "the process's stand-in gave her the model of her colour";
    frame();
    EXPECT_EQ(heroine.mPaddy, nullptr);
    EXPECT_TRUE(std::isnan(heroine.getWorkPosition(Vec3()).x)) << "outside the paddy";
    EXPECT_EQ(mStep->getTargetStone(), -1);

    const float start = heroine.getPosition().x;
    int frames = 0;
    while (mStep->getTargetStone() < 0 && frames < 300) {
        frame(0x1);
        ++frames;
    }
    ASSERT_EQ(mStep->getTargetStone(), 0) << "after " << frames << " frames at x " << heroine.getPosition().x;
    EXPECT_GT(heroine.getPosition().x, start + 300.0f) << "she walked there";
    EXPECT_EQ(heroine.mPaddy, paddy());
    const Vec3 at = heroine.getPosition();
    const Vec3 work = heroine.getWorkPosition(Vec3());
    EXPECT_NEAR(work.x, at.x - kPaddyX, 1e-3f) << "the work point is in the paddy's coordinates";
    EXPECT_NEAR(work.z, at.z, 1e-3f);
    EXPECT_GT(work.x, -450.0f) << "within reach of the stone";
    EXPECT_LT(work.x, -350.0f) << "short of the stone";
    EXPECT_NE(heroine.findAccessory(tYoruneFarm::kToolHoe), nullptr) << "the hoe in her hands";

    // The pick-up: with her hands on the stone she is drawn up to 30 short of it.
    heroine.setFlag(7, tYoruneFarm::USER_FLAG_STONE_REMOVE);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(heroine.getPosition().x, kPaddyX - 350.0f - 30.0f, 0.5f);
    EXPECT_NEAR(heroine.getPosition().z, 0.0f, 0.5f);
    mStep->takeTargetStone();
    EXPECT_TRUE(soil().Stones.empty());
    heroine.clearFlag(7, tYoruneFarm::USER_FLAG_STONE_REMOVE);
    frame();
    EXPECT_EQ(mStep->getTargetStone(), -1);

    // A stroke at her feet: the cell under her paddy point is ploughed, the one her world
    // numbers would name untouched.
    const Vec3 feet = heroine.getPosition();
    mStep->till(&heroine, feet, 0.3f, 1.0f, 0.0f);
    EXPECT_GT(plowCell(feet.x - kPaddyX, feet.z), 0);
    EXPECT_EQ(plowCell(feet.x, feet.z), 0);
    EXPECT_GT(mStep->getPlowRate(), 0.0f);

    // Walking on, the field's edge holds her at 485 in the paddy.
    for (int i = 0; i < 600; ++i) frame(0x1);
    EXPECT_NEAR(heroine.getPosition().x, kPaddyX + tYoruneFarm::kFieldEdge, 0.5f);
    EXPECT_EQ(heroine.mPaddy, paddy());
}

}  // namespace
}  // namespace yoha::test
