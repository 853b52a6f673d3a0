/*
 * Makes lights from eight threads at once and checks that the shared manager hands out each id
 * exactly once. The threads collect their ids, and after the joins the sorted list must run from 1
 * without gaps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "graphics/sLight.h"

namespace {

// Model options make point lights from task jobs while stages build their groups.
TEST(LightThreads, IdsStayUniqueAndStartAtOneWhileManyThreadsMakeLights) {
    Vx::sLight manager;
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            Vx::cLightGroup group;  // four embedded lights
            for (int i = 0; i < kEach; ++i) group.addLight(new Vx::cPointLight);
            // Each thread writes only its own slot of a vector sized beforehand, so no lock is
            // needed.
            ids[t] = {group.mAmbient.getId(), group.mHemisphere.getId(), group.mRim.getId(),
                      group.mCameraLight.getId()};
            for (const auto& light : group.mPointLights) ids[t].push_back(light->getId());
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<uint32_t> all;
    for (const auto& list : ids) all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), size_t{kThreads} * (kEach + 4));
    // 8 x (200 + 4) makes 1632 ids, so the next one taken is 1633.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], i + 1) << i;
    EXPECT_EQ(manager.takeLightId(), all.size() + 1);
}

}  // namespace
