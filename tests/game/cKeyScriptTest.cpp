#include "cKeyScript.h"

#include <gtest/gtest.h>

#include "platform/KeyState.h"

namespace {

// Steps come out in frame order, "shot" as Print Screen down then up a frame later; a word
// that is not a step refuses the whole text and keeps what was read before.
TEST(KeyScriptTest, StepsAreReadInFrameOrderAndBadWordsAreRefused) {
    cKeyScript script;
    ASSERT_TRUE(script.parse(" 30:-13, 10:+13\n20:shot "));
    const auto& steps = script.getSteps();
    ASSERT_EQ(steps.size(), 4u);
    const struct {
        uint64_t mFrame;
        uint32_t mKey;
        bool mbDown;
    } expected[] = {{10, 13, true}, {20, 44, true}, {21, 44, false}, {30, 13, false}};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].mFrame, expected[i].mFrame) << i;
        EXPECT_EQ(steps[i].mKey, expected[i].mKey) << i;
        EXPECT_EQ(steps[i].mbDown, expected[i].mbDown) << i;
    }
    for (const char* bad :
         {"10", ":+13", "x:+13", "10:13", "10:+", "10:+0", "10:+256", "10:+1a", "10:snap"}) {
        std::string error;
        EXPECT_FALSE(script.parse(std::string("5:+38 ") + bad, &error)) << bad;
        EXPECT_EQ(error, bad);
        EXPECT_EQ(script.getSteps().size(), 4u) << bad;
    }
}

// Installed, the script answers the key polls: a key reads held from its down step to its up
// step, letters also as typed characters; the polls go back to the keyboard when it goes.
TEST(KeyScriptTest, KeysAreHeldBetweenTheirSteps) {
    {
        cKeyScript script;
        ASSERT_TRUE(script.parse("2:+38 2:+65 5:-38"));
        script.install();
        const auto held = [](uint32_t key) {
            return platform::getAsyncKeyState(platform::KeyKind::VirtualKey, key);
        };
        script.runFrame(1);
        EXPECT_FALSE(held(38));
        script.runFrame(2);
        EXPECT_TRUE(held(38));
        EXPECT_TRUE(held(65));
        EXPECT_TRUE(platform::getAsyncKeyState(platform::KeyKind::Character, 'a'));
        script.runFrame(4);
        EXPECT_TRUE(held(38));
        script.runFrame(9);
        EXPECT_FALSE(held(38));
        EXPECT_TRUE(held(65));
    }
    EXPECT_FALSE(platform::getAsyncKeyState(platform::KeyKind::VirtualKey, 65));
}

}  // namespace
