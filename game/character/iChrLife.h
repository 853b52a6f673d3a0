#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// One life of a character: the main body or a breakable part. Hits land on the life whose
// volumes they touch.
class iChrLife {
public:
    // mFlags bits.
    static constexpr uint32_t FLAG_TAKES_HITS = 0x2;
    // The life has no HP of its own: reads and maxima go to the main life.
    static constexpr uint32_t FLAG_SHARED = 0x10;

    virtual ~iChrLife() = default;

    // The maximum HP: the maximum function of this life (of the main life when shared); a life
    // without one answers mHpMax.
    uint32_t getHpMax() const {
        const iChrLife& life = getHpOwner();
        if (life.mHpMaxFunc) return life.mHpMaxFunc();
        return life.mHpMax > 0.0f ? static_cast<uint32_t>(life.mHpMax) : 0u;
    }
    // HP over the maximum, 1 from 0.99999 up; 0 while the maximum is 0.
    float getHpRate() const {
        const uint32_t max = getHpMax();
        if (max == 0) return 0.0f;
        const float rate = getHpOwner().mHp / static_cast<float>(max);
        return rate > 0.99999f ? 1.0f : rate;
    }
    // The life whose HP this one shows: the main life for a shared part, else itself.
    const iChrLife& getHpOwner() const { return (mFlags & FLAG_SHARED) && mpMainLife ? *mpMainLife : *this; }

    // Among lives touched by one attack, the smaller byte wins.
    uint8_t mHitPriority = 0;
    uint32_t mFlags = FLAG_TAKES_HITS;
    float mHp = 1.0f;
    float mHpMax = 1.0f;
    std::function<uint32_t()> mHpMaxFunc;
    // The HP the delayed damage bar shows; 0: not delayed.
    float mGaugeHp = 0.0f;
    // The status's main life, which a shared life reads.
    const iChrLife* mpMainLife = nullptr;
    // HP change waiting for the next status update; other threads write it under mPendingLock.
    float mPending = 0.0f;
    std::mutex mPendingLock;
};

// Lives that one attack hits at most once per contact: the attack's hit limits count the
// group, and the group gives the one life the hit lands on.
class cChrLifeGroup {
public:
    std::vector<std::unique_ptr<iChrLife>> mLives;
};
