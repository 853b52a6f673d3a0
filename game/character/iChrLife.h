#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// One life of a character: the main body or a breakable part. Hits land on the life whose
// volumes they touch.
class iChrLife {
public:
    // mFlags bits.
    static constexpr uint32_t FLAG_TAKES_HITS = 0x2;

    virtual ~iChrLife() = default;

    // Among lives touched by one attack, the smaller byte wins.
    uint8_t mHitPriority = 0;
    uint32_t mFlags = FLAG_TAKES_HITS;
    float mHp = 1.0f;
    float mHpMax = 1.0f;
};

// Lives that one attack hits at most once per contact: the attack's hit limits count the
// group, and the group gives the one life the hit lands on.
class cChrLifeGroup {
public:
    std::vector<std::unique_ptr<iChrLife>> mLives;
};
