// The point light component: its light in the first light group, the blink that blends the
// ranges and colour, copies, removal and the JSON keys.
#include "event/cEvComPointLight.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "event/cEventObject.h"
#include "graphics/sLight.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// The component is never handed mLights nor told where to put its light: it finds the groups by
// itself and takes the position from its event on update(). So the tests move mPlace or edit the
// groups between updates, and expect the second group to stay empty.
class EvComPointLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
        mLights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
        mEvent.mAttachment = Vx::cAttachment(&mPlace, Vec3(0, 10, 0));
        mPlace.r3 = Vx::Vec4(100, 0, -50, 1);
    }
    // Takes the JSON members without their braces. The event owns the component afterwards, so the
    // reference lives until mEvent.mComponents is cleared; moving the unique_ptr does not move the
    // component itself.
    cEvComPointLight& light(const std::string& keys) {
        auto made = iEventComponent::createComponent(&mEvent, iEventComponent::TYPE_POINT_LIGHT);
        EXPECT_NE(made, nullptr);
        made->readInternalChild(parseObject("{" + keys + "}"));
        auto& component = static_cast<cEvComPointLight&>(*made);
        mEvent.addComponent(std::move(made));
        return component;
    }
    // Looks the list up on every call and needs at least one group, so it must not be called once
    // mGroups is cleared.
    std::vector<std::unique_ptr<Vx::cPointLight>>& first() { return mLights.mGroups[0]->mPointLights; }
    static std::string written(const cEvComPointLight& component) {
        std::string out;
        component.writeInternal(out, 0);
        return out;
    }

    // Declared before mEvent and so destroyed after it: components take their light out of the
    // groups on destruction and need mLights alive then.
    Vx::sLight mLights;
    Vx::Matrix mPlace;
    cEventObject mEvent;
};

TEST_F(EvComPointLightTest, MadeInTheFirstGroupOnTheFirstUpdateAndFollowsTheEvent) {
    cEvComPointLight& component = light("");
    EXPECT_TRUE(first().empty()) << "nothing before the first update";
    component.update(1.0f);
    ASSERT_EQ(first().size(), 1u);
    EXPECT_TRUE(mLights.mGroups[1]->mPointLights.empty());
    const Vx::cPointLight& made = *first()[0];
    EXPECT_EQ(made.getId(), component.mLightId);
    // The place's row r3 plus the attachment's offset: 100 + 0, 0 + 10, -50 + 0.
    EXPECT_EQ(made.mPos, Vec3(100, 10, -50));
    EXPECT_EQ(made.mRangeMin, 250.0f);
    EXPECT_EQ(made.mRangeMax, 500.0f);
    EXPECT_TRUE(made.mbEnable);

    mPlace.r3 = Vx::Vec4(-20, 5, 0, 1);
    component.update(1.0f);
    ASSERT_EQ(first().size(), 1u) << "found again by id, not made again";
    EXPECT_EQ(first()[0]->mPos, Vec3(-20, 15, 0));

    first().clear();  // the light is gone: the next update makes a new one
    component.update(1.0f);
    ASSERT_EQ(first().size(), 1u);
    EXPECT_EQ(first()[0]->getId(), component.mLightId);

    // The id is copied out first because clearing the components destroys the one that component
    // refers to.
    const uint32_t id = component.mLightId;
    mEvent.mComponents.clear();
    EXPECT_EQ(mLights.mGroups[0]->findLight(id), nullptr) << "destruction removes the light";
}

TEST_F(EvComPointLightTest, NothingWithoutALightGroup) {
    cEvComPointLight& component = light("\"mBlinkTime\":\"10\"");
    mLights.mGroups.clear();
    for (int i = 0; i < 3; ++i) component.update(1.0f);
    EXPECT_EQ(component.mLightId, 0u);
    EXPECT_EQ(component.mBlink.mTime, 0.0f) << "the blink waits for the light";
}

TEST_F(EvComPointLightTest, TheBlinkSweepsTheRangesAndColourBackAndForth) {
    cEvComPointLight& component =
        light("\"mRangeBegin\":\"100,300\",\"mRangeEnd\":\"400,800\",\"mColor\":\"1,0,0,1,  0,0,1,0.5\","
              "\"mBlinkTime\":\"30\"");
    std::vector<float> inner;
    for (int i = 0; i < 62; ++i) {
        // The first update shows the low end itself, so a sweep takes 31 updates with a blink time
        // of 30: the high end comes at index 30 and the low end again at 30 + 31 = 61.
        component.update(1.0f);
        inner.push_back(first()[0]->mRangeMin);
    }
    EXPECT_EQ(inner[0], 100.0f);
    EXPECT_FLOAT_EQ(inner[15], 200.0f) << "half way on the symmetric curve";
    EXPECT_EQ(inner[30], 300.0f);
    EXPECT_EQ(inner[61], 100.0f);
    for (size_t i = 1; i <= 30; ++i) EXPECT_GE(inner[i], inner[i - 1]) << i;
    // Starts at 32, so the turn from index 30 to 31 is left to neither loop.
    for (size_t i = 32; i < inner.size(); ++i) EXPECT_LE(inner[i], inner[i - 1]) << i;

    // The outer range and the colour ride the same blend.
    Vx::cPointLight& shown = *first()[0];
    // Index 62 starts a new sweep, so 16 more updates end at 62 + 15 = 77, half way up again.
    // There the outer range is (400 + 800) / 2 = 600, red and blue are both 0.5 and alpha is (1 +
    // 0.5) / 2 = 0.75.
    for (int i = 0; i < 16; ++i) component.update(1.0f);
    EXPECT_FLOAT_EQ(shown.mRangeMin, 200.0f);
    EXPECT_FLOAT_EQ(shown.mRangeMax, 600.0f);
    EXPECT_FLOAT_EQ(shown.mColor.r, 0.5f);
    EXPECT_FLOAT_EQ(shown.mColor.b, 0.5f);
    EXPECT_FLOAT_EQ(shown.mColor.a, 0.75f);

    // A blend past the ends is held at them.
    component.mBlink.setValue(1.5f);
    // If not held, 1.5 would give 100 + 1.5 * 200 = 400, and the -2 below would give -300.
    component.update(1.0f);
    EXPECT_EQ(shown.mRangeMin, 300.0f);
    component.mBlink.setValue(-2.0f);
    component.update(1.0f);
    EXPECT_EQ(shown.mRangeMin, 100.0f);
}

