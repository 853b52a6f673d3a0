/*
 * Has several threads create widgets in one group at the same time, each through its own creator,
 * then pools the widgets' ids with those of the manager's groups and checks that none is zero or
 * used twice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

// Widgets made at once on several threads, into one group, get ids no other widget or group has.
TEST(HudThreads, WidgetsMadeOnManyThreadsGetUniqueIds) {
    Vx::sTask tasks(1);
    Vx::sHud hud;
    Vx::cHudGroup* group = hud.createGroup(1).get();
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    // Sized before any thread starts, so each thread appends to its own element and the lists need
    // no lock.
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Vx::cHudCreatorGroup creator(Vx::hashString("Base"), group, 7);
            for (int i = 0; i < kEach; ++i) {
                Vx::tHudBase* w = creator.create();
                ids[t].push_back(w->getId());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::vector<uint32_t> all;
    for (const auto& list : ids) all.insert(all.end(), list.begin(), list.end());
    for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
        for (const auto& g : hud.getGroups(list)) all.push_back(static_cast<uint32_t>(g->getId()));
    }
    // Sorting puts equal ids side by side, where adjacent_find can see them.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0);
    // An insertion lost between threads would leave fewer than 4 * 100 = 400.
    EXPECT_EQ(group->getWidgetCount(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
