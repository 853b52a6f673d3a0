#pragma once
#include <cstdint>

#include "character/tCharacter.h"

// The heroine's character. So far what attacks ask of her, the weapon state (0, 1 or 2; in
// state 1 her attacks count three levels higher against shots and crash objects), and her
// current farm work.
class tPlayer : public tCharacter {
public:
    explicit tPlayer(const cChrDatabase* database = nullptr) : tCharacter(database) {}
    ~tPlayer() override = default;

    // A player form answers true while its player number names a player.
    bool isPlayer() const override { return mPlayerNo < 8; }
    uint8_t getWeaponState() const { return mWeaponState; }
    void setWeaponState(uint8_t state) { mWeaponState = state; }

    // The current work act, set by scripts: 0 "Standard", 1 "Taokoshi", 2 "Senbetsu",
    // 3 "Yoha", 4 "Jyosou", 5 "Syukaku", 6 "Hasagake", 7 "Dakkoku", 8 "Momisuri".
    uint8_t mAct = 0;

    // mWorkFlag: she works the rice plants.
    static constexpr uint32_t WORK_FLAG_INE = 0x400;
    uint32_t mWorkFlag = 0;

    // Whether she has a boss to keep in view this frame. The focus search comes with the
    // heroine's own update; until then mbBossFocus answers.
    bool hasBossFocus() const { return mbBossFocus != 0; }
    uint8_t mbBossFocus = 0;
    // The boss focus point while there is one: the mean position of the opponents she faces,
    // each raised by 0.75 x its height.
    Vx::Vec3 mBattleCenter;

private:
    uint8_t mWeaponState = 0;
};
