#include "farming/tTanemomiSenbetsu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SeedlingFixture.h"
#include "input/iPadObject.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "support/PadStubs.h"

namespace yoha::test {
namespace {

constexpr float kPi = 3.14159265358979f;

class TypedPad : public Vx::iPadObject {
public:
    explicit TypedPad(uint8_t type) : mType(type) {}
    uint8_t getType() override { return mType; }
    uint8_t mType;
};

using yoha::test::NoPads;

// A live seed-selection step in free play with the heroine at the tub (seed selection, normal
// state), the year's 50 seedlings (1000 seeds).
class TanemomiTest : public SeedlingFixture {
protected:
    void SetUp() override {
        SeedlingFixture::SetUp();
        setFlag("FreePlay");
        tanbo().clearSoilworks();
        mStep = static_cast<cSoilworkSenbetsu*>(tanbo().addSoilwork(iSoilwork::TYPE_SENBETSU));
        tanbo().mNaeSourceCount = 50;
        mHeroine.mAct = 2;
    }
    void TearDown() override {
        mTask.reset();
        SeedlingFixture::TearDown();
    }

    // A task made with the step's tool (0 plain, 2 mud, 3 salt).
    tTanemomiSenbetsu& make(uint8_t tool) {
        mStep->mTool = tool;
        mTask = std::make_unique<tTanemomiSenbetsu>(Vx::Matrix::identity);
        return *mTask;
    }
    void run(int frames, float dt = 1.0f) {
        mTask->setFrameDelta(dt);
        for (int i = 0; i < frames; ++i) mTask->updateA();
    }
    // The heroine pours at the full rate (the pour animation's last frame).
    void pour() {
        mHeroine.mWorkInput = 2;
        setAnimationFrame(20.0f);
    }

    cSoilworkSenbetsu* mStep = nullptr;
    std::unique_ptr<tTanemomiSenbetsu> mTask;
};

TEST_F(TanemomiTest, SeedsRunFromPlainWaterToTheHeaviestAFifthAtTheTop) {
    const tTanemomiSenbetsu& task = make(2);
    ASSERT_EQ(task.getSeedCount(), 1000);
    const auto& seeds = task.getSeeds();
    ASSERT_EQ(seeds.size(), 1000u);
    EXPECT_FLOAT_EQ(seeds.front().mDensity, 1.0f);
    size_t heaviest = 0;
    for (size_t i = 0; i < seeds.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(seeds[i].mDensity, seeds[i - 1].mDensity) << i;
        }
        EXPECT_LE(seeds[i].mDensity, 1.3f);
        heaviest += seeds[i].mDensity == 1.3f ? 1 : 0;
        EXPECT_EQ(seeds[i].mDepth, 0.0f);
        EXPECT_GE(seeds[i].mSwirl, 0.01f);
        EXPECT_LE(seeds[i].mSwirl, 0.9f);
    }
    EXPECT_EQ(heaviest, 200u);
    EXPECT_NEAR(seeds[249].mDensity, 1.13f, 0.001f) << "the lightest quarter ends at 1.13";

