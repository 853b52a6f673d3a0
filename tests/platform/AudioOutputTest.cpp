#include <gtest/gtest.h>

#include <string>

#include "platform/AudioOutput.h"
#include "platform/Clock.h"

namespace {

// The test environment selects SDL's dummy driver: no sound card is needed.
TEST(SdlAudioOutput, OpensAndPullsQuanta) {
    std::string error;
    std::unique_ptr<platform::SdlAudioOutput> out = platform::SdlAudioOutput::create(&error);
    ASSERT_NE(out, nullptr) << error;
    EXPECT_EQ(platform::speakerBitsForBus(out->busChannels()), out->speakerBits());
    const int64_t deadline = platform::getCounter() + 2 * platform::getCounterFrequency();
    while (out->mixer().quantaMixed() < 10 && platform::getCounter() < deadline) platform::sleepMs(5);
    EXPECT_GE(out->mixer().quantaMixed(), 10u);
}

}  // namespace
