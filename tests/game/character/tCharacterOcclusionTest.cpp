// The occlusion part of a character's screen state: the stage's occluders are asked on one
// frame in five, picked by the character's id, and on every frame while they hide it.
#include <gtest/gtest.h>

#include <memory>

#include "PresetCharacter.h"
#include "game/stage/StageTestSupport.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using C = tCharacter;

// An occluder that hides every point while it is up, and counts the questions.
class Screen : public iBgObject {
public:
    bool hasOccluder() const override { return true; }
    void markOccluded(const Vx::Vec3 (&)[8], bool (&hidden)[8]) const override {
        ++mAsked;
        for (bool& point : hidden) point = mbUp;
    }
    bool mbUp = false;
    mutable int mAsked = 0;
};

class ChrOcclusionTest : public PresetWorld {
protected:
    void SetUp() override {
        PresetWorld::SetUp();
        addCamera(Vx::Vec3(0.0f, 50.0f, -500.0f), Vx::Vec3(0.0f, 50.0f, 0.0f));
        mStages = std::make_unique<sBg>();
        mDatabase = makeStageDatabase("Occluded");
        mStage = new tBg(*mDatabase);
        mStages->addTask(mStage);
        mStage->registerObject(tBg::kRegistrationOccluder, &mScreen);
    }
    void TearDown() override {
        mStage->unregisterObject(tBg::kRegistrationOccluder, &mScreen);
        mStages->killTasks();
        PresetWorld::TearDown();
        mStages.reset();
    }

    std::unique_ptr<sBg> mStages;
    std::unique_ptr<cBgDatabase> mDatabase;
    tBg* mStage = nullptr;
    Screen mScreen;
};

TEST_F(ChrOcclusionTest, AskedOnTheFrameOfItsIdAndEveryFrameWhileHidden) {
    tCharacter* puppet = makePuppet();
    ASSERT_NE(puppet, nullptr);
    ASSERT_NE(puppet->mModel, nullptr);
    puppet->mCenter = Vx::Vec3(0.0f, 50.0f, 0.0f);
    puppet->mModelRadius = 20.0f;
    ASSERT_EQ(mStages->getCurrentTask(), mStage);
    const auto screenOut = [&](uint64_t frame) {
        mTimer->mFrameCount = frame;
        puppet->updateScreenState();
        return (puppet->getFlagWord(2) & C::STATE_FLAG_SCREEN_OUT) != 0;
    };
    const uint64_t own = puppet->mId % 5;
    const uint64_t base = 100;  // a multiple of 5
    ASSERT_FALSE(screenOut(base + own)) << "in view, nothing in front";
    EXPECT_EQ(mScreen.mAsked, 1);

    // The screen goes up: frames of other ids do not ask, so the character stays in view until
    // its own frame comes round.
    mScreen.mbUp = true;
    mScreen.mAsked = 0;
    for (uint64_t step = 1; step < 5; ++step) {
        EXPECT_FALSE(screenOut(base + own + step)) << step;
        EXPECT_TRUE(puppet->getFlagWord(2) & C::STATE_FLAG_SCREEN_IN);
    }
    EXPECT_EQ(mScreen.mAsked, 0);
    EXPECT_TRUE(screenOut(base + own + 5)) << "its own frame";

    // While hidden it asks every frame, so it is back in view on the first frame the screen
    // is down, whoever's frame that is.
    EXPECT_TRUE(screenOut(base + own + 6));
    EXPECT_EQ(mScreen.mAsked, 2);
    mScreen.mbUp = false;
    EXPECT_FALSE(screenOut(base + own + 7));
    EXPECT_EQ(mScreen.mAsked, 3);
    EXPECT_FALSE(screenOut(base + own + 8));
    EXPECT_EQ(mScreen.mAsked, 3) << "back to one frame in five";
}

}  // namespace
}  // namespace yoha::test
