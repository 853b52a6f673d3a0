// A soil destroyed while another thread still sends hits to the effect receivers: it leaves
// the manager's list at once, and nothing reaches it afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "particle/sEffect.h"
#include "stage/tSoil.h"
#include "system/sLogger.h"

namespace yoha::test {
namespace {

TEST(tSoilThreads, ADestroyedSoilGetsNoHit) {
    Vx::sLogger logger("T");
    sEffect effects;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0};
    for (int round = 0; round < 20; ++round) {
        auto soil = std::make_unique<tSoil>();
        // A killed task stays listed until the next pruning; destroyed, it must not.
        soil->kill();
        ASSERT_EQ(effects.getReceivers().size(), 1u);
        stop = false;
        std::thread sender([&] {
            EFFECT_HIT_T hit;
            hit.mKind = tSoil::kTypeId;
            hit.mSize = 5.0f;
            hit.mStrength = 1.0f;
            hit.mForce = 1;
            while (!stop.load()) {
                effects.sendHitToReceivers(hit, Vx::Vec3(10.0f, 0.0f, 10.0f), 5.0f);
                sent.fetch_add(1);
            }
        });
        while (sent.load() < static_cast<uint64_t>(round + 1) * 50) std::this_thread::yield();
        soil.reset();
        EXPECT_TRUE(effects.getReceivers().empty());
        stop = true;
        sender.join();
    }
}

}  // namespace
}  // namespace yoha::test
