/*
 * Stresses the event registry by constructing, looking up, listing and destroying objects on eight
 * threads at once. Each thread keeps its survivors in its own slot, and after the join the main
 * thread checks that ids are unique and that the registry holds just those survivors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "event/cEventObject.h"
#include "event/sEvent.h"

namespace {

// Events are made and destroyed by task jobs of one list at once: ids stay unique and the
// registry consistent.
TEST(sEventThreadsTest, ObjectsMadeOnEightThreadsGetUniqueIdsAndAreFound) {
    sEvent registry;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    std::vector<std::vector<std::unique_ptr<cEventObject>>> made(kThreads);
    // Sized before the threads start, and thread t writes only slot t of misses and made, so
    // neither needs a lock.
    std::vector<int> misses(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                std::unique_ptr<cEventObject> object;
                if (i % 2 == 0) {
                    object = std::make_unique<cEventSphere>();
                } else {
                    object = std::make_unique<cEventBox>();
                }
                if (registry.findObject(object->mUid) != object.get()) ++misses[t];
                registry.addSensor(object.get());
                // Every fourth goes again at once.
                if (i % 4 == 3) {
                    object.reset();
                } else {
                    made[t].push_back(std::move(object));
                }
                // The result is ignored: small ids may belong to another thread's object, which
                // can vanish at once. The call only adds lookups that overlap with registration
                // and removal.
                registry.findObject(static_cast<uint32_t>(i + 1));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<uint32_t> ids;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(misses[t], 0);
        for (const auto& object : made[t]) {
            ids.push_back(object->mUid);
            EXPECT_EQ(registry.findObject(object->mUid), object.get());
        }
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(registry.getObjectCount(), ids.size());
    registry.updateNearest();
    // Of 200 objects per thread 50 are destroyed at once, so 8 * 150 = 1200 remain. All 1600 were
    // listed as sensors, and the search prunes the 400 dead ids.
    EXPECT_EQ(registry.getSensorIds().size(), ids.size());
}

}  // namespace
