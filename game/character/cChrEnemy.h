#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// The enemy block of an enemy creation record, copied into the enemy component.
struct CHR_ENEMY_BLOCK_T {
    uint8_t mKind = 0;
    uint8_t mValue = 0;  // read back by script commands
    uint8_t mBytes[8] = {};
    uint32_t mWord0 = 0;
    uint32_t mWord1 = 0;
    uint8_t mLast = 128;
};

// The enemy part of a character made from an enemy record. Its behaviour comes with the enemy
// code; until then the update only counts.
class cChrEnemy {
public:
    explicit cChrEnemy(const CHR_ENEMY_BLOCK_T& block) : mBlock(block) {}
    void update() { ++mUpdates; }

    CHR_ENEMY_BLOCK_T mBlock;
    // Bit 0: the character is entering the stage (its entry fade shows).
    uint32_t mFlags = 0;
    // The tag from the creation record; command lines compare it with a name's hash.
    uint32_t mTagHash = 0;
    uint32_t mUpdates = 0;
};

// HP notices: conditions that fire once when their test answers true; made by a script
// command.
class cChrNotice {
public:
    struct CONDITION_T {
        std::function<bool()> mTest;
        std::function<void()> mFire;
        uint8_t mbDone = 0;
    };

    void update() {
        for (CONDITION_T& condition : mConditions) {
            if (condition.mbDone || !condition.mTest || !condition.mTest()) continue;
            condition.mbDone = 1;
            if (condition.mFire) condition.mFire();
        }
    }
    void reset() {
        for (CONDITION_T& condition : mConditions) condition.mbDone = 0;
    }

    std::vector<CONDITION_T> mConditions;
};
