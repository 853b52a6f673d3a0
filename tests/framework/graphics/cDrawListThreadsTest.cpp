#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "graphics/cDrawList.h"
#include "graphics/sRenderer.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace {

void nothing(void*) {}

void spinFor(std::chrono::microseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
    }
}

TEST(cDrawListThreads, EightThreadsAddingToOneLayerGiveDistinctKeys) {
    Vx::sRenderer renderer;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&renderer, t] {
            for (int i = 0; i < 256; ++i) {
                EXPECT_TRUE(renderer.addDraw(3, static_cast<uint16_t>(t), 1, &nothing, nullptr));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const Vx::cDrawList& list = renderer.getDrawList(3);
    ASSERT_EQ(list.getCount(), 2048);
    std::set<uint32_t> keys;
    for (uint16_t i = 0; i < list.getCount(); ++i) keys.insert(list.getEntry(i).mKey);
    EXPECT_EQ(keys.size(), 2048u);
}

TEST(cDrawListThreads, RemovalsTakeTheRenderersLockWhileOthersAdd) {
    Vx::sRenderer renderer;
    int objects[64] = {};
    std::thread adder([&] {
        for (int i = 0; i < 64; ++i) renderer.addDraw(5, 1, 1, &nothing, &objects[i]);
    });
    std::thread remover([&] {
        for (int i = 0; i < 64; ++i) renderer.getDrawList(5).remove(&objects[i]);
    });
    adder.join();
    remover.join();
    EXPECT_LE(renderer.getDrawList(5).getCount(), 64);
}

// Jobs long enough to be shared out among the job threads, each registering one entry of the
// same priority; some take out an entry, of an earlier slot (done by then in the one-thread
// order) or of the next slot (not added yet in that order, so nothing goes).
struct SlotDraws {
    static constexpr uint64_t kJobs = 64;
    Vx::sRenderer* mpRenderer = nullptr;
    int mObjects[kJobs] = {};

    static void job(void* context, uint64_t slot) {
        auto* draws = static_cast<SlotDraws*>(context);
        spinFor(std::chrono::microseconds(20));
        draws->mpRenderer->addDraw(3, 7, 1, &nothing, &draws->mObjects[slot]);
        if (slot % 8 == 5) draws->mpRenderer->removeDraw(3, &draws->mObjects[slot - 1]);
        if (slot % 8 == 2) draws->mpRenderer->removeDraw(3, &draws->mObjects[slot + 1]);
    }
};

TEST(cDrawListThreads, EntriesFromJobsJoinInSlotOrderWhateverThreadRanThem) {
    Vx::sRenderer renderer;
    Vx::sTask scheduler(8);
    SlotDraws draws;
    draws.mpRenderer = &renderer;
    // The same additions and removals made by one thread in slot order, keys included (a
    // removal lets a later addition repeat a key, as the list does on one thread).
    auto reference = std::make_unique<Vx::cDrawList>();
    for (uint64_t slot = 0; slot < SlotDraws::kJobs; ++slot) {
        reference->add(7, 1, &nothing, &draws.mObjects[slot]);
        if (slot % 8 == 5) reference->remove(&draws.mObjects[slot - 1]);
        if (slot % 8 == 2) reference->remove(&draws.mObjects[slot + 1]);
    }
    ASSERT_EQ(reference->getCount(), SlotDraws::kJobs - SlotDraws::kJobs / 8);
    const Vx::cDrawList& list = renderer.getDrawList(3);
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        for (uint64_t slot = 0; slot < SlotDraws::kJobs; ++slot)
            scheduler.addJob(&draws, &SlotDraws::job, slot);
        scheduler.runJobs(false);
        ASSERT_EQ(list.getCount(), reference->getCount());
        for (uint16_t i = 0; i < list.getCount(); ++i) {
            EXPECT_EQ(list.getEntry(i).mpObject, reference->getEntry(i).mpObject) << i;
            EXPECT_EQ(list.getEntry(i).mKey, reference->getEntry(i).mKey) << i;
        }
        renderer.getDrawList(3).clear();
    }
}

// The list fills in the one-thread order too: the entry of the last slot is the one refused.
TEST(cDrawListThreads, AListFilledFromJobsKeepsTheFirstSlotsAndWarnsOnce) {
    Vx::sLogger logger("T");
    Vx::sRenderer renderer;
    Vx::sTask scheduler(8);
    static int objects[Vx::cDrawList::kCapacity + 1];
    struct Fill {
        static void job(void* context, uint64_t slot) {
            static_cast<Vx::sRenderer*>(context)->addDraw(4, 1, 1, &nothing, &objects[slot]);
        }
    };
    const uint32_t before = logger.getLineNumber();
    for (uint64_t slot = 0; slot <= Vx::cDrawList::kCapacity; ++slot)
        scheduler.addJob(&renderer, &Fill::job, slot);
    scheduler.runJobs(false);
    EXPECT_EQ(logger.getLineNumber(), before + 1);
    const Vx::cDrawList& list = renderer.getDrawList(4);
    ASSERT_EQ(list.getCount(), Vx::cDrawList::kCapacity);
    for (uint16_t i = 0; i < list.getCount(); ++i) ASSERT_EQ(list.getEntry(i).mpObject, &objects[i]);
}

// Tasks registering in their draw: the entries are in the lists, in task order, once the
// draw phase returns.
class DrawingTask : public Vx::Task {
public:
    explicit DrawingTask(int* object) : mpObject(object) {}
    void draw() override { Vx::sRenderer::get()->addDraw(5, 2, 1, &nothing, mpObject); }

private:
    int* mpObject;
};

TEST(cDrawListThreads, TheDrawPhaseHandsItsEntriesOverWhenItEnds) {
    Vx::sRenderer renderer;
    Vx::sTask scheduler(4);
    int objects[6] = {};
    for (int i = 0; i < 6; ++i)
        scheduler.add(new DrawingTask(&objects[i]), static_cast<uint8_t>(i % 2 == 0 ? 3 : 9));
    scheduler.updateFrame();
    scheduler.draw();
    const Vx::cDrawList& list = renderer.getDrawList(5);
    ASSERT_EQ(list.getCount(), 6);
    const int order[6] = {0, 2, 4, 1, 3, 5};  // list 3's tasks, then list 9's
    for (uint16_t i = 0; i < 6; ++i) EXPECT_EQ(list.getEntry(i).mpObject, &objects[order[i]]);
}

}  // namespace
