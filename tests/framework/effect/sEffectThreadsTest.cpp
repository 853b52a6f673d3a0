/*
 * Runs the effect manager from several threads at once and checks that ids stay distinct, that
 * groups drain and that lookups stay right. Two tests start plain threads against the manager; the
 * third puts elements on a task list and lets them spawn and end groups from their own updates.
 * Results are collected in atomics or in one container per thread and judged after the threads
 * have joined or the frames have run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "EffectTestSupport.h"
#include "math/cAttachment.h"

namespace {

using yoha::test::EffectFixture;
using yoha::test::makeEffect;

const Vx::cAttachmentRot kHere(Vx::Vec3(0.0f, 0.0f, 0.0f), Vx::Vec3());

class EffectThreads : public EffectFixture {
protected:
    EffectThreads() : EffectFixture(8) {}
};

TEST_F(EffectThreads, ThreadsSpawningAtOnceGetDistinctIds) {
    const auto effect = makeEffect({{.life = -1}});
    constexpr int kThreads = 8;
    constexpr int kEach = 25;
    // Sized before any thread starts and never resized, so each thread can append to its own inner
    // vector without a lock.
    std::vector<std::vector<uint32_t>> ids(kThreads);
    // Holds every thread back until all have been created, so that their spawns really overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value: the loop changes it while the threads are already
        // running.
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) ids[t].push_back(mEffect->spawn(effect.get(), kHere)->mId);
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    std::set<uint32_t> all;
    for (const auto& list : ids) all.insert(list.begin(), list.end());
    // The set drops duplicates, so 8 * 25 = 200 entries means 200 distinct ids. With 1 as the
    // smallest and 200 as the largest, there can be no gap either.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 1u);
    EXPECT_EQ(*all.rbegin(), static_cast<uint32_t>(kThreads * kEach));
    EXPECT_EQ(mEffect->getGroupCount(), static_cast<size_t>(kThreads * kEach));
}

// Elements on the job threads spawn, find, fade and kill groups while other elements play.
class tSpawner : public Vx::tEftBase {
public:
    tSpawner(const Vx::EFT_ELEMENT_T* param, Vx::cEftGroup* group, const Vx::cEftResChain* effect,
             std::atomic<int>* spawned)
        : tEftBase(param, group), mpEffect(effect), mpSpawned(spawned) {}
    // Runs the normal update first, then spawns one group and ends it again at once. The remainder
    // of the id chooses the way, so consecutive ids go through all three: kill by id, fade by id,
    // and kill through a lookup.
    void updateA() override {
        tEftBase::updateA();
        Vx::sEffect* manager = Vx::sEffect::get();
        Vx::cEftGroup* group = manager->spawn(mpEffect, kHere);
        if (!group) return;
        mpSpawned->fetch_add(1);
        const uint32_t id = group->mId;
        switch (id % 3) {
        case 0:
            manager->killGroup(id);
            break;
        case 1:
            manager->fadeOutGroup(id, true);
            break;
        default:
            // The lookup can return null, so its result is checked before use.
            if (Vx::cEftGroup* found = manager->findGroup(id)) found->kill();
            break;
        }
    }

private:
    const Vx::cEftResChain* mpEffect;
    // Shared by all sixteen spawners, hence atomic.
    std::atomic<int>* mpSpawned;
};

TEST_F(EffectThreads, JobsSpawnAndKillWhileGroupsPlay) {
    // Lives of only a few frames, with and without a delay, so groups are at different stages
    // while others are being made.
    const auto played = makeEffect({{.fadeIn = 1, .life = 2, .fadeOut = 1}, {.delay = 1, .fadeIn = 0, .life = 1, .fadeOut = 1}});
    const auto host = makeEffect({{.life = -1}});
    std::atomic<int> spawned{0};
    // Sixteen spawner tasks in one list, updated as parallel jobs.
    Vx::cEftGroup* hostGroup = mEffect->spawn(host.get(), kHere);
    ASSERT_NE(hostGroup, nullptr);
    std::vector<tSpawner*> spawners;
    for (int i = 0; i < 16; ++i) {
        // Handed to the task list on the next line, and nothing in the test deletes it. It is also
        // a member of the host group, so ending that group ends the spawner.
        auto* spawner = new tSpawner(host->getRecords()[0].get(), hostGroup, played.get(), &spawned);
        mTasks->add(spawner, 3);
        spawners.push_back(spawner);
    }
    for (int frameIndex = 0; frameIndex < 20; ++frameIndex) frame();
    // Each spawner updates once in every frame, the first included, and no spawn is refused: 320
    // in all.
    EXPECT_EQ(spawned.load(), 16 * 20);
    // Every spawned group was ended; the spawners stop and everything drains.
    mEffect->killAll();
    for (int frameIndex = 0; frameIndex < 8; ++frameIndex) frame();
    EXPECT_EQ(mEffect->getGroupCount(), 0u);
    EXPECT_TRUE(mTasks->getList(11).empty());
    EXPECT_TRUE(mTasks->getList(3).empty());
}

// Readers ask hasGroup without the lock while the main thread spawns, kills and deletes groups:
// a deleted id never answers listed again, and a group kept alive throughout always does, also
// when later ids share its slot.
TEST_F(EffectThreads, HasGroupFromOtherThreadsWhileGroupsComeAndGo) {
    const auto effect = makeEffect({{.life = -1}});
    const uint32_t kept = mEffect->spawn(effect.get(), kHere)->mId;
    // Every id from 1 to this one, apart from the kept group's, is deleted.
    std::atomic<uint32_t> deletedUpTo{0};
    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t) {
        // Each reader starts from a different seed, so the two ask about different ids.
        readers.emplace_back([&, t] {
            uint32_t probe = static_cast<uint32_t>(t);
            while (!done.load()) {
                // Asked before the early continue below, so the kept group is also checked during
                // the first round.
                if (!mEffect->hasGroup(kept)) faults.fetch_add(1);
                // Pairs with the release store in the main loop: a reader that sees an id here
                // also sees the deletions made before it was stored.
                const uint32_t deleted = deletedUpTo.load(std::memory_order_acquire);
                // Nothing is deleted yet, and the remainder below would divide by zero.
                if (deleted == 0) continue;
                probe = probe * 1103515245u + 12345u;
                // Maps the unsigned, freely wrapping random value into 1 up to the last deleted
                // id.
                const uint32_t id = 1 + probe % deleted;
                if (id != kept && mEffect->hasGroup(id)) faults.fetch_add(1);
            }
        });
    }
    for (int round = 0; round < 40; ++round) {
        uint32_t last = 0;
        for (int i = 0; i < 100; ++i) {
            last = mEffect->spawn(effect.get(), kHere)->mId;
            mEffect->killGroup(last);
        }
        frame();
        // Must come after the frame. The killed groups are still listed until its housekeeping,
        // and a reader told too early would count a fault.
        deletedUpTo.store(last, std::memory_order_release);
    }
    // Without this the readers never leave their loop and the joins wait forever.
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_TRUE(mEffect->hasGroup(kept));
}

}  // namespace
