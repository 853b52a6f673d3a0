#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "SpecTestSupport.h"
#include "state/cSpecEvent.h"

namespace {

using yoha::test::SpecFixture;

class sSpecThreadsTest : public SpecFixture {};

// Job threads change the flags word, event flags, flag requests and event messages at
// once; nothing they write is lost.
TEST_F(sSpecThreadsTest, JobThreadsWriteTheStateUnderItsLock) {
    resident("Param/Game/EventFlag.csv",
             flagTable({"100_A,s32,0,1,-", "100_B,bool,0,1,-", "100_C,f32,0,1,-"}));
    sSpec& spec = makeSpec();
    spec.setup();
    cSpecEvent* event = spec.getEvent();

    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&spec, event, t] {
            const uint32_t bit = 1u << (8 + t);
            for (int i = 0; i < kRounds; ++i) {
                spec.setFlags(bit);
                spec.clearFlags(bit);
                spec.setFlags(bit);
                event->setIntByName("100_A", i);
                event->setFlagByName("100_B", (i & 1) != 0);
                event->setFloatByName("100_C", static_cast<float>(i));
                event->registEventFlagRequest("100_B", static_cast<uint8_t>(t));
                event->addEventMessage(cEventMessage(cEventMessage::KIND_SCRIPT, static_cast<uint32_t>(t)));
                event->addEventMessage(cEventMessage(cEventMessage::KIND_DEFEAT, static_cast<uint32_t>(i)));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(spec.getFlags(), 0xF00u) << "every thread's bit survived the others' changes";
    EXPECT_EQ(event->getEventFlagRequests().size(), static_cast<size_t>(kThreads * kRounds));
    EXPECT_EQ(event->getIntByName("100_A"), kRounds - 1);
    EXPECT_EQ(event->getPendingEventMessageCount(), static_cast<size_t>(kThreads + kRounds));
    spec.update();
    int scriptPosts = 0;
    int defeatPosts = 0;
    for (const auto& message : event->getCurrentEventMessages()) {
        (message->mKind == cEventMessage::KIND_SCRIPT ? scriptPosts : defeatPosts) += message->mCount;
    }
    EXPECT_EQ(scriptPosts, kThreads * 255) << "counted per kind and parameter, saturating";
    EXPECT_EQ(defeatPosts, kThreads * kRounds);
}

}  // namespace
