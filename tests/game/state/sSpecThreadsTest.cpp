#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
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
                event->addEventMessage(cEventMessage(cEventMessage::KIND_SCRIPT));
                event->addEventMessage(
                    cEventMessageParam<unsigned int>(cEventMessage::KIND_DEFEAT, static_cast<uint32_t>(i)));
            }
        });
    }
    // A reader on another thread (a script's condition, a task's check) reads the values
    // while they change; every value it sees is one a writer stored.
    std::atomic<bool> readerDone{false};
    int badReads = 0;
    std::thread reader([event, &readerDone, &badReads] {
        while (!readerDone.load()) {
            const int32_t i = event->getIntByName("100_A");
            const float f = event->getFloatByName("100_C");
            const int32_t b = event->getIntByName("100_B");
            const bool outOfRange = i < 0 || i >= kRounds || f < 0.0f || f >= static_cast<float>(kRounds);
            if (outOfRange || f != std::floor(f) || b < 0 || b > 1) ++badReads;
            static_cast<void>(event->getFlagByName("100_B"));
        }
    });
    for (std::thread& thread : threads) thread.join();
    readerDone.store(true);
    reader.join();
    EXPECT_EQ(badReads, 0);

    EXPECT_EQ(spec.getFlags(), 0xF00u) << "every thread's bit survived the others' changes";
    EXPECT_EQ(event->getEventFlagRequests().size(), static_cast<size_t>(kThreads * kRounds));
    EXPECT_EQ(event->getIntByName("100_A"), kRounds - 1);
    // The signals carry no value: one message for all of them.
    EXPECT_EQ(event->getPendingEventMessageCount(), static_cast<size_t>(1 + kRounds));
    spec.update();
    int scriptPosts = 0;
    int defeatPosts = 0;
    for (const auto& message : event->getCurrentEventMessages()) {
        (message->mKind == cEventMessage::KIND_SCRIPT ? scriptPosts : defeatPosts) += message->mCount;
    }
    EXPECT_EQ(scriptPosts, 255) << "counted per kind, saturating";
    EXPECT_EQ(defeatPosts, kThreads * kRounds);
}

}  // namespace
