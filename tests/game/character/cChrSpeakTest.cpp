#include "character/cChrSpeak.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> classes(const cChrSpeak& speak) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < speak.getDataCount(); ++i) out.push_back(speak.getData(i)->mClass);
    return out;
}

TEST(cChrSpeakTest, InterruptingClassesReplaceTheHeadAndBalloonsWait) {
    cChrSpeak speak(nullptr);
    EXPECT_TRUE(speak.canRequest(5)) << "an empty queue";
    speak.addData(std::make_unique<cChrSpeak::cData>(5, 10));
    EXPECT_TRUE(speak.canRequest(2)) << "a more urgent class";
    EXPECT_FALSE(speak.canRequest(5)) << "the same class";
    EXPECT_TRUE(speak.canRequest(cChrSpeak::kClassFukidashi)) << "balloons are never refused";

    auto balloon = std::make_unique<cChrSpeak::cDataFukidashi>("text");
    const uint32_t serial = balloon->mSerial;
    speak.addData(std::move(balloon));
    EXPECT_EQ(classes(speak), (std::vector<uint8_t>{5, 6}));
    speak.addData(std::make_unique<cChrSpeak::cData>(2, 11));
    EXPECT_EQ(classes(speak), (std::vector<uint8_t>{2, 6})) << "the class-5 head was replaced";
    speak.addData(std::make_unique<cChrSpeak::cDataFukidashi>("later"));
    EXPECT_EQ(classes(speak), (std::vector<uint8_t>{2, 6, 6}));
    ASSERT_NE(speak.findData(serial), nullptr);
    EXPECT_EQ(static_cast<const cChrSpeak::cDataFukidashi*>(speak.getData(1))->mText, "text")
        << "arrival order";

    speak.mFlags = 0;
    EXPECT_FALSE(speak.canRequest(cChrSpeak::kClassFukidashi)) << "speaking off";
    speak.stopAll();
    EXPECT_EQ(speak.getDataCount(), 0u);
    EXPECT_EQ(speak.findData(serial), nullptr);
}

}  // namespace
