/*
 * Drives a model's point light option through an owner stub and a local light group, then judges
 * it by the light found in that group. Time moves by update(1.0f) calls, so a count of calls is
 * also a count of time units. The option makes its light during an update, keeps the light's id
 * and rewrites the same light afterwards. Disabling leaves the light in the group, while reset
 * takes it out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/model/ModelOptionTestSupport.h"
#include "graphics/sLight.h"
#include "model/cModelOptionLight.h"

namespace {

using namespace yoha::test;
using Vx::cModelOptionLight;
using yoha::tools::lightOption;

// The options are locals of the test bodies, so they are destroyed before mGroup and mOwner, which
// they work on.
class ModelOptionLightTest : public ::testing::Test {
protected:
    void SetUp() override { mOwner.mpGroup = &mGroup; }

    // The size check does not stop the test. An empty group gives null, so callers that keep the
    // pointer assert on it first.
    Vx::cPointLight* onlyLight() {
        EXPECT_EQ(mGroup.mPointLights.size(), 1u);
        return mGroup.mPointLights.empty() ? nullptr : mGroup.mPointLights[0].get();
    }

    Vx::cLightGroup mGroup;
    OptionOwnerStub mOwner;
};

TEST_F(ModelOptionLightTest, TimeZeroHoldsTheStartValues) {
    yoha::tools::MDL_OPTION_T desc = lightOption(0.0f, 100.0f, 300.0f);
    // Without these keys the outer range is 500 at both ends, as the next test expects, so 400
    // below proves that the added keys are read.
    desc.values.insert(
        desc.values.end(),
        {{"RangeMaxS", "400"}, {"RangeMaxE", "800"}, {"ColorS", "1,0.5,0,1"}, {"ColorE", "0,0,1,0.5"}});
    auto option = makeOption<cModelOptionLight>(mOwner, desc);
    // A hundred updates give a value that moves at all plenty of time to show it.
    for (int i = 0; i < 100; ++i) option->update(1.0f);
    Vx::cPointLight* light = onlyLight();
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->mRangeMin, 100.0f);
    EXPECT_FLOAT_EQ(light->mRangeMax, 400.0f);
    EXPECT_EQ(light->mColor, Vx::ColorF(1.0f, 0.5f, 0.0f, 1.0f));
    // With time 0 the start value takes the place of the end value: mEnd is 100, not the 300 asked
    // for.
    EXPECT_EQ(option->mRangeMin.mEnd, 100.0f) << "the end value is dropped";
}

TEST_F(ModelOptionLightTest, InnerRangePingPongsOverTime) {
    auto option = makeOption<cModelOptionLight>(mOwner, lightOption(60.0f, 100.0f, 300.0f));
    std::vector<float> values;
    // A pass takes about 60 updates, so 300 updates hold almost five passes and at least four
    // turns.
    for (int i = 0; i < 300; ++i) {
        option->update(1.0f);
        values.push_back(onlyLight()->mRangeMin);
        EXPECT_FLOAT_EQ(onlyLight()->mRangeMax, 500.0f) << "an equal pair stays";
    }
    EXPECT_GE(*std::min_element(values.begin(), values.end()), 100.0f);
    EXPECT_LE(*std::max_element(values.begin(), values.end()), 300.0f);
    // Both ends must really be approached. At an even pace a step is 200 / 60, about 3.3, so a
    // sweep that turned one step early, at 296.7, would fail the check against 298.
    EXPECT_LT(*std::min_element(values.begin(), values.end()), 102.0f);
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 298.0f);
    // The frames where the direction turns: one pass apart (the turning frame repeats its
    // value once, so a pass spans 60 or 61 updates).
    std::vector<int> turns;
    // Zero means that no movement has been seen yet, which keeps the first movement from counting
    // as a turn.
    int direction = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        const float d = values[i] - values[i - 1];
        // The repeated value at a turn gives a zero difference. Taken as falling, it would put the
        // turns at the high end one update early and leave those at the low end in place, making
        // the gaps uneven.
        if (d == 0.0f) continue;
        const int now = d > 0.0f ? 1 : -1;
        if (direction != 0 && now != direction) turns.push_back(static_cast<int>(i));
        direction = now;
    }
    ASSERT_GE(turns.size(), 4u);
    for (size_t i = 1; i < turns.size(); ++i) {
        EXPECT_GE(turns[i] - turns[i - 1], 60);
        EXPECT_LE(turns[i] - turns[i - 1], 62);
    }
}

TEST_F(ModelOptionLightTest, LightIsMadeOnTheFirstEnabledUpdateAndFollowsTheJoint) {
    yoha::tools::MDL_OPTION_T desc = lightOption(0.0f, 250.0f, 250.0f, "Hand");
    desc.offset = std::array<float, 3>{0.0f, 0.0f, 5.0f};
    // The last argument starts the option disabled, so the first update must not make a light.
    auto option = makeOption<cModelOptionLight>(mOwner, desc, 0);
    option->update(1.0f);
    EXPECT_TRUE(mGroup.mPointLights.empty()) << "disabled: no light";
    EXPECT_FALSE(option->isActive());

    option->setEnable(1);
    option->update(1.0f);
    Vx::cPointLight* light = onlyLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(option->mLightId), light->getId());
    EXPECT_TRUE(option->isActive());
    // The z of 5 is the offset, and y is the joint's height, as the move to 20 below confirms. The
    // x comes from the owner stub.
    EXPECT_FLOAT_EQ(light->mPos.x, 100.0f);
    EXPECT_FLOAT_EQ(light->mPos.y, 10.0f);
    EXPECT_FLOAT_EQ(light->mPos.z, 5.0f);

    mOwner.setJoint(translation(0.0f, 20.0f, 0.0f));
    option->update(1.0f);
    // The pointer is the same as before: the light is moved, not made again.
    EXPECT_EQ(onlyLight(), light);
    EXPECT_FLOAT_EQ(light->mPos.y, 20.0f);

    // A transparent colour leaves the light in place but inactive.
    light->mColor.a = 0.0f;
    // No update runs in between, so isActive looks at the light's present alpha.
    EXPECT_FALSE(option->isActive());
}

TEST_F(ModelOptionLightTest, DisableSwitchesOffResetRemoves) {
    auto option = makeOption<cModelOptionLight>(mOwner, lightOption(0.0f, 250.0f, 250.0f));
    option->update(1.0f);
    Vx::cPointLight* light = onlyLight();
    ASSERT_NE(light, nullptr);
    // The id is copied because reset destroys the light and leaves the pointer dangling.
    const uint32_t firstId = light->getId();

    option->setEnable(0);
    // setEnable reaches an existing light at once, without waiting for an update.
    EXPECT_FALSE(light->mbEnable);
    EXPECT_EQ(onlyLight(), light);
    EXPECT_FALSE(option->isActive());
    // An update while disabled must not switch the light back on.
    option->update(1.0f);
    EXPECT_FALSE(light->mbEnable);
    option->setEnable(1);
    EXPECT_TRUE(light->mbEnable);

    option->reset();
    EXPECT_TRUE(mGroup.mPointLights.empty());
    EXPECT_FALSE(option->isActive());
    option->update(1.0f);
    ASSERT_NE(onlyLight(), nullptr);
    // The new light gets a new id, so an id kept from before the reset does not name it.
    EXPECT_NE(onlyLight()->getId(), firstId);
}

TEST_F(ModelOptionLightTest, OwnerWithoutLightGroupRetriesEachUpdate) {
    mOwner.mpGroup = nullptr;
    auto option = makeOption<cModelOptionLight>(mOwner, lightOption(0.0f, 250.0f, 250.0f));
    for (int i = 0; i < 3; ++i) option->update(1.0f);
    // Id 0 stands for no light. It has to stay 0 so that a later update tries again once a group
    // is there.
    EXPECT_EQ(option->mLightId, 0);
    option->reset();  // nothing to remove
    mOwner.mpGroup = &mGroup;
    option->update(1.0f);
    EXPECT_NE(onlyLight(), nullptr);

    // Without a matrix or joint the light stands at the offset.
    Vx::cModelOptionLight loose(&mOwner);
    loose.mAttachment = Vx::cAttachmentRot(Vx::Vec3(1.0f, 2.0f, 3.0f), Vx::Vec3());
    loose.update(1.0f);
    // The group now holds the first option's light as well, so onlyLight would fail its size check
    // and the light is looked up through its option.
    Vx::cPointLight* light = loose.findLight();
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->mPos.x, 1.0f);
    EXPECT_FLOAT_EQ(light->mPos.z, 3.0f);
    loose.reset();
}

TEST_F(ModelOptionLightTest, WritesItsKeysAndClonesCopyThePulse) {
    yoha::tools::MDL_OPTION_T desc = lightOption(60.0f, 100.0f, 300.0f, "Hand");
    desc.values.insert(desc.values.end(), {{"ColorS", "1,0.5,0,1"}, {"ColorE", "1,0.5,0,1"}});
    auto option = makeOption<cModelOptionLight>(mOwner, desc);
    std::string out;
    option->writeJson(out, 2);
    EXPECT_EQ(out,
              "\t\t\"Time\"\t: \"60\",\n"
              "\t\t\"RangeMinS\"\t: \"100\",\n"
              "\t\t\"RangeMinE\"\t: \"300\",\n"
              "\t\t\"RangeMaxS\"\t: \"500\",\n"
              "\t\t\"RangeMaxE\"\t: \"500\",\n"
              "\t\t\"ColorS\"\t: \"1,0.5,0,1\",\n"
              "\t\t\"ColorE\"\t: \"1,0.5,0,1\",\n");

    option->update(1.0f);
    // The original must own a light first, or the clone's id of 0 would prove nothing.
    ASSERT_NE(option->mLightId, 0);
    // The stub and its group are declared before the clone, so the clone is destroyed first.
    OptionOwnerStub other;
    Vx::cLightGroup otherGroup;
    other.mpGroup = &otherGroup;
    std::unique_ptr<Vx::iModelOption> copy(option->clone(&other));
    auto* clone = dynamic_cast<cModelOptionLight*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->mLightId, 0);
    EXPECT_EQ(clone->mbEnable, 1);
    // A clone takes the matrix of its new owner but keeps the joint matrix of the original until
    // it is attached elsewhere.
    EXPECT_EQ(clone->mAttachment.getTargetMatrix(), &other.mMatrix);
    EXPECT_EQ(clone->mAttachment.getJointMatrix(), mOwner.jointMatrix());
    const Vx::cEasing<float>& a = option->mRangeMin;
    const Vx::cEasing<float>& b = clone->mRangeMin;
    EXPECT_EQ(b.mMode, a.mMode);
    EXPECT_EQ(b.mKind, a.mKind);
    EXPECT_FLOAT_EQ(b.mParam, a.mParam);
    EXPECT_FLOAT_EQ(b.mDuration, 60.0f);
    // The clone's phase is moved on, which may have turned the pass.
    EXPECT_EQ((std::set<float>{b.mStart, b.mEnd}), (std::set<float>{100.0f, 300.0f}));
    EXPECT_FALSE(clone->mRangeMax.isActive());
    EXPECT_EQ(clone->mColor.mCurrent, Vx::ColorF(1.0f, 0.5f, 0.0f, 1.0f));
    clone->update(1.0f);
    EXPECT_EQ(otherGroup.mPointLights.size(), 1u);
    // The clone's update put its light in its own owner's group and added none here.
    EXPECT_EQ(mGroup.mPointLights.size(), 1u);
}

}  // namespace
