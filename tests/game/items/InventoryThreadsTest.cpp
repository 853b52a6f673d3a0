/*
 * Lets four threads add, remove and look up items in one shared database, then checks that counts,
 * handles and list sizes come out exact. Wood stacks into one object while each sword request
 * creates a new one, so both ways of adding run against each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "game/state/SpecTestSupport.h"
#include "items/cSpecDb.h"

namespace yoha::test {
namespace {

class InventoryThreadsTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        makeSpec();
    }
};

TEST_F(InventoryThreadsTest, AddsAndRemovesFromSeveralThreads) {
    cSpecDb& db = *mSpec->getDb();
    const iDatabase* wood = db.registDatabase(makeDatabaseEntry(0, "Wood", 0));
    const iDatabase* sword = db.registDatabase(makeDatabaseEntry(3, "Sword_1H", 0));
    constexpr int kThreads = 4;
    constexpr int kRounds = 150;
    cSpecDb::ITEM_ADD_T stock;
    stock.mpDatabase = wood;
    stock.mCount = 100;
    // The stock keeps removals from running dry: a thread is at most 1 behind its own additions,
    // so Wood stays at 96 or more.
    db.addItem(stock);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                cSpecDb::ITEM_ADD_T request;
                // Adding t makes neighbouring threads pick different items in the same round.
                request.mpDatabase = (i + t) % 2 ? wood : sword;
                request.mCount = 2;
                request.mFlags = cSpecDb::ADD_NO_LOG;
                db.addItem(request);
                if (i % 3 == 0) db.removeItemByDatabase(wood, 1, false);
                db.findItemByHandle(static_cast<uint32_t>(i));
                (void)db.getItemCount(sword);
                (void)db.isAlreadyItem(wood);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    // That is 300 adds of each item and 4 * 50 = 200 removals, so Wood ends at 100 + 600 - 200 =
    // 500.
    const int adds = kThreads * kRounds / 2;
    const int removes = kThreads * ((kRounds + 2) / 3);
    EXPECT_EQ(db.getItemCount(wood), static_cast<uint32_t>(100 + adds * 2 - removes));
    // A sword request for 2 still yields one sword.
    EXPECT_EQ(db.getItemCount(sword), static_cast<uint32_t>(adds));
    std::vector<uint32_t> handles;
    for (const cDbItem* item : db.getItems()) handles.push_back(item->getHandle());
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end()) << "distinct handles";
    EXPECT_EQ(db.getItemSize(), static_cast<size_t>(adds + 1));
    EXPECT_EQ(db.mNewItems.size(), static_cast<size_t>(adds + 1)) << "each object once";
}

}  // namespace
}  // namespace yoha::test
