#pragma once
#include <cstdint>

#include "character/tCharacter.h"

// The heroine's character. So far only what attacks ask of her: the weapon state (0, 1 or
// 2; in state 1 her attacks count three levels higher against shots and crash objects).
class tPlayer : public tCharacter {
public:
    tPlayer() = default;
    ~tPlayer() override = default;

    bool isPlayer() const override { return true; }
    uint8_t getWeaponState() const { return mWeaponState; }
    void setWeaponState(uint8_t state) { mWeaponState = state; }

private:
    uint8_t mWeaponState = 0;
};
