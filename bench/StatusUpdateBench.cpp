/*
 * Times one status update of 200 regenerating characters, once through cChrStatus::update() and
 * once through a hand-written imitation over flat records. StatusField builds its characters
 * before the timed loop, and each pass first lowers every pending value by 0.1 and then updates.
 * The baseline does the same to PLAIN_STATUS_T, running stepLife on the part lives before the main
 * life at index 0. Both count characters, not lives, as items, so their rates compare directly.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "character/cChrAbility.h"
#include "character/cChrDamage.h"
#include "character/cChrStatus.h"
#include "character/tCharacter.h"

namespace {

constexpr int kCharacters = 200;
constexpr int kParts = 2;

struct BenchCharacter : tCharacter {};

// HP that regeneration never fills: each pass takes back what the last one gave.
constexpr float kStartHp = 50.0f;

// 200 characters with a main life and two part lives each, regenerating.
class StatusField {
public:
    StatusField() {
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<BenchCharacter>();
            c->setFrameDelta(1.0f);
            c->mDamage->mSinceHitTaken = 1000.0f;
            cChrStatus& status = *c->mStatus;
            status.mRegenMode = 1;
            for (int p = 0; p < kParts; ++p)
                status.getParts(p == 0 ? "Arm" : "Head", static_cast<uint8_t>(p + 1));
            for (iChrLife* life : status.mLives) *life->mpHp = kStartHp;
            mOwned.push_back(std::move(c));
        }
    }
    void pass() {
        for (const auto& c : mOwned) {
            // Cancels one frame of regeneration: the plain record gains mDelta * mRegenRate = 1 *
            // 0.1, so HP stays at 50 however many iterations run.
            for (iChrLife* life : c->mStatus->mLives) life->mPending -= 0.1f;
            c->mStatus->update();
        }
    }

private:
    std::vector<std::unique_ptr<tCharacter>> mOwned;
};

// The same steps over packed records: regeneration, the gauge, the pending change within 0 and
// the cap, the death test and the position.
struct PLAIN_LIFE_T {
    float mHp = kStartHp;
    float mMax = 100.0f;
    float mCap = 100.0f;
    float mPending = 0.0f;
    float mGauge = 0.0f;
    float mGaugeWait = 0.0f;
    // Neither 0x4 (dead) nor 0x100 is set here, so regeneration and the position copy both run.
    uint32_t mFlags = 0x22;
    float mTransfer = 0.0f;
    Vx::Vec3 mPosition;
};
struct PLAIN_STATUS_T {
    uint32_t mAct = 0;
    uint32_t mState = 0;
    uint32_t mAbilityA = 0;
    uint32_t mAbilityB = 0;
    float mSinceHit = 1000.0f;
    float mDelta = 1.0f;
    float mRegenRate = 0.1f;
    float mRegenDelay = 180.0f;
    Vx::Vec3 mCenter;
    PLAIN_LIFE_T mLives[kParts + 1];
};

void stepLife(PLAIN_STATUS_T& s, PLAIN_LIFE_T& life, bool part) {
    // Taken before regeneration is added, because the gauge must react only to a change that came
    // from outside.
    const float start = life.mPending;
    if (!(life.mFlags & 0x4) && !(s.mAbilityB & 0x400) && life.mHp + life.mPending >= 1e-5f) {
        float e = 0.0f;
        if (!(s.mAct & 0x6800u) && !(s.mAct & 0x60000u) && s.mSinceHit > s.mRegenDelay)
            e += s.mDelta * s.mRegenRate;
        // Lifts a living life to at least 1 HP: with 0.4 left after the pending change, e becomes
        // at least 0.6.
        if (!(s.mAbilityA & 0x40)) e = std::max(e, 1.0f - (life.mHp + life.mPending));
        life.mPending += e;
    }
    life.mFlags &= ~0x100u;
    if ((s.mState & 0x80) || start >= 1e-5f) {
        life.mGauge = start >= 1e-5f ? (life.mGauge >= 1e-5f ? std::min(life.mGauge, life.mHp) : life.mHp)
                                     : std::max(life.mGauge, life.mHp);
        life.mGaugeWait = 0.0f;
        life.mFlags |= 0x100u;
    } else if (life.mGauge >= 1e-5f) {
        life.mGaugeWait += 1.0f;
        // Closes a tenth of the gap per step, so gauge 60 over HP 50 goes to 59. Within 1 of the
        // HP it drops to 0, which also ends this branch.
        life.mGauge += (life.mHp - life.mGauge) * 0.1f;
        if (std::fabs(life.mGauge - life.mHp) < 1.0f) life.mGauge = 0.0f;
    }
    if (std::fabs(life.mPending) >= 1e-5f) {
        const float value = life.mHp + life.mPending;
        life.mHp = value < 0.0f ? 0.0f : std::min(value, life.mCap);
        if (life.mHp < 1e-5f) life.mFlags |= 0xC;
    }
    // Must come before mPending is cleared. The share lands in life 0, so that life has to be
    // stepped after the parts or it would take the share a frame late.
    if (part && std::fabs(life.mTransfer) >= 1e-5f) s.mLives[0].mPending += life.mTransfer * life.mPending;
    life.mPending = 0.0f;
    if (!(life.mFlags & 0x4)) life.mPosition = s.mCenter;
}

void BM_StatusUpdate(benchmark::State& state) {
    StatusField field;
    for (auto _ : state) field.pass();
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_StatusUpdate)->Unit(benchmark::kMicrosecond);

void BM_StatusUpdate_Baseline(benchmark::State& state) {
    std::vector<PLAIN_STATUS_T> field(kCharacters);
    for (auto _ : state) {
        for (PLAIN_STATUS_T& s : field) {
            for (PLAIN_LIFE_T& life : s.mLives) life.mPending -= 0.1f;
            for (int i = 1; i <= kParts; ++i) stepLife(s, s.mLives[i], true);
            stepLife(s, s.mLives[0], false);
        }
        benchmark::DoNotOptimize(field.data());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_StatusUpdate_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
