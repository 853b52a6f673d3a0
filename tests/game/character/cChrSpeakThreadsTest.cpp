#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "character/cChrSpeak.h"
#include "character/tCharacter.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

// A silent line that speaks for three steps. Its begin looks at the queue, as balloons and
// voices may, while the update holds the queue's lock.
class CountedLine : public cChrSpeak::cData {
public:
    CountedLine(uint8_t priorityClass, std::atomic<int>& alive, std::atomic<int>& begun)
        : cData(priorityClass, -1), mAlive(alive), mBegun(begun) {
        ++mAlive;
    }
    ~CountedLine() override { --mAlive; }
    void begin(cChrSpeak& queue) override {
        cData::begin(queue);
        if (queue.getDataCount() > 0) ++mBegun;
    }
    bool isFinished(cChrSpeak&) override { return ++mSteps >= 3; }

    std::atomic<int>& mAlive;
    std::atomic<int>& mBegun;
    int mSteps = 0;
};

// The owner's update steps the queue while another thread queues voices and balloons and now
// and then stops them all: every line is begun and finished or dropped by one thread at a
// time, and none is left behind.
TEST(ChrSpeakThreadsTest, AnotherThreadQueuesAndStopsWhileTheOwnerSpeaks) {
    Vx::sTask tasks(1);
    tCharacter owner;
    owner.setFrameDelta(1.0f);
    cChrSpeak speak(&owner);
    std::atomic<int> alive{0};
    std::atomic<int> begun{0};
    std::atomic<bool> done{false};

    std::thread other([&] {
        for (int i = 0; i < 3000; ++i) {
            speak.addData(std::make_unique<CountedLine>(i % 4 == 0 ? 3 : cChrSpeak::kClassFukidashi, alive, begun));
            if (i % 97 == 0) speak.stopAll();
            if (i % 7 == 0) std::this_thread::yield();
        }
        done = true;
    });
    while (!done.load()) speak.update();
    other.join();
    // Whatever is left speaks to its end on the owner's thread alone.
    for (int frame = 0; frame < 20000 && speak.getDataCount() > 0; ++frame) speak.update();
    EXPECT_EQ(speak.getDataCount(), 0u);
    EXPECT_FALSE(speak.isSpeaking());
    EXPECT_EQ(alive.load(), 0) << "every line was deleted once";
    // The last request queued a line, so at least that one was spoken.
    EXPECT_GT(begun.load(), 0);
}

}  // namespace
}  // namespace yoha::test
