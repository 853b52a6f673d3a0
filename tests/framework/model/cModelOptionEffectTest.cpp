/*
 * Checks when a model's effect option spawns, what it attaches to and how it stops, copies and
 * writes itself. An option's update calls a global callback when a spawn is due; the fixture's
 * callback spawns a real group, stores its id in the option and records the spawn. Those ids are
 * what the option later uses to kill its groups on reset or disable. The callback has to be
 * installed before the first update, and the effect manager's own frame removes killed groups.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/effect/EffectTestSupport.h"
#include "framework/model/ModelOptionTestSupport.h"
#include "model/cModelOptionEffect.h"

namespace {

using namespace yoha::test;
using Vx::cModelOptionEffect;
using yoha::tools::effectOption;

// The effect manager with the callback a game installs: each spawn puts a long-lived group
// where the option is attached and records it, with the option's time and the attachment
// it used.
class ModelOptionEffectTest : public EffectFixture {
protected:
    // One record per callback call. The time is copied at the spawn, since the option's own keeps
    // advancing; the pointers are borrowed and used mainly for identity checks.
    struct SPAWN_T {
        const cModelOptionEffect* mOption;
        float mTime;
        const Vx::Matrix* mJoint;
        const Vx::Matrix* mTarget;
    };

    void SetUp() override {
        EffectFixture::SetUp();
        mChain = makeEffect({{.life = -1}});
        // Captures this in a global, so it must not outlive the fixture.
        Vx::ModelOptionEffectCallback = [this](cModelOptionEffect& option) {
            Vx::cEftGroup* group = mEffect->spawn(mChain.get(), option.mAttachment);
            // Inside a lambda a failed assertion returns from the callback alone, so the test body
            // carries on without a recorded spawn.
            ASSERT_NE(group, nullptr);
            // The callback has to store the id; without it a reset would not know which group to
            // kill.
            option.mSpawnedIds.push_back(static_cast<int32_t>(group->mId));
            mSpawns.push_back({&option, option.mTime, option.mAttachment.getJointMatrix(),
                               option.mAttachment.getTargetMatrix()});
        };
    }
    void TearDown() override {
        // Cleared first, so no option can call into the fixture while it is being taken down. The
        // chain is a member and is still alive during the base teardown.
        Vx::ModelOptionEffectCallback = nullptr;
        EffectFixture::TearDown();
    }

    std::vector<float> spawnTimes() const {
        std::vector<float> times;
        for (const SPAWN_T& s : mSpawns) times.push_back(s.mTime);
        return times;
    }

    std::unique_ptr<Vx::cEftResChain> mChain;
    std::vector<SPAWN_T> mSpawns;
    OptionOwnerStub mOwner;
};

TEST_F(ModelOptionEffectTest, SpawnsAtTheFirstUpdateAndOnWholeFrameMultiples) {
    struct Case {
        uint32_t interval;
        float dt;
        int updates;
        std::vector<float> times;
    };
    // Time advances before the check, so the first spawn is recorded at one step, not at 0. With
    // steps of 4 the time never equals 30 or 90, and 30 updates end at 120, so 60 and 120 remain.
    const Case cases[] = {
        {30, 1.0f, 91, {1, 30, 60, 90}},
        // From 0 in steps of 2 the time meets 30 itself, not 31.
        {30, 2.0f, 46, {2, 30, 60, 90}},
        // Steps that skip a multiple skip its spawn.
        {30, 4.0f, 30, {4, 60, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        mSpawns.clear();
        auto option = makeOption<cModelOptionEffect>(mOwner, effectOption("Effect/Spark.eft", c.interval));
        ASSERT_TRUE(option->isActive());
        for (int i = 0; i < c.updates; ++i) option->update(c.dt);
        EXPECT_EQ(spawnTimes(), c.times);
        EXPECT_EQ(option->mSpawnedIds.size(), c.times.size());
    }
}

TEST_F(ModelOptionEffectTest, IntervalZeroSpawnsOnceUntilResetOrReenabled) {
    auto option = makeOption<cModelOptionEffect>(mOwner, effectOption("Effect/Spark.eft", 0));
    for (int i = 0; i < 10; ++i) option->update(1.0f);
    ASSERT_EQ(mSpawns.size(), 1u);
    // Taken before the reset, which empties the id list.
    const uint32_t first = static_cast<uint32_t>(option->mSpawnedIds.at(0));

    // Reset kills what it spawned and arms the next spawn.
    option->reset();
    EXPECT_TRUE(option->mSpawnedIds.empty());
    // Killing only marks the group: it can still be found until the next frame removes it.
    ASSERT_NE(mEffect->findGroup(first), nullptr);
    EXPECT_TRUE(mEffect->findGroup(first)->isKilled());
    frame();
    EXPECT_EQ(mEffect->findGroup(first), nullptr);
    option->update(1.0f);
    // A second update adds no spawn, so the reset arms exactly one.
    option->update(1.0f);
    EXPECT_EQ(mSpawns.size(), 2u);

    // Enabling alone rearms nothing; disabling resets.
    option->setEnable(1);
    option->update(1.0f);
    EXPECT_EQ(mSpawns.size(), 2u);
    const uint32_t second = static_cast<uint32_t>(option->mSpawnedIds.at(0));
    option->setEnable(0);
    EXPECT_TRUE(mEffect->findGroup(second)->isKilled());
    // A disabled option ignores updates, so the count stays at 2 until it is enabled again.
    option->update(1.0f);
    EXPECT_EQ(mSpawns.size(), 2u);
    option->setEnable(1);
    option->update(1.0f);
    EXPECT_EQ(mSpawns.size(), 3u);
}

TEST_F(ModelOptionEffectTest, NoPathOrNoCallbackSpawnsNothing) {
    yoha::tools::MDL_OPTION_T noPath = effectOption("", 10);
    // Drops the first value, the path, so the option has no path key at all instead of an empty
    // one.
    noPath.values.erase(noPath.values.begin());
    auto pathless = makeOption<cModelOptionEffect>(mOwner, noPath);
    EXPECT_EQ(pathless->mPathHash, 0u);
    EXPECT_FALSE(pathless->isActive());
    pathless->update(1.0f);
    EXPECT_TRUE(mSpawns.empty());

    auto option = makeOption<cModelOptionEffect>(mOwner, effectOption("Effect/Spark.eft", 10));
    Vx::ModelOptionEffectCallback = nullptr;
    for (int i = 0; i < 20; ++i) option->update(1.0f);
    // Without a callback, 20 updates leave both the first-spawn flag and the time untouched, so
    // the first spawn is still pending.
    EXPECT_EQ(option->mbFirst, 1);
    EXPECT_FLOAT_EQ(option->mTime, 0.0f);
}

TEST_F(ModelOptionEffectTest, WritesItsKeysInOrder) {
    yoha::tools::MDL_OPTION_T desc = effectOption("Effect/Spark.eft", 30);
    desc.values.insert(desc.values.end(),
                       {{"mScale", "1.5"}, {"mIntensity", "1,0.5,0.25"}, {"mHueOffset", "-3"}});
    auto option = makeOption<cModelOptionEffect>(mOwner, desc);
    std::string out;
    // The second argument is the indent depth, here one tab. The last line ends in a comma as
    // well.
    option->writeJson(out, 1);
    EXPECT_EQ(out,
              "\t\"mPath\"\t: \"Effect/Spark.eft\",\n"
              "\t\"mInterval\"\t: \"30\",\n"
              "\t\"mScale\"\t: \"1.5\",\n"
              "\t\"mIntensity\"\t: \"1,0.5,0.25\",\n"
              "\t\"mHueOffset\"\t: \"-3\",\n");
}

TEST_F(ModelOptionEffectTest, CloneSpawnsAtItsOwnFirstUpdateOnTheSourceJoint) {
    auto source = makeOption<cModelOptionEffect>(mOwner, effectOption("Effect/Spark.eft", 30, "Hand"));
    source->mScale = 2.0f;
    // Moves the source past its first spawn, so a clone that copied this progress would not spawn
    // on its first update.
    for (int i = 0; i < 5; ++i) source->update(1.0f);
    ASSERT_EQ(mSpawns.size(), 1u);

    // Declared before the copy, so the owner outlives the option that points to it.
    OptionOwnerStub other;
    std::unique_ptr<Vx::iModelOption> copy(source->clone(&other));
    auto* clone = dynamic_cast<cModelOptionEffect*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->mpOwner, &other);
    EXPECT_EQ(clone->mPathHash, source->mPathHash);
    EXPECT_EQ(clone->mInterval, 30);
    EXPECT_FLOAT_EQ(clone->mScale, 2.0f);
    EXPECT_TRUE(clone->mSpawnedIds.empty());
    clone->update(1.0f);
    ASSERT_EQ(mSpawns.size(), 2u);
    EXPECT_EQ(mSpawns[1].mOption, clone);
    EXPECT_EQ(mSpawns[1].mTarget, &other.mMatrix);
    // The target follows the new owner, while the joint matrix is still the one from the source's
    // owner.
    EXPECT_EQ(mSpawns[1].mJoint, mOwner.jointMatrix());
}

}  // namespace
