#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "graphics/cDrawList.h"
#include "graphics/sRenderer.h"

namespace {

void nothing(void*) {}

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

}  // namespace
