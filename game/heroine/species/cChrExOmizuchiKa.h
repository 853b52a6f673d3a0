#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "heroine/species/iChrExOmizuchiChild.h"

// The serpent boss's fire head, on the neck joint "Root_Neck_Hi". It owns the effects and
// sounds its scripts hand it, which end with it.
class cChrExOmizuchiKa : public iChrExOmizuchiChild {
public:
    explicit cChrExOmizuchiKa(tCharacter& owner);
    // Kills the owned effect groups and sound channels that still run.
    ~cChrExOmizuchiKa() override;

    const PARENT_JOINT_T& getParentJoint() const override;

    // The script's hand-over of an effect group and a sound channel serial (0 none).
    static void commandAddOwnedEffect(tCharacter& head, uint32_t effect, uint32_t sound);

    std::vector<std::pair<uint32_t, uint32_t>> mOwnedEffects;
};