    // Fewer than two seeds make no array; the count is kept in 16 bits.
    for (const auto& [seedlings, seeds] : std::vector<std::pair<uint16_t, uint16_t>>{{0, 0}, {3277, 4}}) {
        tanbo().mNaeSourceCount = seedlings;
        const tTanemomiSenbetsu& wrapped = make(2);
        EXPECT_EQ(wrapped.getSeedCount(), seeds) << seedlings;
        EXPECT_EQ(wrapped.getSeeds().size(), seeds) << seedlings;
    }
    mTask->setupSeeds(1);
    EXPECT_TRUE(mTask->getSeeds().empty());
    EXPECT_EQ(mTask->getSelectedCount(), 1) << "one seed in twenty kept: one seedling";
}

TEST_F(TanemomiTest, TheKindFollowsTheStepsJar) {
    const struct {
        uint8_t mTool;
        uint8_t mKind;
        float mMax;
    } cases[] = {{0, 0, 1.0f}, {1, 0, 1.0f}, {2, 1, kDoroMax}, {3, 2, kShioMax}, {4, 0, 1.0f}};
    for (const auto& c : cases) {
        const tTanemomiSenbetsu& task = make(c.mTool);
        EXPECT_EQ(task.mKind, c.mKind) << int(c.mTool);
        EXPECT_FLOAT_EQ(task.getMaxDensity(), c.mMax) << int(c.mTool);
    }
    tanbo().clearSoilworks();
    mTask = std::make_unique<tTanemomiSenbetsu>(Vx::Matrix::identity);
    EXPECT_EQ(mTask->mKind, 0) << "no step: plain water";
    EXPECT_EQ(mTask->getOwner(), mStage.get()) << "the current stage owns it";
}

TEST_F(TanemomiTest, TheKeptCountIsTheShareOfSeedsAtLeastAsDenseRoundedUp) {
    const struct {
        float mDensity;
        uint16_t mKept;
    } cases[] = {
        {1.0f, 50},
        {1.13f, 38},
        {1.2f, 27},
        {1.3f, 10},
        // Denser than about 1.362 none are kept (1.36 still keeps a sliver, rounded up to one);
        // thinner than water, no more than all.
        {1.36f, 1},
        {1.37f, 0},
        {1.5f, 0},
        {0.9f, 50},
    };
    tTanemomiSenbetsu& task = make(3);
    for (const auto& c : cases) {
        task.mDensity = c.mDensity;
        EXPECT_EQ(task.getSelectedCount(), c.mKept) << c.mDensity;
    }
}

TEST_F(TanemomiTest, PlainWaterTakesNothingAndKeepsEverySeed) {
    tTanemomiSenbetsu& task = make(0);
    pour();
    run(100);
    mHeroine.mWorkInput = 1;
    task.mStirSpeed = 0.5f;
    run(100);
    EXPECT_FLOAT_EQ(task.mTargetDensity, 1.0f);
    EXPECT_FLOAT_EQ(task.mDensity, 1.0f);
    EXPECT_FLOAT_EQ(task.mPourable, 1.0f);
    EXPECT_EQ(task.getSelectedCount(), 50);
}

TEST_F(TanemomiTest, PouringWithoutStirringRaisesOnlyTheTarget) {
    tTanemomiSenbetsu& still = make(2);
    pour();
    run(60);
    EXPECT_GT(still.mTargetDensity, 1.0f);
    EXPECT_GT(still.mPourRate, 0.99f);
    EXPECT_FLOAT_EQ(still.mDensity, 1.0f);
    EXPECT_EQ(still.mConcentration, 0.0f);
    EXPECT_EQ(still.mJewelLevel, 0.0f);
    EXPECT_NEAR(still.mJewelAngles.x, 90.0f * (1.0f - std::pow(0.99f, 60.0f)), 1e-3f)
        << "it only rights itself";
    const std::vector<cTanemomi> poured = still.getSeeds();

    // The same sixty frames without pouring leave the seeds exactly where pouring did.
    mHeroine.mWorkInput = 0;
    make(2);
    run(60);
    ASSERT_EQ(mTask->getSeeds().size(), poured.size());
    for (size_t i = 0; i < poured.size(); i += 97)
        EXPECT_EQ(mTask->getSeeds()[i].mDepth, poured[i].mDepth) << i;
}

TEST_F(TanemomiTest, ThePourRateFollowsTheAnimationFrame) {
    tTanemomiSenbetsu& task = make(2);
    mHeroine.mWorkInput = 2;
    for (const auto& [frame, rate] :
         std::vector<std::pair<float, float>>{{5, 0}, {10, 0}, {15, 0.5f}, {25, 1}}) {
        setAnimationFrame(frame);
        run(1);
        EXPECT_FLOAT_EQ(task.mPourRate, rate) << frame;
    }
    // Nothing left in the jar: nothing pours.
    task.mPourable = 0.0f;
    run(1);
    EXPECT_EQ(task.mPourRate, 0.0f);
}

TEST_F(TanemomiTest, AFullRatePourEmptiesTheJarInItsSeconds) {
    for (const int16_t fps : {60, 30}) {
        mTimer->mBaseFps = fps;
        tTanemomiSenbetsu& task = make(2);
        pour();
        const int frames = kPourSeconds * fps;
        run(frames - 2);
        EXPECT_GT(task.mPourable, 0.0f) << fps;
        run(2);
        EXPECT_NEAR(task.mPourable, 0.0f, 1e-4f) << fps;
        EXPECT_NEAR(task.mTargetDensity, kDoroMax, 1e-5f) << fps;
        run(10);
        EXPECT_LE(task.mTargetDensity, kDoroMax) << "never past the jar's most";
        EXPECT_EQ(task.mPourRate, 0.0f) << "an empty jar pours no more";
    }
    // No frame rate: no time to pour the jar in, and nothing pours.
    mTimer->mBaseFps = 0;
    tTanemomiSenbetsu& task = make(2);
    pour();
    run(30);
    EXPECT_FLOAT_EQ(task.mTargetDensity, 1.0f);
    EXPECT_TRUE(std::isfinite(task.mPourable));
}

TEST_F(TanemomiTest, StirringMixesTowardsTheTargetWithoutPassingIt) {
    tTanemomiSenbetsu& task = make(3);
    task.mTargetDensity = 1.1f;
    task.mStirSpeed = 0.5f;
    run(1, 2.0f);
    // The stir slows towards no input first: 0.5 - 0.5 x 2 x 0.1 = 0.4; it mixes 0.4 x 0.003 x 2.
    EXPECT_FLOAT_EQ(task.mStirSpeed, 0.4f);
    EXPECT_NEAR(task.mDensity, 1.0024f, 1e-6f);
    EXPECT_NEAR(task.mConcentration, 0.0024f / 0.3f, 1e-5f);

    task.mDensity = 1.0999f;
    task.mStirSpeed = -0.5f;
    run(1);
    EXPECT_FLOAT_EQ(task.mDensity, 1.1f) << "the sign of the stir does not matter";
    task.mTargetDensity = 1.05f;
    task.mStirSpeed = 50.0f;
    run(1);
    EXPECT_FLOAT_EQ(task.mDensity, 1.05f) << "nor is the target passed going down";
    EXPECT_NEAR(task.mConcentration, 0.05f / 0.3f, 1e-5f);
}

TEST_F(TanemomiTest, TheStirFollowsTheMouseOnTheKeyboardAndTheStickOnAPad) {
    Vx::sMouseWindows mouse;
    mouse.mAngularSpeed = 2.0f;
    mWorld.mLeftStickRotation = 10.0f;
    mHeroine.mInput->mStick = {0.5f, 0.0f};
    const float mouseTarget = 2.0f * 0.015f;
    const float stickTarget = 10.0f * 4.0f * kPi / 180.0f;
    // The stir speed moves a tenth of the way to the target; the smoothed one a hundredth of that.
    const auto firstFrame = [&](float target) { return target * 0.1f; };

    tTanemomiSenbetsu& task = make(2);
    mHeroine.mWorkInput = 1;
    run(1);
    EXPECT_FLOAT_EQ(task.mStirSpeed, firstFrame(mouseTarget)) << "no pad manager: the keyboard";
    EXPECT_FLOAT_EQ(task.mSmoothStirSpeed, firstFrame(mouseTarget) * 0.01f);

    Vx::sPad pads(std::make_unique<NoPads>());
    const struct {
        int32_t mPadType;  // -1: no active pad
        Vx::Vec2 mMove;
        float mTarget;
    } cases[] = {
        {-1, {0.5f, 0.0f}, mouseTarget}, {0, {0.5f, 0.0f}, mouseTarget}, {1, {0.5f, 0.0f}, stickTarget},
        {2, {0.0f, -0.5f}, stickTarget}, {1, {0.001f, 0.001f}, 0.0f},  // the stick at rest
    };
    for (const auto& c : cases) {
        pads.getPads().clear();
        if (c.mPadType >= 0)
            pads.getPads().push_back(std::make_unique<TypedPad>(static_cast<uint8_t>(c.mPadType)));
        pads.setActiveIndex(c.mPadType >= 0 ? 0 : -1);
        mHeroine.mInput->mStick = c.mMove;
        tTanemomiSenbetsu& t = make(2);
        run(1);
        EXPECT_FLOAT_EQ(t.mStirSpeed, firstFrame(c.mTarget)) << c.mPadType;
    }
    // Only while she stirs, and only as the farming heroine.
    pads.setActiveIndex(-1);
    for (const auto& [input, mode] : std::vector<std::pair<uint8_t, uint8_t>>{{2, 1}, {0, 1}, {1, 2}}) {
        mHeroine.mWorkInput = input;
        mHeroine.mPlayerMode = mode;
        tTanemomiSenbetsu& t = make(2);
        run(1);
        EXPECT_EQ(t.mStirSpeed, 0.0f) << int(input) << " " << int(mode);
    }
}

TEST_F(TanemomiTest, LighterSeedsRiseAndHeavierOnesSink) {
    tTanemomiSenbetsu& task = make(3);
    task.mDensity = task.mTargetDensity = 1.15f;
    // Every seed first sinks a little way, so that the light ones have somewhere to rise from.
    for (const cTanemomi& seed : task.getSeeds()) const_cast<cTanemomi&>(seed).mDepth = 0.5f;
    run(600);
    size_t checked = 0;
    for (const cTanemomi& seed : task.getSeeds()) {
        if (std::abs(seed.mDensity - 1.15f) < 0.01f) continue;
        ++checked;
        EXPECT_FLOAT_EQ(seed.mDepth, seed.mDensity < 1.15f ? 0.0f : 1.0f) << seed.mDensity;
        EXPECT_EQ(seed.mSinkSpeed, 0.0f) << "at rest where it came to lie";
    }
    EXPECT_GT(checked, 900u);
}

TEST_F(TanemomiTest, TheJewelRisesWithTheDensityAndTurnsOverAbove113) {
    tTanemomiSenbetsu& task = make(3);
    const struct {
        float mDensity;
        float mTop;
        Vx::Vec3 mAngles;
    } cases[] = {
        {1.05f, 0.5f, {90, 0, 0}},    {1.13f, 1.0f, {90, 0, 0}},   {1.155f, 1.0f, {135, 0, 90}},
        {1.18f, 1.0f, {180, 0, 180}}, {1.3f, 1.0f, {180, 0, 180}},
    };
    for (const auto& c : cases) {
        task.mDensity = task.mTargetDensity = c.mDensity;
        task.mConcentration = (c.mDensity - 1.0f) / 0.3f;
        task.mJewelLevel = 0.0f;
        task.mJewelRise = 0.0f;
        run(3000);
        EXPECT_NEAR(task.mJewelLevel, c.mTop, 1e-4f) << c.mDensity;
        EXPECT_NEAR(task.mJewelAngles.x, c.mAngles.x, 0.01f) << c.mDensity;
        EXPECT_NEAR(task.mJewelAngles.z, c.mAngles.z, 0.01f) << c.mDensity;
    }
}

TEST_F(TanemomiTest, TheResultIsCommittedOnce) {
    tTanemomiSenbetsu& task = make(3);
    task.mDensity = 1.13f;
    task.mConcentration = 0.13f / 0.3f;
    task.commitResult();
    EXPECT_EQ(tanbo().mNaeSourceCount, 38);
    EXPECT_EQ(result().mSenbetsu_Tool, 3);
    EXPECT_FLOAT_EQ(result().mSenbetsu_WeightRate, 0.13f / 0.3f);
    task.mDensity = 1.3f;
    task.mConcentration = 1.0f;
    task.kill();
    EXPECT_EQ(tanbo().mNaeSourceCount, 38) << "a second commit changes nothing";
    EXPECT_FLOAT_EQ(result().mSenbetsu_WeightRate, 0.13f / 0.3f);

    // Mud and plain water both record the mud jar.
    for (const uint8_t tool : {2, 0}) {
        make(tool).commitResult();
        EXPECT_EQ(result().mSenbetsu_Tool, 2) << int(tool);
    }
}

TEST_F(TanemomiTest, TheOwnersEndKillsAndCommits) {
    tTanemomiSenbetsu& task = make(2);
    mStep->mpTask = &task;
    mStage->setFrameDelta(0.5f);
    EXPECT_FLOAT_EQ(task.getDeltaTime(), 0.5f) << "the owner's frame time";
    task.mDensity = 1.3f;
    task.updateB();
    EXPECT_TRUE(task.getState() < Vx::Task::STATE_DYING) << "a live owner keeps it";
    EXPECT_FALSE(task.isCommitted());

    mStage->kill();
    task.updateB();
    EXPECT_EQ(task.getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(task.isCommitted());
    EXPECT_EQ(tanbo().mNaeSourceCount, 10);
    EXPECT_TRUE(task.getSeeds().empty());
    EXPECT_EQ(mStep->mpTask, nullptr) << "the step no longer refers to it";
}

// The scheduler deletes a dead stage on its list's walk and then asks the dying tub of a later
// list for its frame time: the tub answers with its owner's last one and never reaches it.
TEST_F(TanemomiTest, ADyingTubOutlivesItsStageByAFrame) {
    tTanemomiSenbetsu& task = make(2);
    mStep->mpTask = &task;
    mStage->setFrameDelta(0.5f);
    task.updateA();
    task.updateB();
    // Killed after the tub's phase B: asked its frame time while the stage dies, the tub
    // ends at its next phase B, and is asked once more after the stage has been deleted.
    mBg->killTasks();
    EXPECT_FLOAT_EQ(task.getDeltaTime(), 0.5f);
    task.updateB();
    ASSERT_EQ(task.getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(task.isCommitted());
    mStage.reset();
    EXPECT_FLOAT_EQ(task.getDeltaTime(), 0.5f) << "the owner's last frame time";
    EXPECT_EQ(task.getOwner(), nullptr);
}

}  // namespace
}  // namespace yoha::test
