#pragma once
#include <cstdint>

#include "character/iChrEx.h"

// The raccoon dog: on a script's request it dances, and team mates within reach get the
// "MujinaDance" buffs (more attack, less damage taken, HP regrowth).
class cChrExMujina : public iChrEx {
public:
    // A team mate this far beyond its own reach still sees the dance.
    static constexpr float kDanceReach = 300.0f;
    // The buff's lifetime: set to kStartFrames below kRenewBelow, else stretched by six deltas
    // up to kMaxFrames.
    static constexpr float kStartFrames = 180.0f;
    static constexpr float kRenewBelow = 170.0f;
    static constexpr float kMaxFrames = 720.0f;
    static constexpr float kExtendDeltas = 6.0f;
    static constexpr float kAttackRate = 1.3f;
    static constexpr float kDamageRate = 0.7f;
    // A mate regrows its maximum HP over this many seconds; a boss a fifth as fast.
    static constexpr float kRegrowSeconds = 15.0f;
    static constexpr float kBossRegrowRate = 0.2f;

    explicit cChrExMujina(tCharacter& owner);
    ~cChrExMujina() override;

    void reset() override;
    // Runs a requested dance once.
    void updateB() override;
    void requestDance() { mDanceRequest = 1; }

    uint8_t mDanceRequest = 0;
};