TEST_F(EvComPointLightTest, NoBlinkKeepsTheFirstValues) {
    cEvComPointLight& component =
        light("\"mRangeBegin\":\"100,300\",\"mRangeEnd\":\"400,800\",\"mColor\":\"0.5,0.5,0.5,1,  1,1,1,1\"");
    // With no mBlinkTime the blink does not start, so the light shows the first number of each
    // range pair and the first colour.
    EXPECT_FALSE(component.mBlink.isActive());
    for (int i = 0; i < 100; ++i) component.update(1.0f);
    EXPECT_EQ(first()[0]->mRangeMin, 100.0f);
    EXPECT_EQ(first()[0]->mRangeMax, 400.0f);
    EXPECT_EQ(first()[0]->mColor, Vx::ColorF(0.5f, 0.5f, 0.5f, 1.0f));

    // Reading a zero blink time stops a running blink at 0.
    cEvComPointLight& stopped = light("\"mBlinkTime\":\"20\"");
    // Five updates out of 20 leave the blink part way, so the zeros below come from the second
    // read and not from a blink still at its start.
    for (int i = 0; i < 5; ++i) stopped.update(1.0f);
    stopped.readInternalChild(parseObject("{\"mBlinkTime\":\"0\"}"));
    EXPECT_FALSE(stopped.mBlink.isActive());
    EXPECT_EQ(stopped.mBlink.mCurrent, 0.0f);
    EXPECT_EQ(stopped.mBlink.mEnd, 0.0f);
}

TEST_F(EvComPointLightTest, ACopyMakesItsOwnLight) {
    cEvComPointLight& source = light("\"mRangeBegin\":\"10,20\",\"mBlinkTime\":\"8\"");
    for (int i = 0; i < 3; ++i) source.update(1.0f);
    const uint32_t sourceId = source.mLightId;
    std::unique_ptr<iEventComponent> made = source.clone();
    auto& copy = static_cast<cEvComPointLight&>(*made);
    // Carrying the id over would make both components drive one light, and destroying the copy
    // would remove the source's.
    EXPECT_EQ(copy.mLightId, 0u);
    EXPECT_EQ(copy.mBlink.mTime, source.mBlink.mTime) << "the blink's state comes along";
    EXPECT_EQ(copy.mRangeBegin.mMax, 20.0f);
    copy.update(1.0f);
    ASSERT_EQ(first().size(), 2u);
    EXPECT_NE(copy.mLightId, sourceId);
    made.reset();
    ASSERT_EQ(first().size(), 1u) << "the copy takes only its own light with it";
    EXPECT_EQ(first()[0]->getId(), sourceId);
}

TEST_F(EvComPointLightTest, KeysAreAllWrittenAndReadBack) {
    cEvComPointLight& plain = light("");
    // Defaults are written too, and the last line ends with a comma and a newline like the others.
    EXPECT_EQ(written(plain),
              "\"mRangeBegin\"\t: \"250,250\",\n"
              "\"mRangeEnd\"\t: \"500,500\",\n"
              "\"mColor\"\t: \"1,1,1,1,  1,1,1,1\",\n"
              "\"mBlinkTime\"\t: \"0\",\n");
    const std::string text = "\"mRangeBegin\":\"100,300\",\"mRangeEnd\":\"0.5,800\","
                             "\"mColor\":\"1,0.25,0,1,  0,0,0.5,0\",\"mBlinkTime\":\"45\"";
    cEvComPointLight& read = light(text);
    EXPECT_EQ(read.mColor.mMin, Vx::ColorF(1.0f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(read.mColor.mMax, Vx::ColorF(0.0f, 0.0f, 0.5f, 0.0f));
    EXPECT_EQ(read.mBlinkTime, 45);
    const std::string out = written(read);
    EXPECT_EQ(out,
              "\"mRangeBegin\"\t: \"100,300\",\n"
              "\"mRangeEnd\"\t: \"0.5,800\",\n"
              "\"mColor\"\t: \"1,0.25,0,1,  0,0,0.5,0\",\n"
              "\"mBlinkTime\"\t: \"45\",\n");
    cEvComPointLight& again = light("");
    std::string members = out;
    // Cuts the final comma and newline, two characters, because JSON allows no comma before the
    // closing brace.
    members.erase(members.size() - 2);  // the last separator
    again.readInternalChild(parseObject("{" + members + "}"));
    EXPECT_EQ(written(again), out);

    cEvComPointLight& partial = light("\"mRangeEnd\":\"600\"");
    EXPECT_EQ(partial.mRangeBegin.mMin, 250.0f) << "a missing key keeps its value";
    EXPECT_EQ(partial.mRangeEnd.mMax, 600.0f) << "a short list repeats its last number";
}

}  // namespace
}  // namespace yoha::test
